// quorvel-analyze: the Analyze command without the main window, on pages given by address.
#include "analysis/AnalyzeCommand.h"
#include "engine/HomePage.h"
#include "engine/PageLoader.h"
#include "engine/WebKitEngine.h"
#include "engine/snapshot/DocumentSnapshot.h"
#include "platform/Application.h"
#include "platform/OleError.h"
#include "platform/StrUtils.h"
#include "platform/TreeOutline.h"
#include "tools/AnalyzeOptions.h"

#include <glib.h>
#include <gtkmm/main.h>
#include <gtkmm/offscreenwindow.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

namespace Quorvel {

namespace {

constexpr const char* UnderXvfb = "QUORVEL_ANALYZE_UNDER_XVFB";

enum TExitCode { ExitAnalysed = 0, ExitAnalysisFailed = 1, ExitUsage = 2 };

// The tree and the report sink, each knowing whether the analysis reached it.
class TToolTree : public TOutlineTree {
public:
  bool Loaded = false;

protected:
  void SetNodes(std::vector<TOutlineLine> Lines) override {
    TOutlineTree::SetNodes(std::move(Lines));
    Loaded = true;
  }
};

struct TResult {
  std::string Url;
  std::optional<std::vector<std::string>> Outline, Report;
  std::optional<std::string> Error;
  TExitCode Code = ExitAnalysed;
};

void Analyse(WebKitEngine& Engine, const TAnalyzeOptions& Options, TResult& Result) {
  try {
    LoadPage(Engine, Result.Url, Options.Timeout);
  } catch (const std::exception& E) {
    Result.Error = E.what();
    Result.Code = ExitUsage;
    return;
  }
  TToolTree Tree;
  TStringList Report;
  try {
    const DispatchPtr Document = TakeDocumentSnapshot(Engine.View(), Options.Timeout);
    if (!Document)
      throw EOleError(E_FAIL, "文書がありません");
    RunAnalysis(Document, Tree, Report);
  } catch (const std::exception& E) {
    Result.Error = E.what();
    Result.Code = ExitAnalysisFailed;
  }
  if (Tree.Loaded) {
    Result.Outline = Tree.Lines();
    Result.Report = std::move(Report.Lines);
  }
}

std::string JsonLines(const std::optional<std::vector<std::string>>& Lines) {
  if (!Lines)
    return "null";
  std::string Out = "[";
  for (std::size_t I = 0; I < Lines->size(); ++I)
    Out += (I ? "," : "") + JsonString((*Lines)[I]);
  return Out + "]";
}

void Print(const TResult& Result, bool Json) {
  if (Json) {
    std::cout << "{\"url\":" << JsonString(Result.Url)
              << ",\"outline\":" << JsonLines(Result.Outline)
              << ",\"report\":" << JsonLines(Result.Report)
              << ",\"error\":" << (Result.Error ? JsonString(*Result.Error) : "null") << "}\n";
  } else {
    if (Result.Outline) {
      for (const std::string& Line : *Result.Outline)
        std::cout << Line << '\n';
      std::cout << '\n';
      for (const std::string& Line : *Result.Report)
        std::cout << Line << '\n';
    }
    if (Result.Error)
      std::cerr << "quorvel-analyze: " << Result.Url << ": " << *Result.Error << '\n';
  }
  std::cout.flush();
}

// Without a display, runs this program again under a private X server when one is
// installed; otherwise says what is missing.
int WithoutDisplay(char** argv) {
  gchar* XvfbRun = g_find_program_in_path("xvfb-run");
  gchar* Self = g_file_read_link("/proc/self/exe", nullptr);
  if (XvfbRun && Self && !std::getenv(UnderXvfb)) {
    setenv(UnderXvfb, "1", 1);
    std::vector<char*> Args{XvfbRun, const_cast<char*>("-a"), const_cast<char*>("-s"),
                            const_cast<char*>("-screen 0 1280x1024x24"), Self};
    for (char** Arg = argv + 1; *Arg; ++Arg)
      Args.push_back(*Arg);
    Args.push_back(nullptr);
    execv(XvfbRun, Args.data());
  }
  g_free(Self);
  g_free(XvfbRun);
  std::cerr << "quorvel-analyze: 画面 (X ディスプレイ) を開けません。DISPLAY を設定するか、"
               "Xvfb (Debian のパッケージ xvfb と xauth) をインストールしてください。\n";
  return ExitUsage;
}

class TErrorSink : public TObject {
public:
  void Report(TObject*, const std::exception& E) {
    std::cerr << "quorvel-analyze: " << E.what() << '\n';
  }
};

int Run(const TAnalyzeOptions& Options) {
  TErrorSink Errors;
  Application().OnException = TApplication::TExceptionEvent::Of<&TErrorSink::Report>(&Errors);
  Application().Initialize();
  const std::shared_ptr<WebKitEngine> Engine = WebKitEngine::Create();
  Gtk::OffscreenWindow Window;
  Engine->Window().set_size_request(Options.Width, Options.Height);
  Window.add(Engine->Window());
  Window.show_all();
  std::vector<std::string> Targets = Options.Targets;
  if (Targets.empty())
    Targets.push_back(HomePageUrl);
  int Code = ExitAnalysed;
  for (const std::string& Target : Targets) {
    TResult Result;
    try {
      Result.Url = TargetAddress(Target);
      Analyse(*Engine, Options, Result);
    } catch (const std::exception& E) {
      Result.Error = E.what();
      Result.Code = ExitUsage;
    }
    Print(Result, Options.Json);
    Code = std::max<int>(Code, Result.Code);
  }
  Window.remove();
  return Code;
}

} // namespace

} // namespace Quorvel

int main(int argc, char** argv) {
  using namespace Quorvel;
  std::string Error;
  const auto Options = ParseAnalyzeOptions(std::vector<std::string>(argv + 1, argv + argc), Error);
  if (!Options) {
    std::cerr << "quorvel-analyze: " << Error << '\n' << AnalyzeUsage;
    return ExitUsage;
  }
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
  if (!gtk_init_check(&argc, &argv))
    return WithoutDisplay(argv);
  Gtk::Main::init_gtkmm_internals();
  return Run(*Options);
}
