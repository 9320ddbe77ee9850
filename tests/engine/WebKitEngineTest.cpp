/*
 * Drives a real WebKitEngine through its COM-style browser interface and checks what a host would
 * see: return codes, properties, page content, requests reaching a local server and the events
 * raised. Tests share one pattern: start an action, wait until the event log, the title or the
 * server shows that it happened, then compare. Loads run asynchronously, so S_OK from a navigation
 * call says nothing about the page having arrived, and a check made without a wait would race the
 * load. Handlers set on the log play the host's part, changing event parameters in place to cancel
 * a navigation or supply a new window.
 */
#include "tests/engine/EngineHarness.h"

#include "browser/DocumentModel.h"
#include "engine/HomePage.h"
#include "platform/Application.h"
#include "platform/OleError.h"
#include "platform/WideString.h"
#include "tests/support/ErrorLog.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace {

using namespace Quorvel;
using namespace QuorvelTest;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

// Starts a plain navigation with no flags, an empty frame name, and the empty variant standing for
// both the post data and the headers, the fourth and fifth arguments. It returns once the load is
// requested, so callers must wait for the outcome themselves.
HRESULT Navigate(WebKitEngine& E, const std::u16string& Address) {
  Variant Url(Address), Flags(std::int32_t{0}), Frame(u""), None;
  return E.Navigate2(Url, Flags, Frame, None, None);
}

// Reads parameter 1 of each event, which holds the address in the navigation and completion
// events. Pass only such events: at(1) throws for an event with fewer than two parameters. Order
// and duplicates are kept, so a comparison with a one-element list also proves that the event came
// once.
std::vector<std::u16string> Urls(const std::vector<TEventLog::TEvent>& Events) {
  std::vector<std::u16string> Found;
  Found.reserve(Events.size());
  for (const auto& E : Events)
    Found.push_back(E.Params.at(1).AsString());
  return Found;
}

// Uses EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
// returns a value. It is called repeatedly as a wait condition, so a failing property read is
// recorded on each poll.
bool Busy(WebKitEngine& E) {
  Variant V;
  EXPECT_EQ(E.GetPropertyByID(DISPID_BUSY, V), S_OK);
  return V.AsBoolean();
}

TEST_F(EngineTest, HomePageLoadsWithItsTitleAndItsFrame) {
  // The count is taken before the call, so that a completion already in the log cannot satisfy the
  // wait below.
  const std::size_t Before = Log.Count(DISPID_DOCUMENTCOMPLETE);
  ASSERT_EQ(Engine->GoHome(), S_OK);
  ASSERT_TRUE(WaitFor([&] { return Log.Count(DISPID_DOCUMENTCOMPLETE) > Before; }));
  WaitIdle();
  EXPECT_EQ(Title(), "Quorvel へようこそ");
  EXPECT_EQ(Eval("frames.length + ':' + frames[0].document.title"), "1:枠内ページ");
  // An image that failed to load can still be complete, but its naturalWidth is 0, so the width
  // check is what proves that the picture was decoded.
  EXPECT_EQ(Eval("[...document.images].every(i => i.alt && i.complete && i.naturalWidth > 0)"),
            "true");
  EXPECT_EQ(Eval("document.querySelectorAll('meta[name], meta[http-equiv]').length > 2"), "true");
  EXPECT_EQ(Eval("document.querySelectorAll('h1,h2,h3,b,i,a').length > 8"), "true");
}

TEST_F(EngineTest, HistoryEndsFailAndBackForwardMove) {
  // HRESULT failures are negative, so "less than zero" accepts whichever error code the engine
  // picks for an end of the history.
  EXPECT_LT(Engine->GoBack(), 0);
  EXPECT_LT(Engine->GoForward(), 0);
  Load("/a.html");
  EXPECT_LT(Engine->GoBack(), 0);
  Load("/b.html");
  ASSERT_EQ(Engine->GoBack(), S_OK);
  ASSERT_TRUE(WaitFor([&] { return Title() == "A"; }));
  WaitIdle();
  EXPECT_LT(Engine->GoBack(), 0);
  ASSERT_EQ(Engine->GoForward(), S_OK);
  ASSERT_TRUE(WaitFor([&] { return Title() == "B"; }));
  WaitIdle();
  EXPECT_LT(Engine->GoForward(), 0);

  // The list is compared whole, so it also proves that nothing is announced without a change.
  // Loading B enables back; going back disables back and enables forward; going forward enables
  // back and disables forward. That makes five entries: the first load and the failed calls at the
  // ends of the history add none.
  std::vector<std::pair<std::int32_t, bool>> States;
  for (const auto& E : Log.Of(DISPID_COMMANDSTATECHANGE))
    States.emplace_back(E.Params.at(0).AsInteger(), E.Params.at(1).AsBoolean());
  using State = std::pair<std::int32_t, bool>;
  EXPECT_EQ(States, (std::vector<State>{{CSC_NAVIGATEBACK, true},
                                        {CSC_NAVIGATEBACK, false},
                                        {CSC_NAVIGATEFORWARD, true},
                                        {CSC_NAVIGATEBACK, true},
                                        {CSC_NAVIGATEFORWARD, false}}));
}

