// The main window's costs, printed as figures (not a test): start-up to the home page loaded
// and memory with 1 and 10 tabs beside a bare WebKitGTK window on the same page, every tab
// drawn once before the next is added in both; the analysis of a 100,000-element page into
// the tree and the report; the analysis of a page with 50 MB of text; memory while opening
// and closing 50 tabs. Each figure is the median of at least five samples with the minimum
// and maximum. Memory is given two ways for the process and all its descendants (the
// engine's processes): the distinct physical pages they map, each counted once however many
// of them share it, and the PSS, which also moves with other programs sharing the libraries.
//
// Run under a display: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/window_bench
#include "app/Umain.h"
#include "bench/HostSteal.h"
#include "bench/PageShapes.h"
#include "engine/HomePage.h"
#include "engine/WebKitEngine.h"
#include "platform/WideString.h"
#include "tests/support/ProcessTree.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>
#include <gtkmm/notebook.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

using namespace Quorvel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int Samples = 5;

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

// Runs the loop until Widget has drawn once from now on.
bool WaitDrawn(Gtk::Widget& Widget, double Limit) {
  bool Drawn = false;
  auto Watch = Widget.signal_draw().connect(
      [&Drawn](const Cairo::RefPtr<Cairo::Context>&) {
        Drawn = true;
        return false;
      },
      false);
  Widget.queue_draw();
  const bool Done = RunUntil([&] { return Drawn; }, Limit);
  Watch.disconnect();
  return Done;
}

struct TMemory {
  double Distinct = 0; // MiB
  double Pss = 0;      // MiB
};

// Adds the physical frames of the resident pages of [Start, End) in Pid to Frames. Each
// pagemap entry is 8 bytes: bit 63 says the page is present, bits 0 to 54 give its frame.
void AddFrames(int Pagemap, std::uintptr_t Start, std::uintptr_t End,
               std::unordered_set<std::uint64_t>& Frames) {
  const long Page = sysconf(_SC_PAGESIZE);
  std::vector<std::uint64_t> Entries(4096);
  for (std::uintptr_t At = Start; At < End;) {
    const std::size_t Count =
        std::min<std::size_t>(Entries.size(), (End - At) / static_cast<std::uintptr_t>(Page));
    const auto Read = pread(Pagemap, Entries.data(), Count * 8,
                            static_cast<off_t>(At / static_cast<std::uintptr_t>(Page) * 8));
    if (Read <= 0)
      return;
    for (std::size_t I = 0; I < static_cast<std::size_t>(Read) / 8; ++I)
      if (Entries[I] >> 63 & 1)
        Frames.insert(Entries[I] & ((std::uint64_t{1} << 55) - 1));
    At += Count * static_cast<std::uintptr_t>(Page);
  }
}

// The memory of Root and every process below it. Only mappings with resident pages are
// looked up in the page map, as the engine reserves far more address space than it uses.
TMemory TreeMemory(pid_t Root) {
  std::unordered_set<std::uint64_t> Frames;
  long PssKiB = 0;
  for (const pid_t Pid : QuorvelTest::ProcessTree(Root)) {
    const std::string Dir = "/proc/" + std::to_string(Pid);
    const int Pagemap = open((Dir + "/pagemap").c_str(), O_RDONLY);
    std::ifstream Smaps(Dir + "/smaps");
    std::uintptr_t Start = 0, End = 0;
    for (std::string Line; std::getline(Smaps, Line);) {
      const auto Dash = Line.find('-');
      if (Dash != std::string::npos && Dash < 17 && Line.find(' ') > Dash &&
          std::isxdigit(static_cast<unsigned char>(Line[0]))) {
        Start = std::stoull(Line.substr(0, Dash), nullptr, 16);
        End = std::stoull(Line.substr(Dash + 1), nullptr, 16);
      } else if (Line.rfind("Rss:", 0) == 0 && std::stol(Line.substr(4)) > 0 && Pagemap >= 0) {
        AddFrames(Pagemap, Start, End, Frames);
      } else if (Line.rfind("Pss:", 0) == 0) {
        PssKiB += std::stol(Line.substr(4));
      }
    }
    if (Pagemap >= 0)
      close(Pagemap);
  }
  return {static_cast<double>(Frames.size()) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
              (1024.0 * 1024.0),
          static_cast<double>(PssKiB) / 1024.0};
}

