// The main window on fake engines: layout at start-up, the tab rules, the browser events
// and the Analyze command's early returns and failure order.
#include "app/Umain.h"
#include "platform/OleError.h"
#include "platform/WideString.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/Display.h"
#include "tests/support/FakeEngine.h"
#include "tests/support/TestDocument.h"

#include <glibmm/main.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Engines lists the fakes in the order the window asked for them, so Engines[n] belongs to the
// n-th browser made and keeps its index when tabs close. Page(n) goes by the tab's present
// position. The two agree until a tab is removed.
class MainWindowTest : public testing::Test {
protected:
  void SetUp() override {
    QUORVEL_REQUIRE_DISPLAY();
    // The window calls this factory again for later tabs. NextBusy is read at that moment, so a
    // test must set it before the tab it is meant for is made.
    Form = std::make_unique<TForm1>([this]() -> std::shared_ptr<IWebBrowserEngine> {
      Engines.push_back(std::make_shared<TFakeEngine>());
      Engines.back()->SetBusy(NextBusy);
      return Engines.back();
    });
    Form->show();
    Settle();
  }

  TTabSheet* Page(int Index) const { return Form->MyPC.Pages(Index); }
  std::string ActiveCaption() const {
    return Form->MyPC.ActivePage() != nullptr ? Form->MyPC.ActivePage()->Caption() : "(none)";
  }
  // Tabs captioned A, B, C: the start-up tab and two more.
  void MakeTabsABC() {
    // AddBrowserTab leaves the active tab alone, so A is still active afterwards. Engines 0, 1 and
    // 2 belong to A, B and C.
    Form->AddBrowserTab();
    Form->AddBrowserTab();
    for (int I = 0; I < 3; ++I)
      Page(I)->SetCaption(std::string(1, static_cast<char>('A' + I)));
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> Result;
    for (int I = 0; I < Form->MyPC.PageCount(); ++I)
      Result.push_back(Page(I)->Caption());
    return Result;
  }
  // WM_CLOSE goes to the engine's window through the application queue, and the queue is run here
  // so that the message has been handled on return.
  void PostClose(std::size_t Engine) {
    Application().PostMessage(&Engines[Engine]->Window(), WM_CLOSE);
    Application().ProcessMessages();
  }

  // Members are destroyed from the last to the first: Form goes while the error log, the flag and
  // the engine list that its factory uses still exist.
  TErrorLog Errors;
  bool NextBusy = false;
  std::vector<std::shared_ptr<TFakeEngine>> Engines;
  std::unique_ptr<TForm1> Form;
};

TEST_F(MainWindowTest, StartsWithOneTabOnTheHomePageAndBothPanesFolded) {
  EXPECT_EQ(Form->get_title(), "Quorvel");
  int Width = 0, Height = 0;
  Form->get_default_size(Width, Height);
  EXPECT_EQ(Width, 648);
  EXPECT_EQ(Height, 480);
  EXPECT_EQ(Form->ScrollBox1.get_allocated_width(), 1);
  EXPECT_EQ(Form->Panel1.get_allocated_width(), 1);
  ASSERT_EQ(Form->MyPC.PageCount(), 1);
  EXPECT_EQ(Form->MyPC.ActivePage(), Page(0));
  ASSERT_EQ(Engines.size(), 1u);
  EXPECT_EQ(Engines[0]->CountOf("GoHome"), 1u);
  EXPECT_NE(Form->AddressLineOf(*Page(0)), nullptr);
  EXPECT_NE(Form->BrowserOf(*Page(0)), nullptr);
  EXPECT_EQ(Page(0)->PopupMenu, &Form->PopupMenu1);
  EXPECT_EQ(Form->PBar.get_parent(), &Form->StatusBar1);
  EXPECT_EQ(Form->StatusBar1.ChildTop(Form->PBar), 2);
  EXPECT_EQ(Form->PBar.get_allocated_width(), 100);
  EXPECT_EQ(Form->Panel3.Caption(), "タグ構造");
  EXPECT_EQ(Form->Panel4.Caption(), "分析");
  EXPECT_EQ(Form->Panel2.Caption(), "お気に入り");
  EXPECT_EQ(Form->TreeView2.get_tooltip_text(), "ダブルクリックでリンクにジャンプ");
  ASSERT_NE(ApplicationMessageHook(), nullptr);
  EXPECT_TRUE(ApplicationMessageHook()->Earlier()) << "the window's handler comes first";
  EXPECT_TRUE(Errors.Messages.empty());
}