TEST_F(EngineTest, TypedAddressesAreCompletedAndBlankDoesNothing) {
  // The address has no scheme, and what stands before its first colon is a host, not a scheme. The
  // engine must still arrive at the server's full URL.
  const std::string HostPort = "127.0.0.1:" + std::to_string(Server->Port()) + "/a.html";
  LoadAddress(HostPort);
  EXPECT_EQ(UriOf(Engine->View()), Server->Url("/a.html"));

  LoadAddress((FixturesDir() / "engine" / "b.html").string());
  EXPECT_THAT(UriOf(Engine->View()), testing::StartsWith("file:///"));
  EXPECT_EQ(Title(), "B");

  // A blank address succeeds without doing anything: no event is added to the log, the engine does
  // not turn busy and the current page stays.
  const std::size_t Events = Log.Events.size();
  EXPECT_EQ(Navigate(*Engine, u"   "), S_OK);
  EXPECT_FALSE(Busy(*Engine));
  EXPECT_EQ(Log.Events.size(), Events);
  EXPECT_EQ(Title(), "B");

  // Post data that is not empty is refused with E_NOTIMPL by the call itself, rather than being
  // dropped and the page fetched without it.
  Variant Url(u"a.html"), Flags(std::int32_t{0}), Frame(u""), Post(u"x=1"), None;
  EXPECT_EQ(Engine->Navigate2(Url, Flags, Frame, Post, None), E_NOTIMPL);
}

TEST_F(EngineTest, NavigateSendsTheGivenHeaders) {
  Variant Url(Utf8ToUtf16(Server->Url("/a.html"))), Flags(std::int32_t{0}), Frame(u""), None;
  // Several headers travel in one string, each ended by CR LF. Both are looked for in the same
  // request head, so splitting that loses the second one would show.
  Variant Headers(u"X-Quorvel: one\r\nX-Other: two\r\n");
  ASSERT_EQ(Engine->Navigate2(Url, Flags, Frame, None, Headers), S_OK);
  ASSERT_TRUE(WaitFor([&] { return Log.Count(DISPID_DOCUMENTCOMPLETE) > 0; }));
  const auto Heads = Server->RequestHeads();
  ASSERT_FALSE(Heads.empty());
  EXPECT_THAT(Heads.front(), HasSubstr("X-Quorvel: one"));
  EXPECT_THAT(Heads.front(), HasSubstr("X-Other: two"));
}

TEST_F(EngineTest, RefreshCompletelyBypassesTheCache) {
  Load("/a.html");
  // Refreshes at the given level and returns the head of the first request it caused. Both counts
  // are taken before the call: with one request so far, Before is 1 and Heads[1] is the reload's
  // own. If no request went out the result is an empty string, which then fails the check for the
  // GET line.
  const auto Reload = [&](std::int32_t Level) {
    const std::size_t Before = Server->RequestHeads().size();
    const std::size_t Done = Log.Count(DISPID_DOCUMENTCOMPLETE);
    Variant L(Level);
    EXPECT_EQ(Engine->Refresh2(L), S_OK);
    EXPECT_TRUE(WaitFor([&] { return Log.Count(DISPID_DOCUMENTCOMPLETE) > Done; }));
    WaitIdle();
    const auto Heads = Server->RequestHeads();
    return Heads.size() > Before ? Heads[Before] : std::string();
  };
  const std::string Plain = Reload(REFRESH_NORMAL);
  EXPECT_THAT(Plain, HasSubstr("GET /a.html"));
  EXPECT_THAT(Plain, Not(HasSubstr("no-cache")));
  const std::string Complete = Reload(REFRESH_COMPLETELY);
  EXPECT_THAT(Complete, HasSubstr("GET /a.html"));
  EXPECT_THAT(Complete, HasSubstr("Cache-Control: no-cache"));
  EXPECT_THAT(Complete, HasSubstr("Pragma: no-cache"));
}

