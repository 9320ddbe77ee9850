/*
 * Starts an Xvfb process, learns its display number through a pipe and puts that number into
 * DISPLAY. Start has to run before the toolkit opens its display, and the object has to live as
 * long as the display is used, since its destructor ends the server and waits for it.
 */
#include "tools/PrivateDisplay.h"

#include <glib.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <vector>

namespace Quorvel {

namespace {

// This bounds the wait for each byte of the number, not for the whole of it.
constexpr int StartBoundMs = 10000;

// Runs in the child before it becomes Xvfb; the setting lasts through the exec.
void EndWithParent(gpointer) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// The display number the server writes to its -displayfd once it accepts clients.
std::string ReadDisplayNumber(int Fd) {
  std::string Number;
  pollfd Poll{Fd, POLLIN, 0};
  char C = 0;
  // A server that exits closes the pipe, and read then gives 0. Only a number closed by a newline
  // counts, so one cut short is dropped.
  while (poll(&Poll, 1, StartBoundMs) == 1 && read(Fd, &C, 1) == 1 && C != '\n')
    Number += C;
  return C == '\n' ? Number : std::string();
}

} // namespace

TPrivateDisplay::~TPrivateDisplay() {
  if (FServer > 0) {
    kill(FServer, SIGTERM);
    waitpid(FServer, nullptr, 0);
  }
}

bool TPrivateDisplay::Start(std::string& Error) {
  gchar* Xvfb = g_find_program_in_path("Xvfb");
  if (Xvfb == nullptr) {
    Error = "Xvfb がありません (Debian のパッケージ xvfb)";
    return false;
  }
  int Pipe[2];
  if (pipe(Pipe) != 0) {
    g_free(Xvfb);
    Error = "Xvfb を起動できません";
    return false;
  }
  const std::string Fd = std::to_string(Pipe[1]);
  std::vector<const char*> Argv{Xvfb,           "-displayfd", Fd.c_str(), "-screen", "0",
                                "1280x1024x24", "-nolisten",  "tcp",      nullptr};
  GError* SpawnError = nullptr;
  GPid Pid = 0;
  // The descriptor keeps its number in the child, because the -displayfd argument already names
  // it.
  const int Fds[] = {Pipe[1]};
  // DO_NOT_REAP_CHILD leaves the process for the destructor's waitpid.
  GSpawnFlags Flags = static_cast<GSpawnFlags>(
      G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
  const bool Spawned = g_spawn_async_with_pipes_and_fds(
      nullptr, Argv.data(), nullptr, Flags, EndWithParent, nullptr, -1, -1, -1, Fds, Fds, 1, &Pid,
      nullptr, nullptr, nullptr, &SpawnError);
  g_free(Xvfb);
  // While this end stayed open here, the server's exit would not show as the end of the pipe, and
  // the read would wait out its bound.
  close(Pipe[1]);
  if (!Spawned) {
    Error = std::string("Xvfb を起動できません: ") + SpawnError->message;
    g_clear_error(&SpawnError);
    close(Pipe[0]);
    return false;
  }
  // Set before the number is read, so that the destructor also ends a server that never reported
  // one.
  FServer = Pid;
  const std::string Number = ReadDisplayNumber(Pipe[0]);
  close(Pipe[0]);
  if (Number.empty()) {
    Error = "Xvfb が起動しませんでした";
    return false;
  }
  setenv("DISPLAY", (":" + Number).c_str(), 1);
  return true;
}

} // namespace Quorvel
