// quorvel-analyze: the Analyze command without the main window, on pages given by address.
#include "analysis/AnalyzeCommand.h"
#include "analysis/PageCounts.h"
#include "engine/HomePage.h"
#include "engine/PageLoader.h"
#include "engine/WebKitEngine.h"
#include "platform/Application.h"
#include "platform/FavoritesFolder.h"
#include "platform/OleError.h"
#include "platform/WideString.h"
#include "tools/AnalyzeOptions.h"
#include "tools/AnalyzeOutput.h"
#include "tools/AnalyzeResult.h"
#include "tools/FavoriteTargets.h"
#include "tools/PrivateDisplay.h"
#include "tools/RunDiff.h"
#include "tools/TargetQueue.h"

#include <fcntl.h>
#include <glib.h>
#include <gtkmm/main.h>
#include <gtkmm/offscreenwindow.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace Quorvel {

namespace {

// The tool's own messages; the engine's and the toolkit's go nowhere (see QuietEngine).
std::FILE* Messages = stderr;

} // namespace

void Say(const std::string& Text) {
  std::fprintf(Messages, "quorvel-analyze: %s\n", Text.c_str());
  std::fflush(Messages);
}

namespace {

void Analyse(TPageOutcome& Page, TResult& Result) {
  Result.Warning = Page.Warning;
  if (!Page.Error.empty()) {
    Result.Error = Page.Error;
    Result.Code = Page.LoadFailed ? ExitUsage : ExitAnalysisFailed;
    return;
  }
  try {
    if (!Page.Document)
      throw EOleError(E_FAIL, "文書がありません");
    RunAnalysis(Page.Document, *Result.Tree, Result.Report);
  } catch (const std::exception& E) {
    Result.Error = E.what();
    Result.Code = ExitAnalysisFailed;
  }
  try {
    if (Page.Document)
      Result.Counts = CountPage(Page.Document);
  } catch (const EOleError&) {
    // A page whose figures cannot be read has none in the table.
  }
  Page.Document = nullptr;
}

class TErrorSink : public TObject {
public:
  void Report(TObject*, const std::exception& E) { Say(E.what()); }
};

// A web process gathers memory page after page: a view that served this many targets is
// replaced all the same, and sooner when many run side by side, so that their processes
// together stay near what a few would gather.
int ServeBound(int Jobs) {
  return std::clamp(32 / Jobs, 4, 8);
}

// How long a view that served a target gets to show a blank page before it is replaced.
constexpr std::chrono::milliseconds ClearBound{2000};

// One view at work on one target at a time. A view whose target ended cleanly is cleared
// (ClearView) and kept for the next target, which spares the start of a web process; after any
// other target, or a clearing that failed, the view and its process are replaced, so that
// nothing a failing page left behind reaches the next one.
class TSlot {
public:
  explicit TSlot(const TAnalyzeOptions& Options) : FOptions(Options) { FWindow.show_all(); }
  ~TSlot() { Drop(); }
  TSlot(const TSlot&) = delete;
  TSlot& operator=(const TSlot&) = delete;

  // Free for a target: the one before has ended and its view, if kept, has been cleared.
  bool Idle() {
    if (FClearing && FClearing->Done()) {
      const bool Fit = FClearing->Outcome().ViewReusable;
      FClearing.reset();
      if (!Fit)
        Drop();
    }
    return !FRun && !FClearing;
  }
  bool Done() const { return FRun && FRun->Done(); }
  std::size_t Index() const { return FIndex; }

  void Start(std::size_t Index, const std::string& Address) {
    FIndex = Index;
    if (!FEngine)
      Renew();
    FRun =
        std::make_unique<TPageRun>(*FEngine, Address, TPageTimes{FOptions.Timeout, FOptions.Wait});
  }