TEST_F(EngineTest, StopEndsASlowLoad) {
  Load("/a.html");
  Server->Route("/slow.html", "<title>Slow</title>", "text/html", {}, 3000);
  ASSERT_EQ(Navigate(*Engine, Utf8ToUtf16(Server->Url("/slow.html"))), S_OK);
  // Stop is called only after the server has seen the request, so that it interrupts a load truly
  // under way. Requests() cannot be empty here, since /a.html was fetched first.
  ASSERT_TRUE(WaitFor([&] { return Server->Requests().back() == "/slow.html"; }));
  EXPECT_TRUE(Busy(*Engine));
  EXPECT_EQ(Engine->Stop(), S_OK);
  ASSERT_TRUE(WaitFor([&] { return !Busy(*Engine); }, 2.5));
  EXPECT_EQ(Title(), "A");
  // A stopped load still closes its download, so a host that shows activity between begin and
  // complete is not left waiting. No document completion follows, and the old page keeps its
  // title.
  EXPECT_EQ(Log.Events.back().DispID, DISPID_DOWNLOADCOMPLETE);
}

TEST_F(EngineTest, LoadRaisesItsEventsInOrder) {
  Load("/a.html");
  // Progress, command state, status text and title events are left out because their number or
  // place is not part of the order checked here. What remains must match exactly, so a repeated or
  // extra event fails too.
  std::vector<DISPID> Order;
  for (const auto& E : Log.Events)
    if (E.DispID != DISPID_PROGRESSCHANGE && E.DispID != DISPID_COMMANDSTATECHANGE &&
        E.DispID != DISPID_STATUSTEXTCHANGE && E.DispID != DISPID_TITLECHANGE)
      Order.push_back(E.DispID);
  EXPECT_EQ(Order, (std::vector<DISPID>{DISPID_BEFORENAVIGATE2, DISPID_DOWNLOADBEGIN,
                                        DISPID_NAVIGATECOMPLETE2, DISPID_DOWNLOADCOMPLETE,
                                        DISPID_DOCUMENTCOMPLETE}));
  const std::u16string Url = Utf8ToUtf16(Server->Url("/a.html"));
  const auto Titles = Log.Of(DISPID_TITLECHANGE);
  ASSERT_EQ(Titles.size(), 1u) << "no title stands in until the page has one";
  EXPECT_EQ(Titles[0].Params.at(0).AsString(), u"A");
  EXPECT_EQ(Log.Of(DISPID_NAVIGATECOMPLETE2).at(0).Params.at(1).AsString(), Url);
  const auto Complete = Log.Of(DISPID_DOCUMENTCOMPLETE).at(0);
  EXPECT_EQ(Complete.Params.at(1).AsString(), Url);
  // The event carries the engine as a dispatch interface, whose address may differ from that of
  // the whole object. The dynamic_cast gets back to the engine, so that identity can be compared.
  EXPECT_EQ(dynamic_cast<WebKitEngine*>(Complete.Params.at(0).AsDispatch().get()), Engine.get());

  const auto Progress = Log.Of(DISPID_PROGRESSCHANGE);
  ASSERT_GE(Progress.size(), 2u);
  // All entries but the last must report a positive amount out of 100; the last is 0 of 0, which
  // tells the host that progress is over. Writing I + 1 < size() keeps the unsigned arithmetic
  // from wrapping.
  for (std::size_t I = 0; I + 1 < Progress.size(); ++I) {
    EXPECT_EQ(Progress[I].Params.at(1).AsInteger(), 100);
    EXPECT_GT(Progress[I].Params.at(0).AsInteger(), 0);
  }
  EXPECT_EQ(Progress.back().Params.at(0).AsInteger(), 0);
  EXPECT_EQ(Progress.back().Params.at(1).AsInteger(), 0);
}

