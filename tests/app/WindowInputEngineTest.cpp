// The main window on the real engine, driven by real input on the display (xdotool): the
// keys while the page has the focus, the address line, and pages that work against the user.
#include "app/Umain.h"
#include "engine/WebKitEngine.h"
#include "platform/WideString.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/Display.h"
#include "tests/support/LoopbackServer.h"

#include <gdk/gdkx.h>
#include <glibmm/main.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// The command goes through the shell, so special characters in the arguments need quotes. It
// blocks until xdotool ends, and GTK handles the input later, when the caller runs the main loop.
// A failed assertion leaves this function but not the caller.
void Xdo(const std::string& Arguments) {
  const std::string Command = "xdotool " + Arguments;
  ASSERT_EQ(std::system(Command.c_str()), 0) << Command;
}

// The screen point at (X, Y) of Widget.
std::string ScreenPoint(Gtk::Widget& Widget, int X, int Y) {
  int Left = 0, Top = 0;
  Widget.get_window()->get_origin(Left, Top);
  const Gtk::Allocation A = Widget.get_allocation();
  // A widget without its own window shares its parent's, so the allocation has to be added to the
  // origin. With an origin of 100 50 and an allocation at 0 30, the point (20, 10) becomes 120 90.
  if (!Widget.get_has_window()) {
    Left += A.get_x();
    Top += A.get_y();
  }
  return std::to_string(Left + X) + " " + std::to_string(Top + Y);
}

void ClickAt(Gtk::Widget& Widget, int X, int Y) {
  Xdo("mousemove " + ScreenPoint(Widget, X, Y) + " click 1");
}

void ClickMiddle(Gtk::Widget& Widget) {
  ClickAt(Widget, Widget.get_allocated_width() / 2, Widget.get_allocated_height() / 2);
}

// Runs Handler from the main loop after Ms milliseconds.
void After(int Ms, std::function<void()> Handler) {
  Glib::signal_timeout().connect_once(std::move(Handler), Ms);
}

// Spins in script instead of using a timer, which keeps the page's process from answering until
// the time is up.
constexpr char Hold[] = "<script>function hold(ms) { const end = Date.now() + ms; "
                        "while (Date.now() < end) {} }</script>";
// Stretches the body over the whole view, so that a click in the middle hits the document even if
// it has little content.
constexpr char FullPage[] = "<style>html, body { height: 100%; margin: 0 }</style>";

class WindowInputEngineTest : public testing::Test {
protected:
  void SetUp() override {
    QUORVEL_REQUIRE_DISPLAY();
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "xdotool is needed for real input";
    Form = std::make_unique<TForm1>(WebKitEngineFactory());
    Form->show();
    ASSERT_TRUE(WaitFor([&] { return Loaded(0); }, 20));
  }
  TUIWebBrowser& Browser(int Index) { return *TForm1::BrowserOf(*Form->MyPC.Pages(Index)); }
  TMemo& AddressLine(int Index) { return *TForm1::AddressLineOf(*Form->MyPC.Pages(Index)); }
  // Serves as a polling condition, so a missing page, browser or document counts as not loaded
  // yet.
  bool Loaded(int Index) {
    TTabSheet* Page = Form->MyPC.Pages(Index);
    TUIWebBrowser* B = Page != nullptr ? TForm1::BrowserOf(*Page) : nullptr;
    return B != nullptr && !B->Busy() && B->GetDocument() != nullptr;
  }
  void Open(const std::string& Url, const std::string& Caption = "done") {
    // Just after Navigate the old page may still look loaded, so the caption is awaited too. That
    // needs a caption which the old page does not have.
    Form->ActiveBrowser()->Navigate(Utf8ToUtf16(Url));
    ASSERT_TRUE(WaitFor(
        [&] {
          return Loaded(Form->MyPC.ActivePageIndex()) &&
                 Form->MyPC.ActivePage()->Caption() == Caption;
        },
        20));
    Settle(0.3);
  }
  std::string Caption() { return Form->MyPC.ActivePage()->Caption(); }
  bool MenuOpen(Gtk::MenuItem* Item) { return Item->get_submenu()->get_mapped(); }
  void CloseMenus() {
    Xdo("key Escape Escape");
    WaitFor([&] { return !MenuOpen(Form->File1) && !MenuOpen(Form->O1); }, 5);
  }

  TErrorLog Errors;
  TLoopbackServer Server;
  std::unique_ptr<TForm1> Form;
};