// The fixture's factory succeeds, so this test builds the window itself with one that throws. The
// exception does not leave the constructor: it ends up in the error log, and the half-built window
// can still be shown and used.
TEST(MainWindowStartTest, AnErrorInFormCreateIsReportedAndTheWindowKeepsWhatWasDone) {
  QUORVEL_REQUIRE_DISPLAY();
  TErrorLog Errors;
  TForm1 Form([]() -> std::shared_ptr<IWebBrowserEngine> {
    throw EOleError(E_FAIL, "エンジンを作れません");
  });
  ASSERT_EQ(Errors.Messages, std::vector<std::string>{"エンジンを作れません"});
  Form.show();
  Settle();
  EXPECT_EQ(Form.ScrollBox1.get_allocated_width(), 1);
  EXPECT_EQ(Form.Panel1.get_allocated_width(), 1);
  EXPECT_EQ(Form.MyPC.PageCount(), 1) << "the page and its address line were made";
  EXPECT_EQ(Form.BrowserOf(*Form.MyPC.Pages(0)), nullptr);
  EXPECT_NE(Form.PBar.get_parent(), &Form.StatusBar1) << "the steps after the failure are skipped";
  // The tab has a page but no browser. Analyze has to return without a message and Quit has to
  // remove the page, so the log still holds just the first error.
  Form.A_AnalyzeExecute(nullptr);
  Form.A_QuitExecute(nullptr);
  EXPECT_EQ(Form.MyPC.PageCount(), 0);
  EXPECT_EQ(Errors.Messages.size(), 1u);
}

TEST_F(MainWindowTest, PlacesTheProgressBarByTheStatusBarsWidth) {
  // The left edge is the status bar's width less 118, but at least 50. 640 gives 522 and 168 gives
  // exactly 50; 149 would give 31 and 100 would give -18, so both stay at 50.
  const struct {
    int Width, Left;
  } Cases[] = {{640, 522}, {168, 50}, {100, 50}, {149, 50}, {1000, 882}};
  for (const auto& Case : Cases) {
    Gtk::Allocation Place(0, 0, Case.Width, 19);
    Form->StatusBar1.size_allocate(Place);
    EXPECT_EQ(Form->StatusBar1.ChildLeft(Form->PBar), Case.Left) << Case.Width;
    EXPECT_EQ(Form->PBar.get_allocation().get_x(), Case.Left) << Case.Width;
  }
}

TEST_F(MainWindowTest, ResizingTheWindowMovesTheProgressBarWithTheRightEnd) {
  Form->resize(900, 500);
  ASSERT_TRUE(WaitFor([&] { return Form->StatusBar1.get_allocated_width() == 900; }));
  Settle();
  EXPECT_EQ(Form->StatusBar1.ChildLeft(Form->PBar), 900 - 118);
  EXPECT_EQ(Form->PBar.get_allocation().get_x(), 900 - 118);
}