TEST_F(EngineTest, StatusTextFollowsTheHoveredLink) {
  Load("/targets.html");
  int X = 0, Y = 0;
  // The pointer is moved in screen coordinates, so the origin of the view's window is added to
  // each position inside the page.
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(Engine->View())), &X, &Y);
  const auto MoveTo = [&](int Left, int Top) {
    Xdo("mousemove " + std::to_string(X + Left) + " " + std::to_string(Y + Top));
  };
  // Starting away from the link makes the next move a real entry onto it, wherever the pointer was
  // before. Returning to the same spot later must clear the text.
  MoveTo(400, 400);
  MoveTo(60, 25);
  ASSERT_TRUE(WaitFor([&] { return Log.Count(DISPID_STATUSTEXTCHANGE) >= 1; }));
  const std::u16string Link = Utf8ToUtf16(Server->Url("/b.html"));
  EXPECT_EQ(Log.Of(DISPID_STATUSTEXTCHANGE).back().Params.at(0).AsString(), Link);
  Variant Text;
  EXPECT_EQ(Engine->GetPropertyByID(DISPID_STATUSTEXT, Text), S_OK);
  EXPECT_EQ(Text.AsString(), Link);
  MoveTo(400, 400);
  ASSERT_TRUE(WaitFor([&] { return Log.Count(DISPID_STATUSTEXTCHANGE) >= 2; }));
  EXPECT_EQ(Log.Of(DISPID_STATUSTEXTCHANGE).back().Params.at(0).AsString(), u"");
}

TEST_F(EngineTest, BeforeNavigateComesForEveryFrameAndCancelStopsOne) {
  // Parameter 1 is the address and parameter 6 the cancel flag. The span refers to the engine's
  // own variants, so the value written here is the host's answer once the handler returns.
  Log.OnEvent = [](DISPID DispID, std::span<Variant> Params) {
    if (DispID == DISPID_BEFORENAVIGATE2 && Params[1].AsString().ends_with(u"/f2.html"))
      Params[6] = true;
  };
  Load("/frames.html");
  const auto Events = Log.Of(DISPID_BEFORENAVIGATE2);
  EXPECT_THAT(Urls(Events), Contains(Utf8ToUtf16(Server->Url("/frames.html"))));
  EXPECT_THAT(Urls(Events), Contains(Utf8ToUtf16(Server->Url("/f1.html"))));
  EXPECT_THAT(Urls(Events), Contains(Utf8ToUtf16(Server->Url("/f2.html"))));
  for (const auto& E : Events) {
    const bool Top = E.Params.at(1).AsString() == Utf8ToUtf16(Server->Url("/frames.html"));
    EXPECT_EQ(dynamic_cast<WebKitEngine*>(E.Params.at(0).AsDispatch().get()),
              Top ? Engine.get() : nullptr)
        << "the top page's object, none for a frame: " << Utf16ToUtf8(E.Params.at(1).AsString());
  }
  EXPECT_THAT(Server->Requests(), Contains("/f1.html"));
  EXPECT_THAT(Server->Requests(), Not(Contains("/f2.html")));
  // Cancelling one frame leaves it at about:blank, while its sibling and the page around them load
  // normally.
  EXPECT_EQ(Eval("frames[0].document.title + '|' + frames[1].location.href"), "F1|about:blank");

  // Now everything is cancelled, the top page included. Navigate2 still returns S_OK, because a
  // host's cancellation is not an error of the call; the old page stays and no request is sent.
  Log.OnEvent = [](DISPID DispID, std::span<Variant> Params) {
    if (DispID == DISPID_BEFORENAVIGATE2)
      Params[6] = true;
  };
  EXPECT_EQ(Navigate(*Engine, Utf8ToUtf16(Server->Url("/b.html"))), S_OK);
  WaitIdle();
  EXPECT_EQ(Title(), "Frames");
  EXPECT_THAT(Server->Requests(), Not(Contains("/b.html")));
}

// A second engine in its own window, as the host's new tab. The log comes first, so that it
// outlives the engine that holds it as its sink.
struct TNewTab {
  TEventLog Log;
  std::shared_ptr<WebKitEngine> Engine = WebKitEngine::Create();
  Gtk::Window Window;
  TNewTab() {
    Engine->Advise(&Log);
    Window.add(Engine->Window());
    Window.show_all();
  }
};