TEST_F(WindowInputEngineTest, MenuKeysOpenTheMenusFromThePageAndTheShortcutsStayAway) {
  Server.Route("/page.html", std::string(FullPage) + "<title>done</title><p>page</p>");
  Open(Server.Url("/page.html"));
  const struct {
    const char* Keys;
    Gtk::MenuItem* TForm1::*Menu;
  } Cases[] = {{"F10", &TForm1::File1}, {"alt+f", &TForm1::File1}, {"alt+o", &TForm1::O1}};
  for (const auto& Case : Cases) {
    // The page is clicked again for each case, so that the keys start from it and not from where
    // the last menu left the focus.
    ClickMiddle(*Form->ActiveBrowser());
    Settle(0.3);
    Xdo(std::string("key ") + Case.Keys);
    EXPECT_TRUE(WaitFor([&] { return MenuOpen(Form.get()->*Case.Menu); }, 5)) << Case.Keys;
    CloseMenus();
  }
  ClickMiddle(*Form->ActiveBrowser());
  Settle(0.3);
  // With the focus in the page these keys must not run the window's commands. The pause gives a
  // shortcut that fired anyway time to close a tab or the window before the checks.
  Xdo("key ctrl+a ctrl+q ctrl+x");
  Settle(1);
  EXPECT_EQ(Form->MyPC.PageCount(), 1);
  EXPECT_TRUE(Form->get_visible());
  EXPECT_TRUE(Errors.Messages.empty());
}

TEST_F(WindowInputEngineTest, ReturnEnterAndSpaceAnswerTheScriptsDialogs) {
  // The four clicks walk through steps 1 to 4, and the title records the answer: true for an
  // accepted confirm, the untouched default text for the prompt. An alert returns nothing, so its
  // title shows merely that the script went on.
  Server.Route("/dialogs.html",
               std::string(FullPage) +
                   "<meta charset='utf-8'><title>done</title><script>let step = 0; "
                   "document.onclick = () => {"
                   "  step++;"
                   "  if (step == 1) document.title = 'confirm:' + confirm('c');"
                   "  if (step == 2) document.title = 'prompt:' + prompt('p', '既定');"
                   "  if (step == 3) document.title = 'confirm:' + confirm('d') + ' again';"
                   "  if (step == 4) { alert('a'); document.title = 'alert closed'; }"
                   "};</script>");
  Open(Server.Url("/dialogs.html"));
  const struct {
    const char* Key;
    const char* Title;
  } Cases[] = {{"Return", "confirm:true"},
               {"KP_Enter", "prompt:既定"},
               {"space", "confirm:true again"},
               {"Return", "alert closed"}};
  for (const auto& Case : Cases) {
    ClickMiddle(*Form->ActiveBrowser());
    // The dialog needs time to open, or the key would go to the page.
    Settle(0.5);
    Xdo(std::string("key ") + Case.Key);
    EXPECT_TRUE(WaitFor([&] { return Caption() == Case.Title; }, 5))
        << Case.Key << " gave " << Caption();
  }
}

TEST_F(WindowInputEngineTest, TheTypedAddressIsTheUsersWhileAHiddenFrameKeepsNavigating) {
  EXPECT_EQ(AddressLine(0).Text(), "quorvel://home/") << "not the home page's inline frame";
  Server.Route("/f.html", "<title>frame</title>");
  // The counter gives the frame a new address about ten times a second, so that its navigations
  // keep coming while the user types.
  Server.Route("/decoy.html",
               "<title>done</title><iframe style='width:1px;height:1px' src='/f.html'></iframe>"
               "<script>let n = 0; setInterval(() => { document.querySelector('iframe').src = "
               "'/f.html?' + ++n; }, 100);</script>");
  Server.Route("/typed.html", "<title>typed</title>");
  Open(Server.Url("/decoy.html"));
  EXPECT_EQ(AddressLine(0).Text(), Server.Url("/decoy.html"));
  ClickAt(AddressLine(0), 20, 10);
  // Clears the line with keys alone, wherever the click put the caret.
  Xdo("key End shift+Home BackSpace");
  Xdo("type --delay 20 '" + Server.Url("/typed.html") + "'");
  // Leaves room for about six more frame navigations, none of which may overwrite the typed text.
  Settle(0.6);
  EXPECT_EQ(AddressLine(0).Text(), Server.Url("/typed.html"));
  Xdo("key Return");
  EXPECT_TRUE(WaitFor([&] { return Caption() == "typed"; }, 10));
  EXPECT_EQ(AddressLine(0).Text(), Server.Url("/typed.html"));
  EXPECT_TRUE(Errors.Messages.empty());
}