  void Finish(TResult& Result) {
    Analyse(FRun->Outcome(), Result);
    const bool Keep = FRun->Outcome().ViewReusable && ++FServed < ServeBound(FOptions.Jobs);
    // A run that failed ends its web process with it.
    FRun.reset();
    if (Keep)
      FClearing = ClearView(*FEngine, ClearBound);
    else
      Drop();
  }

private:
  void Renew() {
    FEngine = WebKitEngine::Create();
    FEngine->Window().set_size_request(FOptions.Width, FOptions.Height);
    FWindow.add(FEngine->Window());
    FEngine->Window().show_all();
    FServed = 0;
  }

  void Drop() {
    FClearing.reset();
    FRun.reset();
    if (FEngine) {
      FWindow.remove();
      FEngine.reset();
    }
  }

  const TAnalyzeOptions& FOptions;
  Gtk::OffscreenWindow FWindow;
  std::shared_ptr<WebKitEngine> FEngine;
  std::unique_ptr<TPageRun> FRun;
  std::unique_ptr<TPageRun> FClearing;
  std::size_t FIndex = 0;
  int FServed = 0;
};

// Runs the targets on the slots, each result printed in the targets' order as soon as it
// and all before it are there.
class TRunner {
public:
  TRunner(const TAnalyzeOptions& Options, std::vector<TTarget> Targets)
      : FOptions(Options), FQueue(std::move(Targets)), FOut(stdout) {
    for (int I = 0; I < Options.Jobs; ++I)
      FSlots.push_back(std::make_unique<TSlot>(Options));
  }

  int Run() {
    PrintHeading(FOut, FOptions.Format);
    FOut.Flush();
    while (!FEnded || FPrinted < FNext) {
      StartTargets();
      if (!CollectDone() && (!FEnded || FPrinted < FNext))
        g_main_context_iteration(nullptr, TRUE);
      CollectDone();
      PrintReady();
    }
    return FCode;
  }

private:
  void StartTargets() {
    for (const auto& Slot : FSlots) {
      TTarget Target;
      while (Slot->Idle() && !FEnded && FNext < FPrinted + Lookahead()) {
        const TTargetQueue::TState State = FQueue.Next(Target);
        if (State == TTargetQueue::TState::End)
          FEnded = true;
        if (State != TTargetQueue::TState::Ready)
          return;
        Start(*Slot, FNext++, Target);
      }
    }
  }

  // Results wait for the slowest target before them; this many are kept at most, so that
  // a hanging target does not gather the rest of a long list in memory.
  std::size_t Lookahead() const { return FSlots.size() * 4; }

  void Start(TSlot& Slot, std::size_t Index, const TTarget& Target) {
    TResult& Result = FResults[Index];
    Result.Url = MakeValidUtf8(Target.Text);
    Result.Favorite = Target.Favorite;
    std::string Bad;
    try {
      if (Target.Favorite && Target.Text.empty())
        throw EOleError(E_FAIL, "ショートカットにアドレスがありません");
      if (IsBadTarget(Target.Text, Bad))
        throw EOleError(E_INVALIDARG, Bad);
      const std::string Address = TargetAddress(Target.Text, FLinks);
      Result.Url = MakeValidUtf8(Address);
      Slot.Start(Index, Address);
    } catch (const std::exception& E) {
      Result.Error = E.what();
      Result.Code = ExitUsage;
      FDone.insert(Index);
    }
  }

  bool CollectDone() {
    for (const auto& Slot : FSlots)
      if (Slot->Done()) {
        FDone.insert(Slot->Index());
        Slot->Finish(FResults[Slot->Index()]);
      }
    return FDone.contains(FPrinted);
  }

  void PrintReady() {
    while (FDone.contains(FPrinted)) {
      const auto It = FResults.find(FPrinted);
      PrintResult(FOut, It->second, FOptions.Format);
      FCode = std::max<int>(FCode, It->second.Code);
      FResults.erase(It);
      FDone.erase(FPrinted++);
    }
  }