struct TSpread {
  double Median = 0, Min = 0, Max = 0;
};

TSpread Spread(std::vector<double> V) {
  if (V.empty())
    return {};
  std::sort(V.begin(), V.end());
  const std::size_t N = V.size();
  return {N % 2 ? V[N / 2] : (V[N / 2 - 1] + V[N / 2]) / 2, V.front(), V.back()};
}

std::string Show(const std::vector<double>& V, const char* Format) {
  const TSpread S = Spread(V);
  char Text[128];
  const std::string F = std::string(Format) + " (" + Format + "-" + Format + ")";
  std::snprintf(Text, sizeof Text, F.c_str(), S.Median, S.Min, S.Max);
  return Text;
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

bool Loaded(TForm1& Form, int Index) {
  TTabSheet* Page = Form.MyPC.Pages(Index);
  return !Page->Caption().empty() && !TForm1::BrowserOf(*Page)->Busy();
}

// Waits until the active tab, the newest, has loaded its page and drawn it.
bool ShowNewest(TForm1& Form) {
  const int Newest = Form.MyPC.PageCount() - 1;
  return RunUntil([&] { return Loaded(Form, Newest); }, 60) &&
         WaitDrawn(*TForm1::BrowserOf(*Form.MyPC.Pages(Newest)), 10);
}

// Child: the program's window with N tabs on the home page.
int QuorvelStartup(int N) {
  TForm1 Form(WebKitEngineFactory());
  Form.show();
  if (!ShowNewest(Form))
    return 1;
  for (int I = 1; I < N; ++I) {
    Form.A_AddNewExecute(nullptr);
    if (!ShowNewest(Form))
      return 1;
  }
  Ready();
  RunFor(600);
  return 0;
}

void ServeBuiltInPages(WebKitWebContext* Context) {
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
}

// Child: a bare gtkmm window with N WebKitGTK views on the same home page, each added as a
// tabbed browser's new-tab command does: it comes to the front, loads and draws.
int BareStartup(int N) {
  WebKitWebContext* Context = webkit_web_context_get_default();
  webkit_web_context_set_sandbox_enabled(Context, TRUE);
  ServeBuiltInPages(Context);
  Gtk::Window Window;
  Window.set_default_size(648, 480);
  Gtk::Notebook Tabs;
  Window.add(Tabs);
  Window.show_all();
  for (int I = 0; I < N; ++I) {
    auto* View = WEBKIT_WEB_VIEW(webkit_web_view_new());
    Gtk::Widget* Wrapped = Glib::wrap(GTK_WIDGET(View));
    Wrapped->show();
    Tabs.append_page(*Wrapped);
    Tabs.set_current_page(I);
    webkit_web_view_load_uri(View, HomePageUrl);
    const bool Shown =
        RunUntil(
            [View] { return !webkit_web_view_is_loading(View) && webkit_web_view_get_title(View); },
            60) &&
        WaitDrawn(*Wrapped, 10);
    if (!Shown)
      return 1;
  }
  Ready();
  RunFor(600);
  return 0;
}

struct TRun {
  double Seconds = -1;
  TMemory Memory;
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
    Run.Memory = TreeMemory(Child);
  }
  kill(Child, SIGTERM);
  waitpid(Child, nullptr, 0);
  close(Pipe[0]);
  sleep(1);
  return Run;
}

