// The cost of the page analysis on generated pages of several shapes: the engine's bare walk,
// the in-page read of the members the analysis needs, the snapshot as the engine hands it
// out, the whole analysis into an outline and a list of lines, and the window's path, the
// same analysis filling a tree view and a memo (their drawing is window_bench's). Each figure is
// the median of the runs with their minimum and maximum. Run under a display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/analysis_bench [shape|size ...]
#include "analysis/AnalyzeCommand.h"
#include "bench/BareWalkSource.h"
#include "bench/HostSteal.h"
#include "bench/PageShapes.h"
#include "engine/PageLoader.h"
#include "engine/WebKitEngine.h"
#include "engine/snapshot/DocumentSnapshot.h"
#include "engine/snapshot/PageScript.h"
#include "engine/snapshot/ScriptRunner.h"
#include "platform/Application.h"
#include "platform/Memo.h"
#include "platform/StrUtils.h"
#include "platform/TreeOutline.h"
#include "platform/TreeView.h"

#include <glib.h>
#include <gtkmm/main.h>
#include <gtkmm/offscreenwindow.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quorvel;
using namespace Quorvel::Bench;
using TClock = std::chrono::steady_clock;

constexpr std::chrono::seconds Bound(120);
const std::vector<int> AllSizes = {1000, 10000, 100000, 300000};

enum TPhase { BareWalk, InPageRead, Snapshot, WholeAnalysis, WindowPath, PhaseCount };
const char* const PhaseNames[] = {"bare walk", "in-page read", "snapshot", "whole analysis",
                                  "window path"};

struct TSpread {
  double Median = 0, Min = 0, Max = 0;
};

TSpread Spread(std::vector<double> Samples) {
  std::sort(Samples.begin(), Samples.end());
  const std::size_t N = Samples.size();
  const double Median = N % 2 ? Samples[N / 2] : (Samples[N / 2 - 1] + Samples[N / 2]) / 2;
  return {Median, Samples.front(), Samples.back()};
}

double SecondsSince(TClock::time_point Start) {
  return std::chrono::duration<double>(TClock::now() - Start).count();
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
  ~TBench() {
    FWindow.remove();
    std::filesystem::remove_all(FDir);
  }
  TBench(const TBench&) = delete;
  TBench& operator=(const TBench&) = delete;

  void Show(const TPageShape& Shape, int Elements) {
    const auto File = FDir / (std::string(Shape.Name) + "-" + std::to_string(Elements) + ".html");
    std::ofstream(File) << Shape.Generate(Elements);
    gchar* Uri = g_filename_to_uri(File.c_str(), nullptr, nullptr);
    LoadPage(*FEngine, Uri, Bound);
    g_free(Uri);
    std::filesystem::remove(File);
  }

  // What a phase left for the loop runs before the next phase is timed: no phase pays for
  // what another wrote.
  static void Quiet() {
    const auto End = TClock::now() + std::chrono::seconds(60);
    while (g_main_context_pending(nullptr) && TClock::now() < End)
      g_main_context_iteration(nullptr, FALSE);
  }

  std::size_t Run(TPhase Phase) {
    switch (Phase) {
    case BareWalk:
      return RunSnapshotScript(FEngine->View(), "return (" + std::string(BareWalkSource) + "\n);",
                               Bound, false)
          .Text()
          .size();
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
    case WindowPath:
      return RunWindowPath();
    case PhaseCount:
      break;
    }
    return 0;
  }

  // What the widgets would show in later steps (the rest of a large report takes minutes to
  // go into a memo) is window_bench's to time: it goes once the window path is timed, so that
  // no later phase shares the loop with it.
  void Rest() {
    FMemo1.Lines().Clear();
    FTreeView1.LoadFromOutline({});
  }

  // The window's analysis into its widgets, as the command fills them.
  std::size_t RunWindowPath() {
    FMemo1.Lines().BeginUpdate();
    RunAnalysis(TakeDocumentSnapshot(FEngine->View(), Bound), FTreeView1, FMemo1.Lines());
    FMemo1.Lines().EndUpdate();
    return static_cast<std::size_t>(FTreeView1.Count());
  }

private:
  std::shared_ptr<WebKitEngine> FEngine;
  Gtk::OffscreenWindow FWindow;
  TTreeView FTreeView1;
  TMemo FMemo1;
  std::filesystem::path FDir;
};