TEST_F(MainWindowTest, ClosingTabsFollowsTheRemovalRule) {
  enum TClose { Quit, CloseB, CloseC };
  // Quit on tab 1 or 2 activates the tab before it, and on tab 0 the new first one. WM_CLOSE goes
  // by the tab being closed: closing B activates C even if A was active, and closing C, which has
  // nothing after it, activates A.
  const struct {
    int Active;
    TClose How;
    std::vector<std::string> Left;
    std::string Then;
  } Cases[] = {
      {1, Quit, {"A", "C"}, "A"},   {0, Quit, {"B", "C"}, "B"},   {2, Quit, {"A", "B"}, "B"},
      {0, CloseB, {"A", "C"}, "C"}, {0, CloseC, {"A", "B"}, "A"}, {1, CloseB, {"A", "C"}, "C"},
  };
  for (const auto& Case : Cases) {
    // The old window has to go first, because SetUp would otherwise construct the new one beside
    // it before replacing the pointer. Emptying Engines makes indices 1 and 2 mean B and C again.
    Form.reset();
    Engines.clear();
    SetUp();
    MakeTabsABC();
    Form->MyPC.SetActivePageIndex(Case.Active);
    if (Case.How == Quit)
      Form->A_QuitExecute(nullptr);
    else
      PostClose(Case.How == CloseB ? 1 : 2);
    EXPECT_EQ(Captions(), Case.Left) << Case.Active << " " << Case.How;
    EXPECT_EQ(ActiveCaption(), Case.Then) << Case.Active << " " << Case.How;
  }
}

TEST_F(MainWindowTest, ClosingTheOnlyTabLeavesNoneAndCommandsDoNothing) {
  Form->A_QuitExecute(nullptr);
  EXPECT_EQ(Form->MyPC.PageCount(), 0);
  EXPECT_EQ(Form->MyPC.ActivePage(), nullptr);
  // With no active tab these commands have nothing to work on and must return without an error; a
  // second Quit must not try to remove a page again.
  Form->A_QuitExecute(nullptr);
  Form->A_BackExecute(nullptr);
  Form->A_SaveExecute(nullptr);
  Form->A_AnalyzeExecute(nullptr);
  EXPECT_TRUE(Errors.Messages.empty());
  Form->A_AddNewExecute(nullptr);
  ASSERT_EQ(Form->MyPC.PageCount(), 1);
  EXPECT_EQ(Engines.back()->CountOf("GoHome"), 1u);
}

TEST_F(MainWindowTest, AClosedPageOfAWmCloseTurnsTheMessageIntoNull) {
  TMsg Msg{&Engines[0]->Window(), WM_CLOSE, 0, 0, nullptr};
  bool Handled = false;
  Form->ApplicationEvents1Message(Msg, Handled);
  // Closing the tab uses the message up by turning it into WM_NULL, while Handled stays false.
  EXPECT_EQ(Msg.message, WM_NULL);
  EXPECT_FALSE(Handled);
  EXPECT_EQ(Form->MyPC.PageCount(), 0);
  TMsg Other{&Form->Memo1, WM_CLOSE, 0, 0, nullptr};
  Form->ApplicationEvents1Message(Other, Handled);
  EXPECT_EQ(Other.message, WM_CLOSE);
}

TEST_F(MainWindowTest, FreesTheBrowsersFromTheLastTabToTheFirstBeforeAnythingElse) {
  MakeTabsABC();
  std::vector<std::string> Freed;
  for (int I = 0; I < 3; ++I) {
    const std::string Name(1, static_cast<char>('A' + I));
    // Name is captured by value because the callbacks run after this loop pass has ended. Freed is
    // captured by reference and outlives the window, which is reset below.
    WhenFreed(*Form->BrowserOf(*Page(I)), [&, Name] { Freed.push_back(Name); });
    WhenFreed(*Form->AddressLineOf(*Page(I)), [&, Name] { Freed.push_back("line " + Name); });
    WhenFreed(*Page(I), [&, Name] { Freed.push_back("page " + Name); });
  }
  Form.reset();
  ASSERT_GE(Freed.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(Freed.begin(), Freed.begin() + 3),
            (std::vector<std::string>{"C", "B", "A"}));
  // Three tabs with a browser, an address line and a page apiece make nine, so none of them was
  // left behind.
  EXPECT_EQ(Freed.size(), 9u);
}