void StartupFigures(const std::string& Self) {
  std::printf("start-up until every tab has loaded and drawn the home page, and memory of the "
              "process tree: median (min-max) of %d fresh processes each\n",
              Samples);
  for (int Tabs : {1, 10}) {
    std::map<std::string, std::vector<double>> Time, Distinct, Pss;
    for (int R = 0; R < Samples; ++R)
      for (const std::string Mode : {"--bare-startup", "--quorvel-startup"}) {
        const TRun Run = Spawn(Self, {Mode, std::to_string(Tabs)});
        if (Run.Seconds < 0)
          continue;
        Time[Mode].push_back(Run.Seconds);
        Distinct[Mode].push_back(Run.Memory.Distinct);
        Pss[Mode].push_back(Run.Memory.Pss);
      }
    for (const std::string Mode : {"--bare-startup", "--quorvel-startup"})
      std::printf("  %2d tab(s) %-7s: %s s | distinct pages %s MiB | PSS %s MiB\n", Tabs,
                  Mode == "--bare-startup" ? "bare" : "Quorvel", Show(Time[Mode], "%.3f").c_str(),
                  Show(Distinct[Mode], "%.0f").c_str(), Show(Pss[Mode], "%.0f").c_str());
    const auto Ratio = [&](std::map<std::string, std::vector<double>>& Figure) {
      return Spread(Figure["--quorvel-startup"]).Median / Spread(Figure["--bare-startup"]).Median;
    };
    std::printf("  %2d tab(s) Quorvel / bare: time %.2fx, distinct pages %.2fx, PSS %.2fx\n", Tabs,
                Ratio(Time), Ratio(Distinct), Ratio(Pss));
  }
}

std::string WritePage(const std::string& Html) {
  std::string Path = "/tmp/quorvel-window-bench-" + std::to_string(getpid()) + ".html";
  std::ofstream(Path) << Html;
  return Path;
}

// The timings of one analysis command, from the moment it is given.
struct TAnalysisRun {
  double Returned = 0, TreeDrawn = 0, MemoDrawn = 0, Quiet = 0;
  // The longest stall while the command ran, and after it returned (the widgets' display).
  double StallDuring = 0, StallAfter = 0;
  std::string Failure;
};

// Runs the loop until it has nothing left above the lowest priority.
void RunUntilQuiet() {
  bool Quiet = false;
  while (!Quiet) {
    Glib::signal_idle().connect_once([&] { Quiet = true; }, Glib::PRIORITY_LOW);
    while (!Quiet)
      Glib::MainContext::get_default()->iteration(true);
    if (Glib::MainContext::get_default()->pending()) {
      Quiet = false;
      Glib::MainContext::get_default()->iteration(false);
    }
  }
}

// One analysis of the active tab. A tick every 10 ms at the priority of input shows how long
// the window could not answer: the longest time between two ticks, or between the command
// and the first tick, until the loop is quiet after both widgets drew. The command is called
// as the action calls it; its error, which the action would show, is kept.
TAnalysisRun AnalyzeOnce(TForm1& Form,
                         const std::function<void(const TAnalysisRun&)>& Returned = {}) {
  Clock::time_point TreeDrawn, MemoDrawn;
  bool Armed = false;
  std::vector<sigc::connection> Watches;
  const auto MarkFirstDraw = [&](Gtk::Widget& Widget, Clock::time_point& At) {
    Watches.push_back(Widget.signal_draw().connect(
        [&Armed, &At](const Cairo::RefPtr<Cairo::Context>&) {
          if (Armed && At == Clock::time_point())
            At = Clock::now();
          return false;
        },
        false));
  };
  MarkFirstDraw(Form.TreeView1.View(), TreeDrawn);
  MarkFirstDraw(Form.Memo1.View(), MemoDrawn);
  TAnalysisRun Run;
  double* Stall = &Run.StallDuring;
  const auto Start = Clock::now();
  auto LastTick = Start;
  const auto Tick = [&] {
    const auto Now = Clock::now();
    *Stall = std::max(*Stall, Seconds(LastTick, Now));
    LastTick = Now;
  };
  auto Ticker = Glib::signal_timeout().connect(
      [&] {
        Tick();
        return true;
      },
      10);
  try {
    Form.A_AnalyzeExecute(nullptr);
  } catch (const std::exception& E) {
    Run.Failure = E.what();
  }
  // Both widgets take the results as the command ends: a draw while it waits for the page
  // shows what they held before.
  Armed = true;
  Tick();
  Stall = &Run.StallAfter;
  Run.Returned = Seconds(Start, Clock::now());
  if (Returned) {
    Returned(Run);
    // What the caller measured then is the benchmark's own time, not the window's.
    LastTick = Clock::now();
  }
  if (Run.Failure.empty())
    RunUntil([&] { return TreeDrawn != Clock::time_point() && MemoDrawn != Clock::time_point(); },
             120);
  RunUntilQuiet();
  Run.Quiet = Seconds(Start, Clock::now());
  Tick();
  Ticker.disconnect();
  for (auto& Watch : Watches)
    Watch.disconnect();
  Run.TreeDrawn = TreeDrawn == Clock::time_point() ? -1 : Seconds(Start, TreeDrawn);
  Run.MemoDrawn = MemoDrawn == Clock::time_point() ? -1 : Seconds(Start, MemoDrawn);
  return Run;
}