TEST_F(WindowInputEngineTest,
       TheAddressLineFollowsThePagesOwnAddressAndAnUntitledPageHasNoCaption) {
  // The first click changes the address through pushState without a load, and the second adds a
  // fragment to that new address, hence /pushed.html#part.
  Server.Route("/history.html", std::string(FullPage) +
                                    "<title>done</title><script>let clicks = 0; "
                                    "document.onclick = () => { if (++clicks == 1) "
                                    "history.pushState({}, '', '/pushed.html'); else "
                                    "location.hash = 'part'; };</script>");
  Server.Route("/untitled.html", "<p>no title</p>");
  Open(Server.Url("/history.html"));
  ClickMiddle(*Form->ActiveBrowser());
  EXPECT_TRUE(WaitFor([&] { return AddressLine(0).Text() == Server.Url("/pushed.html"); }, 5))
      << AddressLine(0).Text();
  ClickMiddle(*Form->ActiveBrowser());
  EXPECT_TRUE(WaitFor([&] { return AddressLine(0).Text() == Server.Url("/pushed.html#part"); }, 5))
      << AddressLine(0).Text();
  Open(Server.Url("/untitled.html"), "");
  EXPECT_EQ(AddressLine(0).Text(), Server.Url("/untitled.html"));
  EXPECT_EQ(Caption(), "");
}

TEST_F(WindowInputEngineTest, ComingBackToTheWindowKeepsTheAddressLinesCaret) {
  Gtk::Window Other;
  Other.set_default_size(200, 100);
  Other.move(900, 600);
  Other.show();
  ASSERT_TRUE(WaitFor([&] { return Other.get_mapped(); }));
  // xdotool takes the X11 window id, which exists once the window is realized; that is why Other
  // is waited for above.
  const auto Xid = [](Gtk::Window& W) {
    return std::to_string(gdk_x11_window_get_xid(W.get_window()->gobj()));
  };
  Xdo("windowfocus --sync " + Xid(*Form));
  ASSERT_TRUE(WaitFor([&] { return Form->has_toplevel_focus(); }, 5));
  TMemo& Line = AddressLine(0);
  ASSERT_TRUE(WaitFor([&] { return Line.Text() == "quorvel://home/"; }, 5)) << Line.Text();
  // Focus goes to the report first, so that giving it to the line is a real change and triggers
  // the select-all.
  Form->Memo1.View().grab_focus();
  Line.View().grab_focus();
  EXPECT_EQ(Line.SelText(), "quorvel://home/") << "a focus move inside the window selects all";
  // Puts a caret in the line and drops the selection. If the window's return counted as entering
  // the line, the text would be selected again below.
  ClickAt(Line, 30, 10);
  ASSERT_TRUE(WaitFor([&] { return Line.SelText().empty() && Line.View().has_focus(); }, 5));
  Xdo("windowfocus --sync " + Xid(Other));
  ASSERT_TRUE(WaitFor([&] { return !Form->has_toplevel_focus(); }, 5));
  Xdo("windowfocus --sync " + Xid(*Form));
  ASSERT_TRUE(WaitFor([&] { return Form->has_toplevel_focus(); }, 5));
  Settle(0.3);
  EXPECT_TRUE(Line.View().has_focus());
  EXPECT_EQ(Line.SelText(), "");
  Xdo("mousemove " + ScreenPoint(Line, 30, 10) + " click --repeat 2 --delay 50 1");
  EXPECT_TRUE(WaitFor([&] { return Line.SelText() == "quorvel://home/"; }, 5))
      << "the double click selects all";
}

TEST_F(WindowInputEngineTest, OneClickOpensAtMostOneWindow) {
  Server.Route("/child.html", "<title>child</title>");
  Server.Route("/many.html", std::string(FullPage) +
                                 "<title>done</title><script>document.onclick = () => { for "
                                 "(let i = 0; i < 200; i++) window.open('/child.html'); };"
                                 "</script>");
  Open(Server.Url("/many.html"));
  ClickMiddle(*Form->ActiveBrowser());
  ASSERT_TRUE(WaitFor([&] { return Form->MyPC.PageCount() >= 2; }, 10));
  // The wait above ends at the second tab; the pause lets later ones show up before the count. Two
  // are the page itself and the one window its click may open.
  Settle(1.5);
  EXPECT_EQ(Form->MyPC.PageCount(), 2);
  EXPECT_TRUE(Errors.Messages.empty());
}