TEST_F(MainWindowTest, RightClickOnATabActivatesItAndBesideTheTabsChangesNothing) {
  MakeTabsABC();
  Settle();
  const TTabRect C = Form->MyPC.TabRect(2);
  ASSERT_GT(C.Width, 0);
  Form->MyPCMouseDown(&Form->MyPC, mbRight, {}, C.Left + C.Width / 2, C.Top + C.Height / 2);
  EXPECT_EQ(ActiveCaption(), "C");
  const TTabRect A = Form->MyPC.TabRect(0);
  // The handler ignores the left button: C stays active though the point lies on tab A.
  Form->MyPCMouseDown(&Form->MyPC, mbLeft, {}, A.Left + 2, A.Top + 2);
  EXPECT_EQ(ActiveCaption(), "C");
  Form->MyPCMouseDown(&Form->MyPC, mbRight, {}, C.Left + C.Width + 300, C.Top + 2);
  EXPECT_EQ(ActiveCaption(), "C");
  // Quit acts on the active tab, so activating on right-click makes a menu command hit the tab
  // under the pointer.
  Form->A_QuitExecute(nullptr);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(MainWindowTest, BrowserEventsReachAddressLineCaptionStatusBarAndProgressBar) {
  // The events come from a tab in the background. Its own address line and caption change, while
  // the status bar and progress bar, which belong to the window, take its values too.
  Form->AddBrowserTab();
  TMemo* Address = Form->AddressLineOf(*Page(1));
  // The event's first argument tells whose navigation it is. Passing the engine itself marks the
  // top-level document; the frame event below passes an empty value there.
  const DispatchPtr Top(Engines[1], static_cast<IWebBrowser2*>(Engines[1].get()));
  Engines[1]->RaiseEvent(DISPID_BEFORENAVIGATE2,
                         {Variant(Top), Variant(u"http://top.test/"), Variant(0), Variant(),
                          Variant(), Variant(), Variant(false)});
  Engines[1]->RaiseEvent(DISPID_BEFORENAVIGATE2,
                         {Variant(), Variant(u"http://top.test/frame"), Variant(0), Variant(u"f"),
                          Variant(), Variant(), Variant(false)});
  EXPECT_EQ(Address->Text(), "http://top.test/") << "a frame's navigation leaves the line alone";
  Engines[1]->RaiseEvent(DISPID_NAVIGATECOMPLETE2, {Variant(Top), Variant(u"http://top.test/#a")});
  EXPECT_EQ(Address->Text(), "http://top.test/#a");
  EXPECT_EQ(Page(1)->Caption(), "");
  const std::u16string Long(300, u'長');
  Engines[1]->RaiseEvent(DISPID_TITLECHANGE, {Variant(Long)});
  EXPECT_EQ(Page(1)->Caption(), Utf16ToUtf8(Long));
  Engines[1]->RaiseEvent(DISPID_STATUSTEXTCHANGE, {Variant(u"読み込み中")});
  EXPECT_EQ(Form->StatusBar1.SimpleText(), "読み込み中");
  Engines[1]->RaiseEvent(DISPID_PROGRESSCHANGE, {Variant(30), Variant(200)});
  EXPECT_EQ(Form->PBar.Max(), 200);
  EXPECT_EQ(Form->PBar.Position(), 30);
  // A maximum of 0 gives no usable scale: the old maximum of 200 stays and the position goes to 0,
  // not to 5.
  Engines[1]->RaiseEvent(DISPID_PROGRESSCHANGE, {Variant(5), Variant(0)});
  EXPECT_EQ(Form->PBar.Max(), 200);
  EXPECT_EQ(Form->PBar.Position(), 0);
  EXPECT_EQ(Form->MyPC.ActivePage(), Page(0));
}

// Hands a key press straight to the widget without the display server. The target must be
// realized, since its GdkWindow is put in the event.
void SendKey(Gtk::Widget& Target, guint KeyVal) {
  GdkEvent* Event = gdk_event_new(GDK_KEY_PRESS);
  // gdk_event_free drops a reference on the event's window, so one is added here; without it the
  // widget's window would lose one with each key.
  Event->key.window = GDK_WINDOW(g_object_ref(Target.get_window()->gobj()));
  Event->key.keyval = KeyVal;
  Event->key.send_event = TRUE;
  gtk_widget_event(Target.gobj(), Event);
  gdk_event_free(Event);
}

TEST_F(MainWindowTest, EnterInTheAddressLineNavigatesItsTextAsItStands) {
  TMemo* Address = Form->AddressLineOf(*Page(0));
  // An empty line is navigated as well, and the spaces around the address are trimmed neither in
  // the call nor in the line.
  for (const std::string Text : {"", "  http://a.test/?q=1 "}) {
    Address->SetText(Text);
    Address->View().grab_focus();
    SendKey(Address->View(), GDK_KEY_Return);
    const auto Calls = Engines[0]->CallsOf("Navigate2");
    ASSERT_FALSE(Calls.empty());
    EXPECT_EQ(Calls.back().Args[0], Variant(Utf8ToUtf16(Text)));
    EXPECT_EQ(Calls.back().Args[1], Variant(0));
    EXPECT_EQ(Calls.back().Args[2], Variant(u""));
    EXPECT_EQ(Address->Text(), Text);
  }
}

TEST_F(MainWindowTest, EnteringOrDoubleClickingTheAddressLineSelectsAllOfIt) {
  TMemo* Address = Form->AddressLineOf(*Page(0));
  Address->SetText("http://select.test/");
  Form->MEnter(Address);
  EXPECT_EQ(Address->SelText(), "http://select.test/");
  // Collapses the selection left by MEnter, so that the next check shows what MDblClick does by
  // itself.
  Address->View().get_buffer()->place_cursor(Address->View().get_buffer()->begin());
  Form->MDblClick(Address);
  EXPECT_EQ(Address->SelText(), "http://select.test/");
}

TEST_F(MainWindowTest, ANewWindowBecomesTheActiveTabAndIsNotSentHome) {
  DispatchPtr Given;
  // The parameters go in and out: the handler puts the new tab's browser in the first and leaves
  // the cancel flag in the second false.
  std::vector<Variant> Params{Variant(), Variant(false)};
  Engines[0]->RaiseEvent(DISPID_NEWWINDOW2, Params);
  ASSERT_EQ(Form->MyPC.PageCount(), 2);
  EXPECT_EQ(Form->MyPC.ActivePage(), Page(1));
  ASSERT_EQ(Engines.size(), 2u);
  EXPECT_EQ(Engines[1]->CountOf("GoHome"), 0u);
  EXPECT_EQ(Params[0].AsDispatch().get(), static_cast<IDispatch*>(Engines[1].get()));
  EXPECT_EQ(Params[1], Variant(false));
}

TEST_F(MainWindowTest, ANewTabClosedWhileItLoadsGivesTheEngineNoBrowser) {
  // The new engine reports busy, which keeps the handler waiting inside RaiseEvent. The timer is
  // set first because it has to fire from the main loop that runs during that wait.
  NextBusy = true;
  Glib::signal_timeout().connect_once([this] { PostClose(1); }, 50);
  std::vector<Variant> Params{Variant(), Variant(false)};
  Engines[0]->RaiseEvent(DISPID_NEWWINDOW2, Params);
  EXPECT_EQ(Form->MyPC.PageCount(), 1);
  EXPECT_TRUE(Params[0].IsEmpty() || Params[0].AsDispatch() == nullptr);
  EXPECT_TRUE(Errors.Messages.empty());
}

// Starts from an old report, an old tree and a folded pane, so that the tests can tell which of
// the three an analysis has already replaced when it stops.
class AnalyzeTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    Doc.Set(Doc.Document(), u"URL", Variant(u"http://doc.test/"));
    Doc.Set(Doc.Document(), u"title", Variant(u"Doc"));
    Doc.Set(Doc.Document(), u"LastModified", Variant(u"12/20/2026 01:02:03"));
    Doc.Set(Doc.Document(), u"Cookie", Variant(u""));
    Doc.Set(Doc.Document(), u"FileSize", Variant(u"-1"));
    Doc.Set(Doc.Body(), u"innerText", Variant(u"本文"));
    Doc.Add(Doc.Body(), u"P");
    Form->Memo1.Lines().Add("earlier report");
    std::vector<TOutlineLine> Earlier{{0, "earlier"}, {1, "tree"}};
    Form->TreeView1.LoadFromOutline(Earlier);
  }
  void ExpectUnchanged() {
    EXPECT_EQ(Form->Memo1.Text(), "earlier report\n");
    EXPECT_EQ(Form->TreeView1.Lines(), (std::vector<std::string>{"earlier", "\ttree"}));
    EXPECT_EQ(Form->ScrollBox1.Width(), 1);
  }
  TTestDocument Doc;
};