// Large pages take long enough that five runs give a steady median; small ones take
// milliseconds, where a busy moment of the machine moves a phase by a third: more runs are
// cheap there and keep one run's medians near the next run's.
int Runs(int Elements) {
  return Elements >= 100000 ? 5 : Elements >= 10000 ? 21 : 41;
}

using TFigures = std::map<std::pair<std::string, int>, std::vector<TSpread>>;

// Each run times the phases one after the other, so that every ratio compares phases
// measured in the same moments of the machine.
std::vector<TSpread> Measure(TBench& Bench, const TPageShape& Shape, int Elements) {
  Bench.Show(Shape, Elements);
  const THostSteal Steal;
  std::vector<std::vector<double>> Samples(PhaseCount);
  for (int R = 0; R < Runs(Elements); ++R)
    for (int Phase = 0; Phase < PhaseCount; ++Phase) {
      const auto Start = TClock::now();
      Bench.Run(static_cast<TPhase>(Phase));
      Samples[Phase].push_back(SecondsSince(Start));
      if (Phase == WindowPath)
        Bench.Rest();
      TBench::Quiet();
    }
  std::vector<TSpread> Result;
  for (auto& Phase : Samples)
    Result.push_back(Spread(Phase));
  std::printf("%-7s %7d elements, %2d runs:", Shape.Name, Elements, Runs(Elements));
  for (int Phase = 0; Phase < PhaseCount; ++Phase)
    std::printf("  %s %.1f (%.1f-%.1f)", PhaseNames[Phase], Result[Phase].Median * 1000,
                Result[Phase].Min * 1000, Result[Phase].Max * 1000);
  std::printf(" ms, %s\n", Steal.Text().c_str());
  std::fflush(stdout);
  return Result;
}

void PrintGoals(const TFigures& Figures) {
  std::printf("\nGoals, on the medians: whole analysis <= 1.3 x the in-page read; whole analysis "
              "of 300,000 elements <= 3.3 x that of 100,000\n");
  std::map<std::string, std::map<int, const std::vector<TSpread>*>> ByShape;
  for (const auto& [Key, Spreads] : Figures)
    ByShape[Key.first][Key.second] = &Spreads;
  for (const auto& [Shape, Sizes] : ByShape) {
    std::printf("  %-7s", Shape.c_str());
    for (const auto& [Elements, Spreads] : Sizes) {
      const double Ratio = (*Spreads)[WholeAnalysis].Median / (*Spreads)[InPageRead].Median;
      std::printf("  %d: %.2fx%s", Elements, Ratio, Ratio <= 1.3 ? "" : " (over)");
    }
    if (Sizes.count(100000) && Sizes.count(300000)) {
      const double Growth =
          (*Sizes.at(300000))[WholeAnalysis].Median / (*Sizes.at(100000))[WholeAnalysis].Median;
      std::printf("  300k/100k: %.2f%s", Growth, Growth <= 3.3 ? "" : " (over)");
    }
    std::printf("\n");
  }
}

} // namespace

int main(int argc, char** argv) {
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
  if (!gtk_init_check(&argc, &argv)) {
    std::cerr << "analysis_bench: no display; run it under xvfb-run -a\n";
    return 2;
  }
  Gtk::Main::init_gtkmm_internals();
  Application().Initialize();
  std::vector<std::string> Only(argv + 1, argv + argc);
  const auto Chosen = [&](const std::string& Name) {
    return std::none_of(Only.begin(), Only.end(),
                        [](const std::string& A) { return !std::isdigit(A[0]); }) ||
           std::find(Only.begin(), Only.end(), Name) != Only.end();
  };
  std::vector<int> Sizes;
  for (const std::string& A : Only)
    if (std::isdigit(A[0]))
      Sizes.push_back(std::stoi(A));
  if (Sizes.empty())
    Sizes = AllSizes;
  TBench Bench;
  TFigures Figures;
  std::printf("median (min-max) in ms of each phase\n");
  for (const TPageShape& Shape : PageShapes())
    if (Chosen(Shape.Name))
      for (const int N : Sizes)
        try {
          Figures[{Shape.Name, N}] = Measure(Bench, Shape, N);
        } catch (const std::exception& E) {
          std::printf("%-7s %7d elements: no figures, %s\n", Shape.Name, N, E.what());
        }
  PrintGoals(Figures);
  return 0;
}
