// The peak memory of quorvel-analyze on pages whose JSON answer is large: the tool writes
// its answer as it goes, so its peak should follow the page's snapshot, not a multiple of
// the answer. Usage: analyze_memory_bench [MEGABYTES...] (default 1 50 200; the first, a
// small page, shows the tool's own base), run under a display or with Xvfb installed.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A page of sections with ids, classes and text, about Megabytes of JSON when analysed.
void WritePage(const std::filesystem::path& File, int Megabytes) {
  std::ofstream Html(File);
  Html << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>large</title></head><body>";
  const std::string Text(400, 'x');
  const long Sections = static_cast<long>(Megabytes) * 1024 * 1024 / 1000;
  for (long I = 0; I < Sections; ++I)
    Html << "<div id=\"d" << I << "\" class=\"section item\"><p>" << Text << "</p><a href=\"#d" << I
         << "\">" << I << "</a></div>\n";
  Html << "</body></html>";
}

// The tool's own high-water mark of resident memory, in kB, read from /proc while it runs.
long HighWaterMark(pid_t Pid) {
  std::ifstream Status("/proc/" + std::to_string(Pid) + "/status");
  for (std::string Line; std::getline(Status, Line);)
    if (Line.starts_with("VmHWM:"))
      return std::atol(Line.c_str() + 6);
  return -1;
}

struct TMeasure {
  long PeakKb = 0;
  std::uintmax_t OutputBytes = 0;
  double Seconds = 0;
  int Status = -1;
};

TMeasure Measure(const std::string& Tool, const std::filesystem::path& Page,
                 const std::filesystem::path& Output) {
  TMeasure M;
  std::fflush(stdout);
  const auto Start = std::chrono::steady_clock::now();
  const pid_t Pid = fork();
  if (Pid == 0) {
    if (!std::freopen(Output.c_str(), "w", stdout))
      _exit(127);
    execl(Tool.c_str(), Tool.c_str(), "--json", "--timeout", "600", Page.c_str(), nullptr);
    _exit(127);
  }
  int Wait = 0;
  while (waitpid(Pid, &Wait, WNOHANG) == 0) {
    M.PeakKb = std::max(M.PeakKb, HighWaterMark(Pid));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  M.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  M.Status = WIFEXITED(Wait) ? WEXITSTATUS(Wait) : -1;
  M.OutputBytes = std::filesystem::file_size(Output);
  return M;
}

} // namespace

int main(int argc, char** argv) {
  std::vector<int> Sizes;
  for (int I = 1; I < argc; ++I)
    Sizes.push_back(std::atoi(argv[I]));
  if (Sizes.empty())
    Sizes = {1, 50, 200};
  const auto Dir = std::filesystem::temp_directory_path() / "quorvel-memory-bench";
  std::filesystem::create_directories(Dir);
  std::printf("%10s %14s %12s %10s %8s %6s\n", "page MB", "answer bytes", "peak MB", "peak/ans",
              "seconds", "exit");
  for (const int Megabytes : Sizes) {
    const auto Page = Dir / ("large-" + std::to_string(Megabytes) + ".html");
    WritePage(Page, Megabytes);
    const TMeasure M = Measure(QUORVEL_ANALYZE, Page, Dir / "answer.json");
    std::printf("%10d %14ju %12.1f %10.2f %8.1f %6d\n", Megabytes, M.OutputBytes, M.PeakKb / 1024.0,
                M.PeakKb * 1024.0 / static_cast<double>(M.OutputBytes), M.Seconds, M.Status);
    std::filesystem::remove(Page);
  }
  std::filesystem::remove_all(Dir);
  return 0;
}
