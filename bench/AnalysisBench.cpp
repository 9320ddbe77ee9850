// The cost of the page analysis on generated pages: the engine's bare walk, the in-page
// read of the members the analysis needs, the snapshot as the engine hands it out, and the
// whole analysis. Run under a display (xvfb-run -a).
#include "analysis/AnalyzeCommand.h"
#include "bench/BareWalkSource.h"
#include "engine/PageLoader.h"
#include "engine/WebKitEngine.h"
#include "engine/snapshot/DocumentSnapshot.h"
#include "engine/snapshot/PageScript.h"
#include "engine/snapshot/ScriptRunner.h"
#include "platform/Application.h"
#include "platform/StrUtils.h"
#include "platform/TreeOutline.h"

#include <benchmark/benchmark.h>
#include <glib.h>
#include <gtkmm/main.h>
#include <gtkmm/offscreenwindow.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

namespace {

using namespace Quorvel;
using TClock = std::chrono::steady_clock;

constexpr std::chrono::seconds Bound(120);
const int Sizes[] = {1000, 10000, 100000, 300000};

enum TPhase { BareWalk, InPageRead, Snapshot, WholeAnalysis };
const char* const PhaseNames[] = {"BareWalk", "InPageRead", "Snapshot", "WholeAnalysis"};

// A page of about Elements elements: sections of a heading, a paragraph with bold text and
// a link, a list of links and an image, ten sections to a group, inside a few wrappers.
std::string GeneratePage(int Elements) {
  std::ostringstream Html;
  Html << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>生成ページ " << Elements
       << "</title><meta name=\"description\" content=\"benchmark\"></head><body>"
       << "<div id=\"page\" class=\"wrapper\"><main class=\"content\">";
  int Made = 7;
  for (int Section = 0; Made < Elements; ++Section) {
    if (Section % 10 == 0)
      Html << (Section ? "</div>" : "") << "<div class=\"group\" id=\"g" << Section << "\">",
          ++Made;
    Html << "<section class=\"item\" id=\"s" << Section << "\"><h1>見出し " << Section
         << "</h1><p class=\"text\">本文の文章 " << Section << " <b>太字</b> と <a href=\"#s"
         << Section << "\">リンク</a>。</p><ul class=\"list\"><li><a href=\"/p/" << Section
         << "\" name=\"n" << Section << "\">項目</a></li><li>ふつうの項目</li></ul>"
         << "<img alt=\"画像 " << Section << "\" width=\"1\" height=\"1\"></section>";
    Made += 10;
  }
  Html << "</div></main></div></body></html>";
  return Html.str();
}

class TBench {
public:
  TBench() : FEngine(WebKitEngine::Create()) {
    FEngine->Window().set_size_request(1024, 768);
    FWindow.add(FEngine->Window());
    FWindow.show_all();
    FDir = std::filesystem::temp_directory_path() / "quorvel-bench";
    std::filesystem::create_directories(FDir);
  }
  ~TBench() { FWindow.remove(); }

  void Show(int Elements) {
    if (Elements == FShown)
      return;
    const auto File = FDir / ("page-" + std::to_string(Elements) + ".html");
    std::ofstream(File) << GeneratePage(Elements);
    gchar* Uri = g_filename_to_uri(File.c_str(), nullptr, nullptr);
    LoadPage(*FEngine, Uri, Bound);
    g_free(Uri);
    FShown = Elements;
  }

  std::size_t Run(TPhase Phase) {
    switch (Phase) {
    case BareWalk:
      return RunSnapshotScript(FEngine->View(), BareWalkSource, Bound, false).Text().size();
    case InPageRead:
      return RunSnapshotScript(FEngine->View(), SnapshotScript(TSnapshotMode::Count), Bound, false)
          .Text()
          .size();
    case Snapshot:
      return TakeDocumentSnapshot(FEngine->View(), Bound) != nullptr;
    case WholeAnalysis: {
      TOutlineTree Tree;
      TStringList Report;
      RunAnalysis(TakeDocumentSnapshot(FEngine->View(), Bound), Tree, Report);
      return Tree.Nodes().size() + Report.Lines.size();
    }
    }
    return 0;
  }

private:
  std::shared_ptr<WebKitEngine> FEngine;
  Gtk::OffscreenWindow FWindow;
  std::filesystem::path FDir;
  int FShown = 0;
};

std::unique_ptr<TBench> Bench;
std::map<std::pair<int, int>, double> Seconds;

// Each run times the four phases one after the other, so that every ratio compares phases
// measured in the same moments of the machine; the fastest run of each phase is recorded,
// since the engine's work happens in other processes and a busy moment slows only some runs.
void Measure(benchmark::State& State, int Elements) {
  Bench->Show(Elements);
  double Fastest[std::size(PhaseNames)] = {1e9, 1e9, 1e9, 1e9};
  for (auto _ : State)
    for (const TPhase Phase : {BareWalk, InPageRead, Snapshot, WholeAnalysis}) {
      const auto Start = TClock::now();
      benchmark::DoNotOptimize(Bench->Run(Phase));
      const double Took = std::chrono::duration<double>(TClock::now() - Start).count();
      Fastest[Phase] = std::min(Fastest[Phase], Took);
    }
  State.counters["elements"] = Elements;
  for (const TPhase Phase : {BareWalk, InPageRead, Snapshot, WholeAnalysis}) {
    Seconds[{Phase, Elements}] = Fastest[Phase];
    State.counters[std::string(PhaseNames[Phase]) + "_ms"] = Fastest[Phase] * 1000;
  }
}

// Small pages take milliseconds, where one slow run says little; more runs find the
// machine's quiet moments.
int Runs(int Elements) {
  if (Elements >= 100000)
    return 10;
  return Elements >= 10000 ? 20 : 50;
}

void PrintGoals() {
  const auto At = [](TPhase Phase, int Elements) { return Seconds[{Phase, Elements}]; };
  std::cout << "\nGoals (fastest runs):\n";
  for (const int N : Sizes) {
    const double Ratio = At(WholeAnalysis, N) / At(InPageRead, N);
    std::cout << "  " << N << " elements: whole analysis " << At(WholeAnalysis, N) * 1000
              << " ms = " << Ratio << " x the in-page read (goal <= 1.5)\n";
  }
  std::cout << "  100000 elements under 1 s: " << (At(WholeAnalysis, 100000) < 1 ? "yes" : "no")
            << "\n  300000 / 100000: " << At(WholeAnalysis, 300000) / At(WholeAnalysis, 100000)
            << " (goal <= 3.3)\n";
}

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
  if (!gtk_init_check(&argc, &argv)) {
    std::cerr << "analysis_bench: no display; run it under xvfb-run -a\n";
    return 2;
  }
  Gtk::Main::init_gtkmm_internals();
  Application().Initialize();
  Bench = std::make_unique<TBench>();
  for (const int N : Sizes)
    benchmark::RegisterBenchmark(("Analysis/" + std::to_string(N)).c_str(), Measure, N)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(Runs(N));
  benchmark::RunSpecifiedBenchmarks();
  if (Seconds.size() == std::size(Sizes) * 4)
    PrintGoals();
  Bench.reset();
  benchmark::Shutdown();
  return 0;
}