// The hold page keeps its web process busy for a while after a click, so that an analysis
// started then waits for its snapshot.
class AnalysisWaitTest : public WindowInputEngineTest {
protected:
  void SetUp() override {
    WindowInputEngineTest::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function alone. Without this
    // check the lines below could use a form that was not made.
    if (IsSkipped() || HasFailure())
      return;
    Click(*Form->ToolButton1);
    ASSERT_TRUE(Errors.Messages.empty());
    Tree = Form->TreeView1.Lines();
    Report = Form->Memo1.Text();
    // The home page's analysis gives a tree and a report to compare with. Width 250 is neither
    // folded nor the 400 of a finished run, so a change by the second analysis shows.
    Form->ScrollBox1.SetWidth(250);
    // The timeout lets the click handler return before the four-second loop begins.
    Server.Route("/hold.html", std::string(FullPage) + "<title>done</title>" + Hold +
                                   "<script>document.onclick = () => setTimeout(() => "
                                   "hold(4000), 0);</script>");
    TUIWebBrowser* Tab = Form->AddBrowserTab();
    Form->MyPC.SetActivePage(dynamic_cast<TTabSheet*>(Tab->get_parent()));
    Open(Server.Url("/hold.html"));
    ClickMiddle(*Form->ActiveBrowser());
    Settle(0.3);
  }
  // Analyses the active tab with During run inside the wait; the seconds it took.
  double AnalyseWith(std::function<void()> During) {
    // The timer is set before the click because the analysis waits inside Click. During then runs
    // from the main loop of that wait, while the page is still held.
    After(300, std::move(During));
    const auto Start = std::chrono::steady_clock::now();
    Click(*Form->ToolButton1);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  }
  void ExpectAnalysisUnchanged() {
    EXPECT_EQ(Form->TreeView1.Lines(), Tree);
    EXPECT_EQ(Form->Memo1.Text(), Report);
    EXPECT_EQ(Form->ScrollBox1.Width(), 250);
  }
  std::vector<std::string> Tree;
  std::string Report;
};

TEST_F(AnalysisWaitTest, ATabClosedDuringTheWaitStopsTheAnalysisAtOnce) {
  // The page stays held for roughly 3.7 seconds more, so a time under 2.5 shows that closing the
  // tab ended the wait, not the page.
  const double Seconds = AnalyseWith([&] { Form->A_QuitExecute(nullptr); });
  EXPECT_LT(Seconds, 2.5) << "the page holds its process for four seconds";
  EXPECT_EQ(Form->MyPC.PageCount(), 1);
  ExpectAnalysisUnchanged();
  // Gives a late answer for the closed tab the chance to arrive and cause an error.
  Settle(0.5);
  EXPECT_TRUE(Errors.Messages.empty()) << Errors.Messages.front();
}

TEST_F(AnalysisWaitTest, TheWindowClosedDuringTheWaitEndsItWithoutAnError) {
  const double Seconds = AnalyseWith([&] { Form->A_EXITExecute(nullptr); });
  EXPECT_LT(Seconds, 2.5);
  EXPECT_FALSE(Form->get_visible());
  ExpectAnalysisUnchanged();
  Settle(0.5);
  EXPECT_TRUE(Errors.Messages.empty()) << Errors.Messages.front();
}

TEST_F(AnalysisWaitTest, AnAnalysisStartedOnAnotherTabDuringTheWaitIsTheOneShown) {
  // The second analysis runs nested inside the first one's wait. It finishes on tab 0 and opens
  // the pane to 400; the first then ends with another tab active and has to drop its result.
  AnalyseWith([&] {
    Form->MyPC.SetActivePageIndex(0);
    Click(*Form->ToolButton1);
  });
  EXPECT_EQ(Form->MyPC.ActivePageIndex(), 0);
  EXPECT_NE(Form->Memo1.Text().find("quorvel://home/"), std::string::npos);
  EXPECT_EQ(Form->Memo1.Text().find(Server.Url("/hold.html")), std::string::npos)
      << "the earlier tab's result is not shown over the active one's";
  EXPECT_EQ(Form->ScrollBox1.Width(), 400);
  EXPECT_TRUE(Errors.Messages.empty()) << Errors.Messages.front();
}

} // namespace