bool OpenPage(TForm1& Form, const std::string& Html, std::string& Path) {
  Path = WritePage(Html);
  if (!RunUntil([&] { return Loaded(Form, 0); }, 30))
    return false;
  Form.ActiveBrowser()->Navigate(Utf8ToUtf16("file://" + Path));
  const bool Done = RunUntil(
      [&] {
        return Form.MyPC.ActivePage()->Caption().rfind("生成ページ", 0) == 0 &&
               !Form.ActiveBrowser()->Busy();
      },
      120);
  RunFor(1);
  return Done;
}

void PrintAnalysisRuns(const std::vector<TAnalysisRun>& Runs) {
  std::vector<double> Returned, Tree, Memo, Quiet, During, After;
  for (const TAnalysisRun& R : Runs) {
    Returned.push_back(R.Returned);
    Quiet.push_back(R.Quiet);
    During.push_back(R.StallDuring);
    After.push_back(R.StallAfter);
    if (!R.Failure.empty()) {
      std::printf("  failed: %s\n", R.Failure.c_str());
      continue;
    }
    Tree.push_back(R.TreeDrawn);
    Memo.push_back(R.MemoDrawn);
  }
  std::printf("  command returned %s s | tree drawn %s s | report drawn %s s | loop quiet %s s\n"
              "  longest main-loop stall from the command on: while it ran %s s, after it "
              "returned %s s\n",
              Show(Returned, "%.3f").c_str(), Show(Tree, "%.3f").c_str(),
              Show(Memo, "%.3f").c_str(), Show(Quiet, "%.3f").c_str(), Show(During, "%.3f").c_str(),
              Show(After, "%.3f").c_str());
}

// Child: analyses of a 100,000-element page.
int AnalysisFigures() {
  TForm1 Form(WebKitEngineFactory());
  Form.show();
  std::string Path;
  if (!OpenPage(Form, Bench::MixedPage(100000), Path))
    return 1;
  std::vector<TAnalysisRun> Runs;
  for (int I = 0; I < Samples; ++I)
    Runs.push_back(AnalyzeOnce(Form));
  std::printf("analysis of a 100,000-element page (%d tree nodes, %d report lines), median "
              "(min-max) of %d\n",
              Form.TreeView1.Count(), Form.Memo1.Lines().Count(), Samples);
  PrintAnalysisRuns(Runs);
  std::remove(Path.c_str());
  return 0;
}