TEST_F(EngineTest, WindowOpenLoadsIntoTheHostsNewEngine) {
  Load("/a.html");
  std::unique_ptr<TNewTab> Tab;
  // Parameter 0 arrives empty and is where the host puts the engine for the new window; parameter
  // 1 is the cancel flag. The handler runs while the page's window.open is waiting, so the tab
  // must be ready when it returns.
  Log.OnEvent = [&](DISPID DispID, std::span<Variant> Params) {
    if (DispID != DISPID_NEWWINDOW2)
      return;
    EXPECT_TRUE(Params[0].IsEmpty());
    EXPECT_FALSE(Params[1].AsBoolean());
    Tab = std::make_unique<TNewTab>();
    // The pointer shares ownership with the tab's engine and reaches the dispatch interface
    // through IWebBrowser2, the same route that AnswersItsInterfaces expects for IID_IDispatch.
    Params[0] = DispatchPtr(Tab->Engine, static_cast<IWebBrowser2*>(Tab->Engine.get()));
  };
  EXPECT_EQ(Eval("String(window.open('child.html', 'kid', 'toolbar=no,menubar=no,status=no,"
                 "width=300,height=200') !== null)"),
            "true");
  ASSERT_TRUE(Tab);
  ASSERT_TRUE(WaitFor([&] { return Tab->Log.Count(DISPID_DOCUMENTCOMPLETE) > 0; }));
  EXPECT_EQ(Urls(Tab->Log.Of(DISPID_DOCUMENTCOMPLETE)),
            std::vector<std::u16string>{Utf8ToUtf16(Server->Url("/child.html"))});
  // The title may come after the load has finished.
  EXPECT_TRUE(WaitFor([&] { return TitleOf(Tab->Engine->View()) == "Child"; }, 5))
      << TitleOf(Tab->Engine->View());
  EXPECT_EQ(QuorvelTest::Eval(Tab->Engine->View(), "window.opener.document.title"), "A");
  // Exactly one child, equal to View(), shows that the view for the opened page replaced the
  // earlier one instead of being added beside it. The list is newly allocated and is freed here,
  // but the widgets in it belong to the container.
  GList* Children = gtk_container_get_children(GTK_CONTAINER(Tab->Engine->Window().gobj()));
  EXPECT_EQ(g_list_length(Children), 1u);
  EXPECT_EQ(Children != nullptr ? Children->data : nullptr, Tab->Engine->View());
  g_list_free(Children);
  ASSERT_EQ(Tab->Log.Count(DISPID_ONTOOLBAR), 1u);
  EXPECT_FALSE(Tab->Log.Of(DISPID_ONTOOLBAR)[0].Params[0].AsBoolean());
  EXPECT_FALSE(Tab->Log.Of(DISPID_ONMENUBAR)[0].Params[0].AsBoolean());
  EXPECT_FALSE(Tab->Log.Of(DISPID_ONSTATUSBAR)[0].Params[0].AsBoolean());
  EXPECT_TRUE(Tab->Log.Of(DISPID_ONVISIBLE)[0].Params[0].AsBoolean());
  Variant ToolBar;
  EXPECT_EQ(Tab->Engine->GetPropertyByID(DISPID_TOOLBAR, ToolBar), S_OK);
  EXPECT_EQ(ToolBar.AsInteger(), 0);
}

// A host may hand out a tab that is still loading its own page: the swap drops that load.
TEST_F(EngineTest, WindowOpenTakesOverANewTabThatIsStillLoading) {
  Server->Route("/slow.html", "<title>Slow</title>", "text/html", {}, 1500);
  Load("/a.html");
  std::unique_ptr<TNewTab> Tab;
  Log.OnEvent = [&](DISPID DispID, std::span<Variant> Params) {
    if (DispID != DISPID_NEWWINDOW2)
      return;
    Tab = std::make_unique<TNewTab>();
    ASSERT_EQ(Navigate(*Tab->Engine, Utf8ToUtf16(Server->Url("/slow.html"))), S_OK);
    // The answer is given only once the tab is busy, so that the takeover really meets a running
    // load. A failed ASSERT here leaves just the handler, and parameter 0 then stays empty.
    ASSERT_TRUE(WaitFor([&] { return Busy(*Tab->Engine); }, 5));
    Params[0] = DispatchPtr(Tab->Engine, static_cast<IWebBrowser2*>(Tab->Engine.get()));
  };
  EXPECT_EQ(Eval("String(window.open('child.html', 'kid') !== null)"), "true");
  ASSERT_TRUE(Tab);
  ASSERT_TRUE(WaitFor([&] { return TitleOf(Tab->Engine->View()) == "Child"; }));
  ASSERT_TRUE(WaitFor([&] { return !Busy(*Tab->Engine); }));
  // Comparing whole lists shows that the dropped page raised neither event: the child's address is
  // the only one in each.
  EXPECT_EQ(Urls(Tab->Log.Of(DISPID_DOCUMENTCOMPLETE)),
            std::vector<std::u16string>{Utf8ToUtf16(Server->Url("/child.html"))});
  EXPECT_EQ(Urls(Tab->Log.Of(DISPID_NAVIGATECOMPLETE2)),
            std::vector<std::u16string>{Utf8ToUtf16(Server->Url("/child.html"))});
  EXPECT_EQ(QuorvelTest::Eval(Tab->Engine->View(), "window.opener.document.title"), "A");
}