  const TAnalyzeOptions& FOptions;
  TTargetQueue FQueue;
  TOutput FOut;
  TFileLinks FLinks;
  std::vector<std::unique_ptr<TSlot>> FSlots;
  std::map<std::size_t, TResult> FResults;
  std::set<std::size_t> FDone;
  std::size_t FNext = 0, FPrinted = 0;
  bool FEnded = false;
  int FCode = ExitAnalysed;
};

std::vector<TTarget> Targets(const TAnalyzeOptions& Options) {
  std::vector<TTarget> Targets;
  if (Options.Favorites) {
    const std::string Folder =
        Options.FavoritesDir.empty() ? FavoritesFolder() : Options.FavoritesDir;
    for (TFavoriteTarget& Favorite : FavoriteTargets(Folder))
      Targets.push_back({std::move(Favorite.Address), std::move(Favorite.Path)});
  }
  for (const std::string& Target : Options.Targets)
    Targets.push_back({Target, std::nullopt});
  if (Targets.empty() && !Options.Favorites)
    Targets.push_back({HomePageUrl, std::nullopt});
  return Targets;
}

int Run(const TAnalyzeOptions& Options) {
  TErrorSink Errors;
  Application().OnException = TApplication::TExceptionEvent::Of<&TErrorSink::Report>(&Errors);
  Application().Initialize();
  try {
    TRunner Runner(Options, Targets(Options));
    return Runner.Run();
  } catch (const EOutputError& E) {
    Say(std::string("出力を書き込めません: ") + E.what());
    return ExitOutputFailed;
  }
}

// Standard error keeps the tool's own messages only: the toolkit's, the engine's and its
// processes' output (which inherit file 2) goes to /dev/null.
void QuietEngine() {
  const int Own = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  const int Null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (Own < 0 || Null < 0)
    return;
  std::FILE* Stream = fdopen(Own, "w");
  if (Stream == nullptr)
    return;
  Messages = Stream;
  dup2(Null, STDERR_FILENO);
  close(Null);
}

bool OpenDisplay(int& argc, char**& argv, TPrivateDisplay& Private) {
  if (std::getenv("DISPLAY") != nullptr && gtk_init_check(&argc, &argv))
    return true;
  std::string Error;
  if (!Private.Start(Error)) {
    Say("画面 (X ディスプレイ) を開けません。DISPLAY を設定するか、Xvfb (Debian のパッケージ "
        "xvfb) をインストールしてください: " +
        Error);
    return false;
  }
  if (gtk_init_check(&argc, &argv))
    return true;
  Say("画面 (X ディスプレイ) を開けません: 起動した Xvfb に接続できませんでした");
  return false;
}

int PrintAndExit(const std::string& Text) {
  TOutput Out(stdout);
  try {
    Out.Write(Text);
    Out.Flush();
  } catch (const EOutputError& E) {
    Say(std::string("出力を書き込めません: ") + E.what());
    return ExitOutputFailed;
  }
  return ExitAnalysed;
}

} // namespace

} // namespace Quorvel

int main(int argc, char** argv) {
  using namespace Quorvel;
  std::signal(SIGPIPE, SIG_IGN);
  if (argc > 1 && std::string_view(argv[1]) == "diff")
    return RunDiff(std::vector<std::string>(argv + 2, argv + argc));
  std::string Error;
  const auto Options = ParseAnalyzeOptions(std::vector<std::string>(argv + 1, argv + argc), Error);
  if (!Options) {
    std::fprintf(stderr, "quorvel-analyze: %s\n%s", Error.c_str(), AnalyzeUsage);
    return ExitUsage;
  }
  if (Options->Help)
    return PrintAndExit(AnalyzeUsage);
  if (Options->Version)
    return PrintAndExit("quorvel-analyze " QUORVEL_VERSION "\n");
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
  setenv("NO_AT_BRIDGE", "1", 1);
  QuietEngine();
  TPrivateDisplay Private;
  if (!OpenDisplay(argc, argv, Private))
    return ExitUsage;
  Gtk::Main::init_gtkmm_internals();
  return Run(*Options);
}