TEST_F(AnalyzeTest, ReturnsSilentlyWithoutATabWhileBusyAndWithoutADocument) {
  Engines[0]->SetBusy(true);
  // The document is present here, so being busy is the one reason to return. Further down the
  // engine is idle and the document is missing.
  Engines[0]->Document = Doc.Dispatch();
  Form->A_AnalyzeExecute(nullptr);
  ExpectUnchanged();
  Engines[0]->SetBusy(false);
  Engines[0]->Document = nullptr;
  Form->A_AnalyzeExecute(nullptr);
  ExpectUnchanged();
  Form->A_QuitExecute(nullptr);
  Form->A_AnalyzeExecute(nullptr);
  ExpectUnchanged();
  EXPECT_TRUE(Errors.Messages.empty());
}

TEST_F(AnalyzeTest, ASuccessfulRunRebuildsTreeAndReportAndOpensThePane) {
  Engines[0]->Document = Doc.Dispatch();
  Form->L1->activate();
  EXPECT_TRUE(Errors.Messages.empty()) << Errors.Messages.front();
  EXPECT_EQ(Form->ScrollBox1.Width(), 400);
  const std::vector<std::string> Tree = Form->TreeView1.Lines();
  EXPECT_NE(Tree, (std::vector<std::string>{"earlier", "\ttree"}));
  EXPECT_NE(Form->Memo1.Text().find("http://doc.test/"), std::string::npos);
  const std::string Report = Form->Memo1.Text();
  // Moves the pane off 400 so that the second run has to set it again. Equal text afterwards shows
  // that the report is replaced and not appended.
  Form->ScrollBox1.SetWidth(120);
  Click(*Form->ToolButton1);
  EXPECT_EQ(Form->ScrollBox1.Width(), 400);
  EXPECT_EQ(Form->TreeView1.Lines(), Tree);
  EXPECT_EQ(Form->Memo1.Text(), Report);
}