// Child: analyses of a page with 50 MB of text, and the memory they leave behind.
int LargeTextFigures() {
  TForm1 Form(WebKitEngineFactory());
  Form.show();
  std::string Path;
  if (!OpenPage(Form, Bench::LargeTextPage(50 << 20), Path))
    return 1;
  std::vector<TAnalysisRun> Runs;
  std::vector<double> Distinct, Pss;
  const TMemory Before = TreeMemory(getpid());
  std::printf("analysis of a page with 50 MB of text: memory before %.0f MiB distinct pages, %.0f "
              "MiB PSS\n",
              Before.Distinct, Before.Pss);
  // Each run says at once how the command went, as the display afterwards may keep the window
  // busy for longer than the benchmark waits.
  const auto Tell = [&](const TAnalysisRun& Run) {
    const TMemory Now = TreeMemory(getpid());
    std::printf("  run: command returned %.3f s, longest stall while it ran %.3f s, memory then "
                "%.0f MiB distinct pages, %.0f MiB PSS%s%s\n",
                Run.Returned, Run.StallDuring, Now.Distinct, Now.Pss,
                Run.Failure.empty() ? "" : ", failed: ", Run.Failure.c_str());
    std::fflush(stdout);
  };
  alarm(600);
  for (int I = 0; I < Samples; ++I) {
    Runs.push_back(AnalyzeOnce(Form, Tell));
    RunFor(3);
    const TMemory After = TreeMemory(getpid());
    Distinct.push_back(After.Distinct);
    Pss.push_back(After.Pss);
  }
  std::printf("analysis of a page with 50 MB of text (%d report lines), median (min-max) of %d\n",
              Form.Memo1.Lines().Count(), Samples);
  PrintAnalysisRuns(Runs);
  std::printf("  memory 3 s after each: distinct pages %s MiB, PSS %s MiB\n",
              Show(Distinct, "%.0f").c_str(), Show(Pss, "%.0f").c_str());
  std::remove(Path.c_str());
  return 0;
}

// Child: memory while opening 50 tabs, each drawn, and closing them again, five times over.
int TabsFigures() {
  TForm1 Form(WebKitEngineFactory());
  Form.show();
  if (!ShowNewest(Form))
    return 1;
  RunFor(3);
  const TMemory Before = TreeMemory(getpid());
  std::vector<double> PeakDistinct, PeakPss, AfterDistinct, AfterPss;
  for (int Round = 0; Round < Samples; ++Round) {
    for (int I = 0; I < 50; ++I) {
      Form.A_AddNewExecute(nullptr);
      if (!ShowNewest(Form))
        return 1;
    }
    RunFor(2);
    const TMemory Peak = TreeMemory(getpid());
    for (int I = 0; I < 50; ++I)
      Form.A_QuitExecute(nullptr);
    RunFor(5);
    const TMemory After = TreeMemory(getpid());
    PeakDistinct.push_back(Peak.Distinct);
    PeakPss.push_back(Peak.Pss);
    AfterDistinct.push_back(After.Distinct);
    AfterPss.push_back(After.Pss);
  }
  std::printf("opening 50 tabs (each drawn) and closing them, %d times: before distinct pages "
              "%.0f MiB, PSS %.0f MiB\n  with 51 tabs: distinct pages %s MiB, PSS %s MiB\n"
              "  after closing: distinct pages %s MiB, PSS %s MiB, %d tab left\n",
              Samples, Before.Distinct, Before.Pss, Show(PeakDistinct, "%.0f").c_str(),
              Show(PeakPss, "%.0f").c_str(), Show(AfterDistinct, "%.0f").c_str(),
              Show(AfterPss, "%.0f").c_str(), Form.MyPC.PageCount());
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  const std::string Mode = argc > 1 ? argv[1] : "";
  if (Mode.empty() || Mode == "--only") {
    const std::string Self = std::filesystem::canonical("/proc/self/exe");
    const std::vector<std::string> Only(argv + std::min(argc, 2), argv + argc);
    const auto Chosen = [&](const std::string& Name) {
      return Only.empty() || std::find(Only.begin(), Only.end(), Name) != Only.end();
    };
    if (Chosen("startup")) {
      const Bench::THostSteal Steal;
      StartupFigures(Self);
      std::printf("  %s\n", Steal.Text().c_str());
    }
    std::cout.flush();
    for (const char* Child : {"--analysis", "--large-text", "--tabs"}) {
      if (!Chosen(Child + 2))
        continue;
      const Bench::THostSteal Steal;
      const pid_t Pid = fork();
      if (Pid == 0) {
        execl(Self.c_str(), Self.c_str(), Child, nullptr);
        _exit(127);
      }
      int Status = 0;
      waitpid(Pid, &Status, 0);
      if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
        std::printf("%s: the child ended without figures\n", Child + 2);
      std::printf("  %s\n", Steal.Text().c_str());
      std::fflush(stdout);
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
  if (Mode == "--large-text")
    return LargeTextFigures();
  if (Mode == "--tabs")
    return TabsFigures();
  return 2;
}
