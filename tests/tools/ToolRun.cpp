/*
 * Starts the analyzer, directly or through bash, and collects its output and exit status for the
 * tests. Both ways end in one function that waits for the process, so a call returns only when the
 * tool is done. The remaining functions prepare the captured text for comparison.
 */
#include "tests/tools/ToolRun.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string_view>

namespace QuorvelTest {

namespace {

// Argv is taken by value because the argument array points into its strings, which must stay alive
// and unmoved until the process has ended.
TRun Spawn(std::vector<std::string> Argv, const std::vector<std::string>* Env) {
  std::vector<char*> Args, Vars;
  for (std::string& Arg : Argv)
    Args.push_back(Arg.data());
  Args.push_back(nullptr);
  std::vector<std::string> EnvCopy = Env ? *Env : std::vector<std::string>{};
  for (std::string& Var : EnvCopy)
    Vars.push_back(Var.data());
  Vars.push_back(nullptr);
  gchar *Out = nullptr, *Err = nullptr;
  gint Wait = 0;
  GError* Error = nullptr;
  TRun Run;
  // A null Env passes on the test's own environment, while an empty vector gives the tool no
  // variables at all.
  if (g_spawn_sync(nullptr, Args.data(), Env ? Vars.data() : nullptr, G_SPAWN_DEFAULT, nullptr,
                   nullptr, &Out, &Err, &Wait, &Error)) {
    Run.Out = Out ? Out : "";
    Run.Err = Err ? Err : "";
    // A tool ended by a signal has no exit status and gets -1, the same value as one that could
    // not be started.
    Run.Status = WIFEXITED(Wait) ? WEXITSTATUS(Wait) : -1;
  } else {
    ADD_FAILURE() << Error->message;
    g_clear_error(&Error);
  }
  g_free(Out);
  g_free(Err);
  return Run;
}

// A 0 in Shape stands for any digit and other characters must match exactly. Only the first 19
// characters are looked at; a shorter text fails.
bool IsModificationTime(std::string_view Text) {
  constexpr std::string_view Shape = "00/00/0000 00:00:00";
  for (std::size_t I = 0; I < Shape.size(); ++I)
    if (I >= Text.size() ||
        (Shape[I] == '0' ? !(Text[I] >= '0' && Text[I] <= '9') : Text[I] != Shape[I]))
      return false;
  return true;
}

} // namespace

TRun RunTool(std::vector<std::string> Args, const std::vector<std::string>* Env) {
  Args.insert(Args.begin(), QUORVEL_ANALYZE);
  return Spawn(std::move(Args), Env);
}

TRun RunToolInShell(const std::string& Script, std::vector<std::string> Args) {
  Args.insert(Args.begin(), {"/bin/bash", "-c", Script, QUORVEL_ANALYZE});
  return Spawn(std::move(Args), nullptr);
}

std::string Normalized(std::string Out, const std::string& Base) {
  // The search starts over after each replacement, so Base must not be empty or occur in "@BASE@",
  // or the loop would not end.
  for (std::size_t At; (At = Out.find(Base)) != std::string::npos;)
    Out.replace(At, Base.size(), "@BASE@");
  const std::string Label = "LastModified:";
  // Text after the label that is not a time stays as it is, so a wrong format still shows up in
  // the comparison.
  for (std::size_t At = Out.find(Label); At != std::string::npos; At = Out.find(Label, At + 1))
    if (IsModificationTime(std::string_view(Out).substr(At + Label.size())))
      Out.replace(At + Label.size(), 19, "@NOW@");
  return Out;
}

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> Out;
  std::istringstream Stream(Text);
  // Only the line feed is removed: "a\r\n" gives "a\r". A line feed at the very end adds no empty
  // line.
  for (std::string Line; std::getline(Stream, Line);)
    Out.push_back(Line);
  return Out;
}

bool OnlyOwnMessages(const std::string& Err) {
  std::istringstream Lines(Err);
  // The two spaces cover the indented lines of the usage text. Empty text passes.
  for (std::string Line; std::getline(Lines, Line);)
    if (!Line.starts_with("quorvel-analyze: ") && !Line.starts_with("使い方:") &&
        !Line.starts_with("終了状態:") && !Line.starts_with("  "))
      return false;
  return true;
}

} // namespace QuorvelTest