TEST_F(AnalyzeTest, AnUnreadableBodyReportsTheErrorAndChangesNothing) {
  // The body text is read before the tree or the report is touched, so its failure leaves all the
  // earlier results in place.
  Doc.Fail(Doc.Body(), u"innerText");
  Engines[0]->Document = Doc.Dispatch();
  Form->L1->activate();
  ASSERT_EQ(Errors.Messages.size(), 1u);
  ExpectUnchanged();
}

TEST_F(AnalyzeTest, AFailureInTheReportKeepsTheNewTreeAndTheLinesWrittenButNotThePane) {
  // The tree is built first, then the report line by line with the URL ahead of the title, and the
  // pane opens last. A failing title thus stops the run after one report line.
  Doc.Fail(Doc.Document(), u"title");
  Engines[0]->Document = Doc.Dispatch();
  Form->L1->activate();
  ASSERT_EQ(Errors.Messages.size(), 1u);
  EXPECT_NE(Form->TreeView1.Lines(), (std::vector<std::string>{"earlier", "\ttree"}));
  EXPECT_EQ(Form->Memo1.Text(), "URL:http://doc.test/\n");
  EXPECT_EQ(Form->ScrollBox1.Width(), 1);
}

TEST_F(AnalyzeTest, ControlCharactersOfThePageShowAsPicturesWhereverTheWindowShowsThem) {
  // The length is given because construction from the pointer alone would stop at the embedded
  // null and leave just "a".
  const std::u16string Nul(u"a\0b", 3);
  Doc.Set(Doc.Document(), u"title", Variant(u"T" + Nul));
  Doc.Set(Doc.Body(), u"innerText", Variant(u"本" + Nul + u"\x1b文"));
  Doc.Add(Doc.Body(), u"B", {{u"className", Variant(Nul)}, {u"innerText", Variant(Nul)}});
  Engines[0]->Document = Doc.Dispatch();
  Form->A_AnalyzeExecute(nullptr);
  ASSERT_TRUE(Errors.Messages.empty()) << Errors.Messages.front();
  const std::string Report = Form->Memo1.Text();
  // 34 counts bytes: 21 for the URL line and 13 for the title line, where the picture for null
  // takes three bytes in UTF-8.
  EXPECT_EQ(Report.substr(0, 34), "URL:http://doc.test/\nTITLE:Ta␀b\n");
  EXPECT_NE(Report.find("\n本a␀b␛文\n"), std::string::npos);
  EXPECT_NE(Report.find("［Bタグ］\na␀b\n"), std::string::npos);
  EXPECT_NE(Report.find("［h6タグ］"), std::string::npos) << "every line shows";
  EXPECT_EQ(Form->TreeView1.Lines().back(), "<B>class=a␀b");

  Engines[0]->RaiseEvent(DISPID_TITLECHANGE, {Variant(Nul)});
  // The caption keeps the raw null and the picture appears in the shown text. The address line
  // further down differs: its Text already holds the pictures, also for the line feed.
  EXPECT_EQ(Page(0)->Caption(), Utf16ToUtf8(Nul));
  EXPECT_EQ(Page(0)->ShownCaption(), "a␀b");
  Engines[0]->RaiseEvent(DISPID_STATUSTEXTCHANGE, {Variant(u"s" + Nul)});
  std::vector<Gtk::Widget*> Parts = Form->StatusBar1.get_children();
  auto* Text = dynamic_cast<Gtk::Label*>(Parts.front());
  ASSERT_NE(Text, nullptr);
  EXPECT_EQ(Text->get_text(), "sa␀b");
  const DispatchPtr Top(Engines[0], static_cast<IWebBrowser2*>(Engines[0].get()));
  Engines[0]->RaiseEvent(DISPID_BEFORENAVIGATE2,
                         {Variant(Top), Variant(u"http://x.test/" + Nul + u"\n"), Variant(0),
                          Variant(), Variant(), Variant(), Variant(false)});
  EXPECT_EQ(Form->AddressLineOf(*Page(0))->Text(), "http://x.test/a␀b␊");
}

TEST_F(AnalyzeTest, ALargeReportShowsItsBeginningAtOnceAndAKeyInItShowsTheRestFirst) {
  std::u16string Body;
  // These characters take three UTF-8 bytes apiece, so a million of them account for the 3000000
  // bytes expected below.
  while (Body.size() < 1000000)
    Body += u"本文の長い行です。";
  Doc.Set(Doc.Body(), u"innerText", Variant(Body));
  Engines[0]->Document = Doc.Dispatch();
  FocusWindow(*Form);
  Form->Memo1.View().grab_focus();
  Form->A_AnalyzeExecute(nullptr);
  ASSERT_TRUE(Errors.Messages.empty()) << Errors.Messages.front();
  auto Buffer = Form->Memo1.View().get_buffer();
  EXPECT_LT(Buffer->size(), 500000) << "the window goes on before the whole report shows";
  // Ctrl+End must first bring in the rest; otherwise x would land at the end of the part shown so
  // far, in the middle of the report.
  PressKeys("ctrl+End x");
  const std::string Report = Form->Memo1.Text();
  EXPECT_GT(Report.size(), 3000000u);
  EXPECT_EQ(Report.substr(Report.size() - 2), "\nx") << "typed at the report's real end";
}

} // namespace
