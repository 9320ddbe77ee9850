// How soon the page shows the outline of a node selected in the tag tree of a 100,000-element
// analysis, printed as figures (not a test). The window holds the engine and the tree side by
// side; each selection goes the way of the main window's: the node's place, then the engine's
// outline. Times run from the selection to the engine's answer (the outline is in the page,
// laid out) and to the first frame the engine's window draws after it.
//
// Run under a display: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/outline_bench
#include "analysis/TagTree.h"
#include "engine/PageLoader.h"
#include "engine/WebKitEngine.h"
#include "platform/Application.h"
#include "platform/TreeView.h"
#include "platform/WideString.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Quorvel;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point From, Clock::time_point To) {
  return std::chrono::duration<double, std::milli>(To - From).count();
}

template <typename F> bool RunUntil(F&& Done, double Seconds) {
  const auto End = Clock::now() + std::chrono::duration<double>(Seconds);
  while (!Done() && Clock::now() < End) {
    auto Wake = Glib::signal_timeout().connect([] { return false; }, 2);
    Glib::MainContext::get_default()->iteration(true);
    Wake.disconnect();
  }
  return Done();
}

// Rows of five elements each, the document's body and head making up the rest.
std::string WriteLargePage(int Rows) {
  std::string Path = "/tmp/quorvel-outline-bench-" + std::to_string(getpid()) + ".html";
  std::ofstream Out(Path);
  Out << "<!doctype html><html><head><meta charset='utf-8'><title>bench</title></head><body>";
  for (int I = 0; I < Rows; ++I)
    Out << "<div class='row'><p>行 " << I << " <b>太字</b><a href='/l" << I << "'>リンク" << I
        << "</a><i>斜体</i></p></div>\n";
  Out << "</body></html>";
  return Path;
}

double Percentile(std::vector<double> Values, double P) {
  std::sort(Values.begin(), Values.end());
  return Values[static_cast<std::size_t>(P * static_cast<double>(Values.size() - 1))];
}

} // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  Gtk::Main::init_gtkmm_internals();
  Application().Initialize();
  const std::string Path = WriteLargePage(19996);

  const auto Engine = WebKitEngine::Create();
  Gtk::Window Window;
  Gtk::Box Box(Gtk::ORIENTATION_HORIZONTAL);
  TTreeView Tree;
  Tree.set_size_request(400, -1);
  Engine->Window().set_size_request(800, 900);
  Box.pack_start(Tree, false, false);
  Box.pack_start(Engine->Window(), true, true);
  Window.add(Box);
  Window.set_default_size(1200, 900);
  Window.show_all();
  LoadPage(*Engine, "file://" + Path, std::chrono::seconds(60));

  const DispatchPtr Document = Engine->GetProperty(u"document").AsDispatch();
  TTagPlaces Places;
  BuildTagTree(Document, Tree, &Places);
  std::printf("outline of a selected node, a 100,000-element page (%d tree nodes)\n", Tree.Count());

  Clock::time_point Selected, Answered, Drawn;
  bool Shown = false;
  Engine->Window().signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>&) {
        if (Answered != Clock::time_point() && Drawn == Clock::time_point())
          Drawn = Clock::now();
        return false;
      },
      false);
  struct THandler : TObject {
    void Change(TObject*, int Node) {
      const std::optional<TElementPlace> Place = Places->PlaceOf(Node);
      if (!Place)
        return;
      Engine->ShowElement(&*Place, Utf8ToUtf16(Tree->NodeText(Node)), [this](bool S) {
        *Shown = S;
        *Answered = Clock::now();
      });
    }
    TTagPlaces* Places;
    TTreeView* Tree;
    WebKitEngine* Engine;
    bool* Shown;
    Clock::time_point* Answered;
  } Handler;
  Handler.Places = &Places;
  Handler.Tree = &Tree;
  Handler.Engine = Engine.get();
  Handler.Shown = &Shown;
  Handler.Answered = &Answered;
  Tree.OnChange = TTreeView::TTVChangedEvent::Of<&THandler::Change>(&Handler);
  RunUntil([] { return false; }, 1);

  std::vector<double> ToAnswer, ToFrame;
  int Failed = 0;
  // Rows spread over the whole page, each far from the one before: the row, its paragraph or
  // the paragraph's link.
  const int Rows = Tree.Count() / 5;
  for (int I = 0; I < 40; ++I) {
    const std::string Row = std::to_string((I * 37 % 40) * (Rows / 40) + I);
    const std::string Paths[] = {Row, Row + ":0", Row + ":0:1"};
    Answered = Drawn = Clock::time_point();
    Shown = false;
    Selected = Clock::now();
    Tree.View().get_selection()->select(Gtk::TreePath(Paths[I % 3]));
    if (!RunUntil([&] { return Drawn != Clock::time_point(); }, 5) || !Shown) {
      ++Failed;
      continue;
    }
    ToAnswer.push_back(Ms(Selected, Answered));
    ToFrame.push_back(Ms(Selected, Drawn));
    RunUntil([] { return false; }, 0.05);
  }
  if (ToAnswer.empty()) {
    std::printf("  no outline was drawn\n");
    return 1;
  }
  std::printf("  %zu selections (%d without an outline): to the engine's answer median %.1f ms, "
              "90%% %.1f ms, worst %.1f ms | to the next frame median %.1f ms, 90%% %.1f ms, "
              "worst %.1f ms\n",
              ToAnswer.size(), Failed, Percentile(ToAnswer, 0.5), Percentile(ToAnswer, 0.9),
              Percentile(ToAnswer, 1), Percentile(ToFrame, 0.5), Percentile(ToFrame, 0.9),
              Percentile(ToFrame, 1));
  std::remove(Path.c_str());
  return 0;
}
