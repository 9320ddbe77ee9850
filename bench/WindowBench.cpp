// The main window's costs, printed as figures (not a test): start-up to the home page
// loaded and memory with 1 and 10 tabs beside a bare WebKitGTK window on the same page;
// an analysis of a 100,000-element page into the tree and the report; memory after
// opening and closing 50 tabs. Every measurement runs in a fresh process; memory is the
// PSS summed over that process and all its descendants (the engine's processes).
//
// Run under a display: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/window_bench
#include "app/Umain.h"
#include "engine/HomePage.h"
#include "engine/WebKitEngine.h"
#include "platform/WideString.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>
#include <gtkmm/notebook.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Quorvel;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point From, Clock::time_point To) {
  return std::chrono::duration<double>(To - From).count();
}

template <typename F> bool RunUntil(F&& Done, double Limit) {
  const auto End = Clock::now() + std::chrono::duration<double>(Limit);
  while (!Done() && Clock::now() < End) {
    auto Wake = Glib::signal_timeout().connect([] { return false; }, 5);
    Glib::MainContext::get_default()->iteration(true);
    Wake.disconnect();
  }
  return Done();
}

void RunFor(double Limit) {
  RunUntil([] { return false; }, Limit);
}

// PSS in KiB of Pid and every process below it.
long TreePss(pid_t Root) {
  std::map<pid_t, std::vector<pid_t>> Children;
  for (const auto& Entry : std::filesystem::directory_iterator("/proc")) {
    const std::string Name = Entry.path().filename();
    if (Name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::ifstream Stat(Entry.path() / "stat");
    std::string Line;
    if (!std::getline(Stat, Line))
      continue;
    const auto Close = Line.rfind(')');
    if (Close == std::string::npos)
      continue;
    std::istringstream Rest(Line.substr(Close + 2));
    char State = 0;
    pid_t Parent = 0;
    Rest >> State >> Parent;
    Children[Parent].push_back(std::stoi(Name));
  }
  long Total = 0;
  std::vector<pid_t> Pending{Root};
  while (!Pending.empty()) {
    const pid_t Pid = Pending.back();
    Pending.pop_back();
    std::ifstream Rollup("/proc/" + std::to_string(Pid) + "/smaps_rollup");
    for (std::string Line; std::getline(Rollup, Line);)
      if (Line.rfind("Pss:", 0) == 0)
        Total += std::stol(Line.substr(4));
    for (pid_t Child : Children[Pid])
      Pending.push_back(Child);
  }
  return Total;
}

void InitGtk(int& argc, char**& argv) {
  g_set_prgname("quorvel");
  gtk_init(&argc, &argv);
  Gtk::Main::init_gtkmm_internals();
  Application().Initialize();
}

void Ready() {
  std::cout << "ready" << std::endl;
}

// Child: the program's window with N tabs on the home page.
int QuorvelStartup(int N) {
  TForm1 Form(WebKitEngineFactory());
  Form.show();
  for (int I = 1; I < N; ++I)
    Form.A_AddNewExecute(nullptr);
  const bool Loaded = RunUntil(
      [&] {
        for (int I = 0; I < Form.MyPC.PageCount(); ++I) {
          TTabSheet* Page = Form.MyPC.Pages(I);
          if (Page->Caption().empty() || TForm1::BrowserOf(*Page)->Busy())
            return false;
        }
        return true;
      },
      60);
  if (!Loaded)
    return 1;
  Ready();
  RunFor(600);
  return 0;
}

// Child: a bare gtkmm window with N WebKitGTK views on the same home page.
int BareStartup(int N) {
  WebKitWebContext* Context = webkit_web_context_get_default();
  webkit_web_context_set_sandbox_enabled(Context, TRUE);
  webkit_web_context_register_uri_scheme(
      Context, BuiltInScheme,
      [](WebKitURISchemeRequest* Request, gpointer) {
        const auto Page = BuiltInPage(webkit_uri_scheme_request_get_uri(Request));
        const std::string Html = Page.value_or("");
        GInputStream* Stream = g_memory_input_stream_new_from_data(
            g_memdup2(Html.data(), Html.size()), static_cast<gssize>(Html.size()), g_free);
        webkit_uri_scheme_request_finish(Request, Stream, static_cast<gint64>(Html.size()),
                                         "text/html");
        g_object_unref(Stream);
      },
      nullptr, nullptr);
  Gtk::Window Window;
  Window.set_default_size(648, 480);
  Gtk::Notebook Tabs;
  std::vector<WebKitWebView*> Views;
  for (int I = 0; I < N; ++I) {
    auto* View = WEBKIT_WEB_VIEW(webkit_web_view_new());
    Views.push_back(View);
    Gtk::Widget* Wrapped = Glib::wrap(GTK_WIDGET(View));
    Tabs.append_page(*Wrapped);
    webkit_web_view_load_uri(View, HomePageUrl);
  }
  Window.add(Tabs);
  Window.show_all();
  // Like a tabbed browser's new-tab command, each new tab comes to the front once.
  for (int I = 0; I < N; ++I) {
    Tabs.set_current_page(I);
    RunUntil([] { return !Glib::MainContext::get_default()->pending(); }, 1);
  }
  const bool Loaded = RunUntil(
      [&] {
        return std::all_of(Views.begin(), Views.end(), [](WebKitWebView* V) {
          return !webkit_web_view_is_loading(V) && webkit_web_view_get_title(V) != nullptr;
        });
      },
      60);
  if (!Loaded)
    return 1;
  Ready();
  RunFor(600);
  return 0;
}

struct TRun {
  double Seconds = -1;
  long Pss = -1;
};

TRun Spawn(const std::string& Self, const std::vector<std::string>& Args) {
  int Pipe[2];
  if (pipe(Pipe) != 0)
    return {};
  const auto Start = Clock::now();
  const pid_t Child = fork();
  if (Child == 0) {
    dup2(Pipe[1], STDOUT_FILENO);
    close(Pipe[0]);
    std::vector<char*> Argv{const_cast<char*>(Self.c_str())};
    for (const std::string& A : Args)
      Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    execv(Self.c_str(), Argv.data());
    _exit(127);
  }
  close(Pipe[1]);
  TRun Run;
  std::string Line;
  char C = 0;
  while (read(Pipe[0], &C, 1) == 1 && C != '\n')
    Line += C;
  if (Line == "ready") {
    Run.Seconds = Seconds(Start, Clock::now());
    sleep(2);
    Run.Pss = TreePss(Child);
  }
  kill(Child, SIGTERM);
  waitpid(Child, nullptr, 0);
  close(Pipe[0]);
  sleep(1);
  return Run;
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V.empty() ? 0 : V[V.size() / 2];
}

void StartupFigures(const std::string& Self) {
  constexpr int Rounds = 5;
  std::cout << "start-up to the home page loaded, and PSS of the process tree (median of " << Rounds
            << " fresh processes each)\n";
  for (int Tabs : {1, 10}) {
    std::map<std::string, std::vector<double>> Time, Memory;
    for (int R = 0; R < Rounds; ++R)
      for (const std::string Mode : {"--bare-startup", "--quorvel-startup"}) {
        const TRun Run = Spawn(Self, {Mode, std::to_string(Tabs)});
        Time[Mode].push_back(Run.Seconds);
        Memory[Mode].push_back(static_cast<double>(Run.Pss) / 1024.0);
      }
    const double BareT = Median(Time["--bare-startup"]), OwnT = Median(Time["--quorvel-startup"]);
    const double BareM = Median(Memory["--bare-startup"]);
    const double OwnM = Median(Memory["--quorvel-startup"]);
    std::printf("  %2d tab(s): bare %.3f s %.0f MiB | Quorvel %.3f s %.0f MiB | ratio time "
                "%.2fx memory %.2fx\n",
                Tabs, BareT, BareM, OwnT, OwnM, OwnT / BareT, OwnM / BareM);
  }
}

// A page of Rows x 5 elements, with text for the report.
std::string WriteLargePage(int Rows) {
  std::string Path = "/tmp/quorvel-window-bench-" + std::to_string(getpid()) + ".html";
  std::ofstream Out(Path);
  Out << "<!doctype html><html><head><meta charset='utf-8'><title>bench</title></head><body>";
  for (int I = 0; I < Rows; ++I)
    Out << "<div><p>行 " << I << " <b>太字</b><a href='/l" << I << "'>リンク" << I
        << "</a><i>斜体</i></p></div>\n";
  Out << "</body></html>";
  return Path;
}

// Child: one analysis of a 100,000-element page.
int AnalysisFigures() {
  const std::string Path = WriteLargePage(19996);
  TForm1 Form(WebKitEngineFactory());
  Form.show();
  RunUntil(
      [&] { return !Form.ActiveBrowser()->Busy() && !Form.MyPC.ActivePage()->Caption().empty(); },
      30);
  Form.ActiveBrowser()->Navigate(Utf8ToUtf16("file://" + Path));
  if (!RunUntil(
          [&] {
            return Form.MyPC.ActivePage()->Caption() == "bench" && !Form.ActiveBrowser()->Busy();
          },
          60))
    return 1;
  RunFor(1);

  Clock::time_point Start, TreeDrawn, MemoDrawn, Idle;
  bool Armed = false;
  // Notes when Widget first draws after the command is armed.
  const auto MarkFirstDraw = [&Armed](Gtk::Widget& Widget, Clock::time_point& At) {
    Widget.signal_draw().connect(
        [&Armed, &At](const Cairo::RefPtr<Cairo::Context>&) {
          if (Armed && At == Clock::time_point())
            At = Clock::now();
          return false;
        },
        false);
  };
  MarkFirstDraw(Form.TreeView1.View(), TreeDrawn);
  MarkFirstDraw(Form.Memo1.View(), MemoDrawn);
  // A tick every 10 ms at input priority shows how long the window could not answer.
  double WorstGap = 0;
  auto LastTick = Clock::now();
  auto Ticker = Glib::signal_timeout().connect(
      [&] {
        const auto Now = Clock::now();
        const bool Drawn = MemoDrawn != Clock::time_point() && TreeDrawn != Clock::time_point();
        if (Armed && Drawn && LastTick > std::max(MemoDrawn, TreeDrawn))
          WorstGap = std::max(WorstGap, Seconds(LastTick, Now));
        LastTick = Now;
        return true;
      },
      10);
  Start = Clock::now();
  Armed = true;
  Form.A_AnalyzeExecute(nullptr);
  const auto Returned = Clock::now();
  RunUntil([&] { return TreeDrawn != Clock::time_point() && MemoDrawn != Clock::time_point(); },
           60);
  bool Quiet = false;
  // Layout work ends when the loop has nothing left above the lowest priority.
  while (!Quiet) {
    Glib::signal_idle().connect_once([&] { Quiet = true; }, Glib::PRIORITY_LOW);
    while (!Quiet)
      Glib::MainContext::get_default()->iteration(true);
    if (Glib::MainContext::get_default()->pending()) {
      Quiet = false;
      Glib::MainContext::get_default()->iteration(false);
    }
  }
  Idle = Clock::now();
  Ticker.disconnect();
  std::printf("analysis of a 100,000-element page (%d tree nodes, %d report lines)\n",
              Form.TreeView1.Count(), Form.Memo1.Lines().Count());
  std::printf("  command returned %.3f s | tree drawn %.3f s | report drawn %.3f s | layout "
              "done %.3f s | longest wait of a 10 ms tick after both drew %.3f s\n",
              Seconds(Start, Returned), Seconds(Start, TreeDrawn), Seconds(Start, MemoDrawn),
              Seconds(Start, Idle), WorstGap);
  std::remove(Path.c_str());
  return 0;
}

// Child: memory before and after opening and closing 50 tabs.
int TabsFigures() {
  TForm1 Form(WebKitEngineFactory());
  Form.show();
  auto AllLoaded = [&] {
    for (int I = 0; I < Form.MyPC.PageCount(); ++I) {
      TTabSheet* Page = Form.MyPC.Pages(I);
      if (Page->Caption().empty() || TForm1::BrowserOf(*Page)->Busy())
        return false;
    }
    return true;
  };
  RunUntil(AllLoaded, 30);
  RunFor(3);
  const long Before = TreePss(getpid());
  for (int I = 0; I < 50; ++I)
    Form.A_AddNewExecute(nullptr);
  RunUntil(AllLoaded, 120);
  RunFor(2);
  const long Peak = TreePss(getpid());
  for (int I = 0; I < 50; ++I)
    Form.A_QuitExecute(nullptr);
  RunFor(5);
  const long After = TreePss(getpid());
  std::printf("opening and closing 50 tabs: PSS before %.0f MiB, with 51 tabs %.0f MiB, after "
              "closing %.0f MiB (%+.1f%%), %d tab left\n",
              Before / 1024.0, Peak / 1024.0, After / 1024.0,
              100.0 * (After - Before) / static_cast<double>(Before), Form.MyPC.PageCount());
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  const std::string Mode = argc > 1 ? argv[1] : "";
  if (Mode.empty()) {
    const std::string Self = std::filesystem::canonical("/proc/self/exe");
    StartupFigures(Self);
    std::cout.flush();
    for (const char* Child : {"--analysis", "--tabs"}) {
      const pid_t Pid = fork();
      if (Pid == 0) {
        execl(Self.c_str(), Self.c_str(), Child, nullptr);
        _exit(127);
      }
      waitpid(Pid, nullptr, 0);
    }
    return 0;
  }
  InitGtk(argc, argv);
  if (Mode == "--quorvel-startup")
    return QuorvelStartup(std::atoi(argv[2]));
  if (Mode == "--bare-startup")
    return BareStartup(std::atoi(argv[2]));
  if (Mode == "--analysis")
    return AnalysisFigures();
  if (Mode == "--tabs")
    return TabsFigures();
  return 2;
}