TEST_F(EngineTest, NewWindowCancelledOrUnansweredGivesNull) {
  Load("/a.html");
  // Two ways to get no window: the host sets the cancel flag, or no handler supplies an engine.
  // The script sees null for both, and the event is raised each time, hence the count of two.
  Log.OnEvent = [&](DISPID DispID, std::span<Variant> Params) {
    if (DispID == DISPID_NEWWINDOW2)
      Params[1] = true;
  };
  EXPECT_EQ(Eval("String(window.open('child.html'))"), "null");
  Log.OnEvent = nullptr;
  EXPECT_EQ(Eval("String(window.open('child.html'))"), "null");
  EXPECT_EQ(Log.Count(DISPID_NEWWINDOW2), 2u);
}

TEST_F(EngineTest, PopUpWithoutAGestureStaysBlocked) {
  Load("/popup.html");
  // The count of zero is checked only after the page has changed its title, as an earlier check
  // would pass before the page had done anything.
  ASSERT_TRUE(WaitFor([&] { return Title() == "fired"; }));
  EXPECT_EQ(Log.Count(DISPID_NEWWINDOW2), 0u);
}

// Receives the application's messages, as the main window's handler does.
struct TMessageLog {
  std::vector<TMsg> Messages;
  // Only close requests are kept, so that unrelated messages cannot take the first place in the
  // list, which the test inspects.
  void OnMessage(TMsg& Msg, bool&) {
    if (Msg.message == WM_CLOSE)
      Messages.push_back(Msg);
  }
};

TEST_F(EngineTest, WindowCloseRaisesOnQuitAndPostsCloseToTheControl) {
  TMessageLog Messages;
  Application().OnMessage = TApplication::TMessageEvent::Of<&TMessageLog::OnMessage>(&Messages);
  Load("/a.html");
  Eval("window.close(); 1");
  // The result is stored and the handler removed before the assertion. A failed ASSERT returns at
  // once, and the application would otherwise keep a handler pointing at the destroyed local log.
  const bool Closed = WaitFor([&] { return !Messages.Messages.empty(); });
  Application().OnMessage = {};
  ASSERT_TRUE(Closed);
  EXPECT_EQ(Messages.Messages[0].hwnd, &Engine->Window());
  EXPECT_EQ(Log.Count(DISPID_ONQUIT), 1u);
}

TEST_F(EngineTest, SurvivesTheDeathOfItsWebProcess) {
  Load("/a.html");
  webkit_web_view_terminate_web_process(Engine->View());
  // The engine shows an error page in place of the lost one. Its text names the address that was
  // lost.
  ASSERT_TRUE(WaitFor([&] { return Title() == "ページを表示できません"; }));
  ASSERT_TRUE(WaitFor([&] { return !Busy(*Engine); }));
  EXPECT_THAT(Eval("document.body.innerText"), HasSubstr(Server->Url("/a.html")));

  // Refreshing must fetch the page that was lost, not show the error page again. The second
  // termination below checks the other way out, a new navigation.
  Variant Level(REFRESH_NORMAL);
  ASSERT_EQ(Engine->Refresh2(Level), S_OK);
  ASSERT_TRUE(WaitFor([&] { return Title() == "A"; }));
  WaitIdle();

  webkit_web_view_terminate_web_process(Engine->View());
  ASSERT_TRUE(WaitFor([&] { return Title() == "ページを表示できません"; }));
  Load("/b.html");
  EXPECT_EQ(Title(), "B");
}

