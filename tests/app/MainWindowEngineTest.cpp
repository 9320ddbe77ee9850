// The main window on the real engine, on pages served from loopback.
#include "app/Umain.h"
#include "engine/WebKitEngine.h"
#include "platform/WideString.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/Display.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Runs the main window on WebKit and checks what pages do to tabs, analysis and keyboard focus. A
// test registers its routes first, then loads a page and polls with WaitFor, since loading is
// asynchronous. Open takes a page as ready when its tab caption is "done", so pages that go
// through it carry that title. OtherSite is a second server and so a different origin from Server.
// FocusOrderTest builds on this fixture and uses the caption to learn which field inside the page
// has the focus.
class MainWindowEngineTest : public testing::Test {
protected:
  void SetUp() override {
    QUORVEL_REQUIRE_DISPLAY();
    Form = std::make_unique<TForm1>(WebKitEngineFactory());
    Form->show();
    ASSERT_TRUE(WaitFor([&] { return Loaded(0); }, 20));
  }
  // Tests each step for null, so that WaitFor can poll it before the browser or its document
  // exists.
  bool Loaded(int Index) {
    TTabSheet* Page = Form->MyPC.Pages(Index);
    TUIWebBrowser* Browser = Page != nullptr ? TForm1::BrowserOf(*Page) : nullptr;
    return Browser != nullptr && !Browser->Busy() && Browser->GetDocument() != nullptr;
  }
  std::string Address(int Index) { return TForm1::AddressLineOf(*Form->MyPC.Pages(Index))->Text(); }
  void Open(const std::string& Url) {
    Form->ActiveBrowser()->Navigate(Utf8ToUtf16(Url));
    ASSERT_TRUE(WaitFor(
        [&] {
          return Loaded(Form->MyPC.ActivePageIndex()) &&
                 Form->MyPC.ActivePage()->Caption() == "done";
        },
        20));
  }
  // Clicks the middle of the active page as the user would, through the view's own
  // window, so that no other window on the display can take the click.
  void ClickPage() {
    Gtk::Widget* View = Form->ActiveBrowser();
    // Goes down through first children to the web view. WebKit's view is itself a GTK container,
    // so the loop normally ends there on the empty child list and not on the cast; the assertion
    // below confirms the type.
    while (auto* Container = dynamic_cast<Gtk::Container*>(View)) {
      const std::vector<Gtk::Widget*> Children = Container->get_children();
      if (Children.empty())
        break;
      View = Children.front();
    }
    ASSERT_STREQ(G_OBJECT_TYPE_NAME(View->gobj()), "WebKitWebView");
    for (GdkEventType Type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
      GdkEvent* Event = gdk_event_new(Type);
      // gdk_event_free releases the event's window, so the event must hold a reference of its own.
      Event->button.window = GDK_WINDOW(g_object_ref(View->get_window()->gobj()));
      Event->button.x = View->get_allocated_width() / 2.0;
      Event->button.y = View->get_allocated_height() / 2.0;
      Event->button.button = 1;
      Event->button.time = GDK_CURRENT_TIME;
      // A new event has no device, and GTK expects pointer events to carry one.
      gdk_event_set_device(
          Event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
      gtk_main_do_event(Event);
      gdk_event_free(Event);
    }
  }

  TErrorLog Errors;
  TLoopbackServer Server;
  TLoopbackServer OtherSite;
  std::unique_ptr<TForm1> Form;
};

// The link is as high as the view, so a click in the middle of the page hits it.
constexpr char FullPageLink[] = "<title>done</title><style>a{display:block;height:100vh}</style>";

TEST_F(MainWindowEngineTest, APageThatOpensAWindowGivesANewActiveTabWithThatPage) {
  Server.Route("/opener.html",
               std::string(FullPageLink) + "<a href='/child.html' target='_blank'>open</a>");
  Server.Route("/child.html", "<title>child</title><p>child page</p>");
  Open(Server.Url("/opener.html"));
  Settle(0.3);
  ClickPage();
  ASSERT_TRUE(WaitFor(
      [&] { return Form->MyPC.PageCount() == 2 && Form->MyPC.ActivePage()->Caption() == "child"; },
      20));
  EXPECT_EQ(Form->MyPC.ActivePageIndex(), 1);
  EXPECT_EQ(Address(1), Server.Url("/child.html"));
  EXPECT_TRUE(Errors.Messages.empty());
}

TEST_F(MainWindowEngineTest, APageThatClosesItselfRemovesItsTab) {
  Server.Route("/close.html", "<title>closing</title><script>setTimeout(() => window.close(), "
                              "50)</script>");
  // Does not use Open, because this page never gets the title "done" and its tab soon disappears.
  // Closing a second tab leaves the first one at index 0.
  Form->AddBrowserTab()->Navigate(Utf8ToUtf16(Server.Url("/close.html")));
  ASSERT_EQ(Form->MyPC.PageCount(), 2);
  EXPECT_TRUE(WaitFor([&] { return Form->MyPC.PageCount() == 1; }, 20));
  EXPECT_EQ(Form->MyPC.ActivePageIndex(), 0);
  EXPECT_TRUE(Errors.Messages.empty());
}

constexpr char AnalysisPage[] =
    "<html><head><meta charset='utf-8'><title>done</title><meta name='keywords' "
    "content='k'></head><body>"
    "<h1>見出し</h1><p>本文 <b>太字</b> <a href='/x.html'>リンク</a></p>"
    "<div><ul><li>one</li><li>two</li></ul></div></body></html>";

TEST_F(MainWindowEngineTest, AnAnalysisFillsTreeAndReportAndOpensThePaneTheSameEachTime) {
  // Without the header the page's modification time is the current time, which may move on
  // between the two analyses.
  Server.Route("/page.html", AnalysisPage, "text/html",
               {"Last-Modified: Tue, 01 Feb 2022 03:04:05 GMT"});
  Open(Server.Url("/page.html"));
  Click(*Form->ToolButton1);
  ASSERT_TRUE(Errors.Messages.empty()) << Errors.Messages.front();
  EXPECT_EQ(Form->ScrollBox1.Width(), 400);
  const std::vector<std::string> Tree = Form->TreeView1.Lines();
  ASSERT_GT(Tree.size(), 5u);
  Gtk::TreeView& View = Form->TreeView1.View();
  View.get_model()->foreach_path([&](const Gtk::TreePath& Path) {
    EXPECT_TRUE(!View.get_model()->get_iter(Path)->children().size() || View.row_expanded(Path))
        << Path.to_string();
    return false;
  });
  const std::string Report = Form->Memo1.Text();
  EXPECT_NE(Report.find("URL:" + Server.Url("/page.html")), std::string::npos);
  EXPECT_NE(Report.find("見出し"), std::string::npos);
  Form->L1->activate();
  // A repeated analysis must replace the tree and the report; appending would double their lines.
  EXPECT_EQ(Form->TreeView1.Lines(), Tree);
  EXPECT_EQ(Form->Memo1.Text(), Report);
  EXPECT_TRUE(Errors.Messages.empty());
}

TEST_F(MainWindowEngineTest, AFrameFromAnotherSiteShowsTheErrorAndChangesNothing) {
  Server.Route("/page.html", AnalysisPage);
  // Coming from the other server, the frame has another origin, and WebKit refuses script access
  // to its document with a SecurityError.
  OtherSite.Route("/inner.html", "<title>inner</title><p>other site</p>");
  Server.Route("/framed.html", "<title>done</title><p>outer</p><iframe src='" +
                                   OtherSite.Url("/inner.html") + "'></iframe>");
  Open(Server.Url("/page.html"));
  Form->L1->activate();
  ASSERT_TRUE(Errors.Messages.empty());
  const std::vector<std::string> Tree = Form->TreeView1.Lines();
  const std::string Report = Form->Memo1.Text();
  // A successful analysis sets 400, so 250 shows that the failed one left the pane alone.
  Form->ScrollBox1.SetWidth(250);
  Open(Server.Url("/framed.html"));
  // Both pages bear the title "done", so the caption does not tell the new page from the one
  // before; the extra half second gives the new page and its frame time to arrive.
  Settle(0.5);
  Form->L1->activate();
  ASSERT_EQ(Errors.Messages.size(), 1u);
  EXPECT_NE(Errors.Messages[0].find("SecurityError"), std::string::npos) << Errors.Messages[0];
  EXPECT_EQ(Form->TreeView1.Lines(), Tree);
  EXPECT_EQ(Form->Memo1.Text(), Report);
  EXPECT_EQ(Form->ScrollBox1.Width(), 250);
}

// GTK sees only that the web view has the focus, not which field in it. Each field therefore
// writes its name into the title, which reaches the test as the tab's caption.
constexpr char FormPage[] =
    "<title>done</title><input id=first onfocus=\"document.title='first'\" value=one>"
    "<input id=second onfocus=\"document.title='second'\" value=two>";

class FocusOrderTest : public MainWindowEngineTest {
protected:
  void SetUp() override {
    MainWindowEngineTest::SetUp();
    Server.Route("/form.html", FormPage);
    Open(Server.Url("/form.html"));
    // Keys reach only a focused window, and the grab below makes the address line the starting
    // point of each test.
    FocusWindow(*Form);
    AddressView().grab_focus();
  }
  Gtk::Widget& AddressView() { return TForm1::AddressLineOf(*Form->MyPC.ActivePage())->View(); }
  // Where the focus is: "address", "page", "tree", "memo", "favourites", or what else holds it.
  std::string FocusName() {
    Gtk::Widget* Focus = Form->get_focus();
    if (Focus == nullptr)
      return "(none)";
    if (Focus == &AddressView())
      return "address";
    // Inside the page the focus is on a widget within the browser, so this is tested by ancestry
    // and the others by identity.
    if (Focus->is_ancestor(*Form->ActiveBrowser()))
      return "page";
    if (Focus == &Form->TreeView1.View())
      return "tree";
    if (Focus == &Form->Memo1.View())
      return "memo";
    if (Focus == &Form->TreeView2.View())
      return "favourites";
    return G_OBJECT_TYPE_NAME(Focus->gobj());
  }
  // Notes the focus and the caption after each press, as in "page:first". The caption keeps the
  // title of the last focused field even when the focus has left the page, hence "address:second".
  std::vector<std::string> Stops(const std::string& Key, int Count) {
    std::vector<std::string> Result;
    for (int I = 0; I < Count; ++I) {
      PressKeys(Key);
      Result.push_back(FocusName() + ":" + Form->MyPC.ActivePage()->Caption());
    }
    return Result;
  }
};

TEST_F(FocusOrderTest, TabAndShiftTabGoFromTheAddressLineToThePageAndBackPastFoldedPanes) {
  EXPECT_EQ(Stops("Tab", 4),
            (std::vector<std::string>{"page:done", "page:first", "page:second", "address:second"}));
  // The caption was already "second" from the round before, so the first "page:second" tells only
  // that the page has the focus.
  EXPECT_EQ(Stops("shift+Tab", 4), (std::vector<std::string>{"page:second", "page:second",
                                                             "page:first", "address:first"}));
  Form->ScrollBox1.SetWidth(400);
  Settle();
  // Backwards from the address line come the memo, the tree and the page. The caption stays
  // "first" because no field has taken the focus since.
  EXPECT_EQ(Stops("shift+Tab", 3),
            (std::vector<std::string>{"memo:first", "tree:first", "page:first"}))
      << "an open pane has its stops, the folded one none";
  EXPECT_TRUE(Errors.Messages.empty());
}

TEST_F(FocusOrderTest, CtrlLAndF6PutTheCaretInTheAddressLineWithItsTextSelected) {
  TMemo* Address = TForm1::AddressLineOf(*Form->MyPC.ActivePage());
  for (const char* Key : {"ctrl+l", "F6"}) {
    PressKeys("Tab Tab");
    ASSERT_EQ(FocusName(), "page") << Key;
    // Placing the cursor drops any selection, so the text found selected afterwards must come from
    // the key.
    Address->View().get_buffer()->place_cursor(Address->View().get_buffer()->begin());
    PressKeys(Key);
    EXPECT_EQ(FocusName(), "address") << Key;
    EXPECT_EQ(Address->SelText(), Server.Url("/form.html")) << Key;
  }
  PressKeys("ctrl+l");
  EXPECT_EQ(Address->SelText(), Server.Url("/form.html")) << "also from the address line itself";
  EXPECT_EQ(Form->MyPC.PageCount(), 1);
}

} // namespace
