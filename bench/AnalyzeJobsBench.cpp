// Pages per second and peak memory of quorvel-analyze with --jobs 1, 2, 4 and 8, beside
// the same targets analysed one process per target (as a batch runner would, PER at a
// time). The pages are served on loopback: generated ones of different sizes and the HTML
// documentation that Debian packages installed. Memory is the PSS of the process tree
// (the tool and its web and network processes), sampled while it runs.
// Usage: analyze_jobs_bench [PAGES [PER]] (default 200 4), under a display or with Xvfb.
#include "tests/support/LoopbackServer.h"
#include "tests/support/ProcessTree.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string GeneratedPage(int Index) {
  std::ostringstream Html;
  const int Sections = 5 + (Index * 37) % 400;
  Html << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>page " << Index
       << "</title></head><body>";
  for (int S = 0; S < Sections; ++S)
    Html << "<section id=\"s" << S << "\"><h2>見出し " << S
         << "</h2><p>本文 <b>太字</b> <a href=\"#s" << S
         << "\">link</a></p><img alt=\"\" width=\"1\" height=\"1\"></section>";
  Html << "</body></html>";
  return Html.str();
}

// The served folder's pages: Debian's HTML documentation first, generated pages for the rest.
std::vector<std::string> MakePages(const fs::path& Root, int Count) {
  std::vector<std::string> Paths;
  std::error_code Ignored;
  for (auto It = fs::recursive_directory_iterator("/usr/share/doc", Ignored);
       It != fs::recursive_directory_iterator() && static_cast<int>(Paths.size()) < Count / 2;
       It.increment(Ignored))
    if (It->is_regular_file(Ignored) && It->path().extension() == ".html") {
      const std::string Name = "doc" + std::to_string(Paths.size()) + ".html";
      if (fs::copy_file(It->path(), Root / Name, Ignored))
        Paths.push_back("/" + Name);
    }
  for (int I = static_cast<int>(Paths.size()); I < Count; ++I) {
    const std::string Name = "gen" + std::to_string(I) + ".html";
    std::ofstream(Root / Name) << GeneratedPage(I);
    Paths.push_back("/" + Name);
  }
  return Paths;
}

long PssKb(const std::set<pid_t>& Pids) {
  long Total = 0;
  for (const pid_t Pid : Pids) {
    std::ifstream Rollup("/proc/" + std::to_string(Pid) + "/smaps_rollup");
    for (std::string Line; std::getline(Rollup, Line);)
      if (Line.starts_with("Pss:"))
        Total += std::atol(Line.c_str() + 4);
  }
  return Total;
}

pid_t Spawn(const std::vector<std::string>& Args, const std::string& Input) {
  const fs::path InputFile =
      fs::temp_directory_path() / ("quorvel-jobs-" + std::to_string(getpid()));
  std::ofstream(InputFile) << Input;
  const pid_t Pid = fork();
  if (Pid == 0) {
    if (!std::freopen(InputFile.c_str(), "r", stdin) || !std::freopen("/dev/null", "w", stdout))
      _exit(127);
    std::vector<char*> Argv;
    for (const std::string& Arg : Args)
      Argv.push_back(const_cast<char*>(Arg.c_str()));
    Argv.push_back(nullptr);
    execv(Argv[0], Argv.data());
    _exit(127);
  }
  return Pid;
}

struct TFigures {
  double Seconds = 0;
  long PeakKb = 0;
};

// Runs the batches (each a list of tool arguments), Parallel at a time, sampling the PSS
// of all their trees together.
TFigures Measure(const std::vector<std::vector<std::string>>& Batches,
                 const std::vector<std::string>& Inputs, std::size_t Parallel) {
  TFigures F;
  const auto Start = std::chrono::steady_clock::now();
  std::vector<pid_t> Running;
  std::size_t Next = 0;
  while (Next < Batches.size() || !Running.empty()) {
    while (Running.size() < Parallel && Next < Batches.size()) {
      Running.push_back(Spawn(Batches[Next], Inputs[Next]));
      ++Next;
    }
    std::set<pid_t> All;
    for (const pid_t Pid : Running)
      for (const pid_t Member : QuorvelTest::ProcessTree(Pid))
        All.insert(Member);
    F.PeakKb = std::max(F.PeakKb, PssKb(All));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::erase_if(Running, [](pid_t Pid) { return waitpid(Pid, nullptr, WNOHANG) == Pid; });
  }
  F.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  return F;
}

} // namespace

int main(int argc, char** argv) {
  const int Count = argc > 1 ? std::atoi(argv[1]) : 200;
  const std::size_t Per = argc > 2 ? static_cast<std::size_t>(std::atoi(argv[2])) : 4;
  const fs::path Root = fs::temp_directory_path() / "quorvel-jobs-bench";
  fs::remove_all(Root);
  fs::create_directories(Root);
  QuorvelTest::TLoopbackServer Site(Root);
  std::string Urls;
  const std::vector<std::string> Paths = MakePages(Root, Count);
  for (const std::string& Path : Paths)
    Urls += Site.Url(Path) + "\n";
  std::printf("%zu pages on loopback, %u cores\n", Paths.size(),
              std::thread::hardware_concurrency());
  std::printf("%-22s %9s %10s %12s\n", "run", "seconds", "pages/s", "peak PSS MB");
  std::fflush(stdout);
  for (const char* Jobs : {"1", "2", "4", "8"}) {
    const TFigures F = Measure({{QUORVEL_ANALYZE, "--json", "--jobs", Jobs, "-"}}, {Urls}, 1);
    std::printf("--jobs %-15s %9.1f %10.2f %12.1f\n", Jobs, F.Seconds, Paths.size() / F.Seconds,
                F.PeakKb / 1024.0);
    std::fflush(stdout);
  }
  std::vector<std::vector<std::string>> Single;
  for (const std::string& Path : Paths)
    Single.push_back({QUORVEL_ANALYZE, "--json", Site.Url(Path)});
  const TFigures F = Measure(Single, std::vector<std::string>(Single.size()), Per);
  std::printf("process per page, %zu  %9.1f %10.2f %12.1f\n", Per, F.Seconds,
              Paths.size() / F.Seconds, F.PeakKb / 1024.0);
  fs::remove_all(Root);
  return 0;
}