TEST_F(EngineTest, PropertiesAnswerByDispatchId) {
  Variant V;
  EXPECT_EQ(Engine->GetPropertyByID(DISPID_BUSY, V), S_OK);
  EXPECT_EQ(V.VarType(), VT_BOOL);
  EXPECT_FALSE(V.AsBoolean());
  EXPECT_EQ(Engine->GetPropertyByID(DISPID_NAME, V), S_OK);
  EXPECT_EQ(V.VarType(), VT_BSTR);
  EXPECT_EQ(Engine->GetPropertyByID(9999, V), DISP_E_MEMBERNOTFOUND);
  // Writing a read-only property gives the same error as an unknown identifier.
  EXPECT_EQ(Engine->SetPropertyByID(DISPID_BUSY, Variant(true)), DISP_E_MEMBERNOTFOUND);

  // Each property is set to the opposite of its current value and read back, so the test does not
  // depend on the defaults and a setter that ignores its value is caught.
  for (const DISPID Id :
       {DISPID_VISIBLE, DISPID_STATUSBAR, DISPID_MENUBAR, DISPID_FULLSCREEN, DISPID_OFFLINE,
        DISPID_SILENT, DISPID_REGISTERASBROWSER, DISPID_REGISTERASDROPTARGET, DISPID_THEATERMODE,
        DISPID_ADDRESSBAR, DISPID_RESIZABLE}) {
    ASSERT_EQ(Engine->GetPropertyByID(Id, V), S_OK) << Id;
    const bool Was = V.AsBoolean();
    EXPECT_EQ(Engine->SetPropertyByID(Id, Variant(!Was)), S_OK) << Id;
    EXPECT_EQ(Engine->GetPropertyByID(Id, V), S_OK) << Id;
    EXPECT_EQ(V.AsBoolean(), !Was) << Id;
  }
  // The toolbar is kept out of the loop above because it is held as an integer, not a Boolean, and
  // must be read back as VT_I4.
  EXPECT_EQ(Engine->SetPropertyByID(DISPID_TOOLBAR, Variant(std::int32_t{0})), S_OK);
  EXPECT_EQ(Engine->GetPropertyByID(DISPID_TOOLBAR, V), S_OK);
  EXPECT_EQ(V.VarType(), VT_I4);
  EXPECT_EQ(Engine->SetPropertyByID(DISPID_STATUSTEXT, Variant(u"x")), S_OK);
  EXPECT_EQ(Engine->GetPropertyByID(DISPID_STATUSTEXT, V), S_OK);
  EXPECT_EQ(V.AsString(), u"x");
  EXPECT_EQ(Engine->SetPropertyByID(DISPID_SILENT, Variant(u"not a Boolean")), DISP_E_TYPEMISMATCH);
}

TEST_F(EngineTest, OfflineBlocksWebPages) {
  Load("/a.html");
  ASSERT_EQ(Engine->SetPropertyByID(DISPID_OFFLINE, Variant(true)), S_OK);
  // Being offline is not reported through the return code. The unchanged title and the absence of
  // a request are what prove that the page was blocked.
  EXPECT_EQ(Navigate(*Engine, Utf8ToUtf16(Server->Url("/b.html"))), S_OK);
  WaitIdle();
  EXPECT_EQ(Title(), "A");
  EXPECT_THAT(Server->Requests(), Not(Contains("/b.html")));
}

TEST_F(EngineTest, AnswersItsInterfaces) {
  void* Obj = nullptr;
  ASSERT_EQ(Engine->QueryInterface(IID_IWebBrowser2, &Obj), S_OK);
  // With several interface bases, each may lie at its own address within the object. The engine is
  // therefore cast to the exact interface before it is compared with the untyped pointer.
  EXPECT_EQ(Obj, static_cast<IWebBrowser2*>(Engine.get()));
  ASSERT_EQ(Engine->QueryInterface(IID_IOleInPlaceActiveObject, &Obj), S_OK);
  EXPECT_EQ(Obj, static_cast<IOleInPlaceActiveObject*>(Engine.get()));
  ASSERT_EQ(Engine->QueryInterface(IID_IDispatch, &Obj), S_OK);
  EXPECT_EQ(Obj, static_cast<IDispatch*>(static_cast<IWebBrowser2*>(Engine.get())));
  ASSERT_EQ(Engine->QueryInterface(IID_IUnknown, &Obj), S_OK);
  // Obj still holds the pointer from the query before, so the null check proves that a failed
  // query clears its output.
  EXPECT_EQ(Engine->QueryInterface(IID_IHTMLDocument2, &Obj), E_NOINTERFACE);
  EXPECT_EQ(Obj, nullptr);
}

TEST_F(EngineTest, DocumentIsNoneUntilAPageIsLoaded) {
  DispatchPtr Document;
  // Having no document is a success with a null result, not an error. By name the same state reads
  // as an empty variant, whereas an unknown name throws.
  EXPECT_EQ(Engine->get_Document(Document), S_OK);
  EXPECT_EQ(Document, nullptr);
  EXPECT_TRUE(Engine->GetProperty(u"document").IsEmpty());
  EXPECT_THROW(Engine->GetProperty(u"nosuchmember"), EOleError);

  Load("/a.html");
  ASSERT_EQ(Engine->get_Document(Document), S_OK);
  // Html is a plain pointer into the object held by Document, so it is valid only while Document
  // keeps that object.
  auto* Html = dynamic_cast<IHTMLDocument2*>(Document.get());
  ASSERT_NE(Html, nullptr);
  std::u16string Href, DocTitle;
  EXPECT_EQ(Html->get_location_href(Href), S_OK);
  EXPECT_EQ(Html->get_title(DocTitle), S_OK);
  EXPECT_EQ(Href, Utf8ToUtf16(Server->Url("/a.html")));
  EXPECT_EQ(DocTitle, u"A");

  // The name is given in capitals here and in small letters above: member lookup ignores case.
  const DispatchPtr Snapshot = Engine->GetProperty(u"DOCUMENT").AsDispatch();
  ASSERT_NE(Snapshot, nullptr);
  EXPECT_EQ(ReadText(Snapshot, u"title"), u"A");
}

TEST_F(EngineTest, AHandlerErrorGoesToTheErrorReportAndTheLoadGoesOn) {
  // The report is declared before the load, so that it exists when the handlers throw. At least
  // two entries are expected, one from the navigation event and one from the title event; the page
  // must load in spite of both.
  TErrorLog Report;
  Log.OnEvent = [](DISPID DispID, std::span<Variant>) {
    if (DispID == DISPID_BEFORENAVIGATE2 || DispID == DISPID_TITLECHANGE)
      throw EOleError(E_FAIL, "handler failed");
  };
  Load("/a.html");
  EXPECT_EQ(Title(), "A");
  ASSERT_GE(Report.Messages.size(), 2u);
  EXPECT_EQ(Report.Messages[0], "handler failed");
}

TEST_F(EngineTest, LosingItsWindowLeavesTheEngineInert) {
  Load("/a.html");
  // Destroying the host window takes the view with it while the test still holds the engine. From
  // then on calls must fail with E_UNEXPECTED instead of reaching for the missing view, and the
  // document reads as empty.
  Window.reset();
  EXPECT_EQ(Engine->View(), nullptr);
  Variant Busy, Level;
  EXPECT_EQ(Engine->GetPropertyByID(DISPID_BUSY, Busy), E_UNEXPECTED);
  EXPECT_EQ(Engine->GoHome(), E_UNEXPECTED);
  EXPECT_EQ(Engine->Refresh2(Level), E_UNEXPECTED);
  EXPECT_TRUE(Engine->GetProperty(u"document").IsEmpty());
}

TEST(WebKitEngineLifeTest, AnEngineGoneTakesItsWindowOutOfTheHost) {
  QUORVEL_REQUIRE_DISPLAY();
  Gtk::Window Host;
  auto Engine = WebKitEngine::Create();
  Host.add(Engine->Window());
  Host.show_all();
  Engine->GoHome();
  // Releases the engine right after GoHome, without waiting for the load. The host window lives
  // on, so it must not be left with the engine's widget as its child.
  Engine.reset();
  EXPECT_EQ(Host.get_child(), nullptr);
}

TEST(WebContextTest, SandboxesTheWebProcessAndKeepsTheHomePageLocal) {
  QUORVEL_REQUIRE_DISPLAY();
  const auto Engine = WebKitEngine::Create();
  WebKitWebContext* Context = webkit_web_view_get_context(Engine->View());
  EXPECT_TRUE(webkit_web_context_get_sandbox_enabled(Context));
  // WebKit keeps pages of non-local schemes from linking to or reading addresses of a local one,
  // so web sites cannot reach the built-in pages.
  EXPECT_TRUE(webkit_security_manager_uri_scheme_is_local(
      webkit_web_context_get_security_manager(Context), BuiltInScheme));
}

TEST(WebKitEngineFactoryTest, MakesEnginesThatAnswerTheBrowserInterface) {
  QUORVEL_REQUIRE_DISPLAY();
  // The first pair of parentheses obtains the factory, the second calls it to make an engine.
  const auto Engine = WebKitEngineFactory()();
  ASSERT_NE(Engine, nullptr);
  void* Obj = nullptr;
  EXPECT_EQ(Engine->QueryInterface(IID_IWebBrowser2, &Obj), S_OK);
  // The untyped pointer must first be cast to IWebBrowser2, the type it was stored as. Casting it
  // straight to WebKitEngine could give a wrong address, while the dynamic_cast adjusts it
  // properly.
  EXPECT_NE(dynamic_cast<WebKitEngine*>(static_cast<IWebBrowser2*>(Obj)), nullptr);
}

} // namespace
