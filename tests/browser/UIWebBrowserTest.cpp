/*
 * Exercises TUIWebBrowser against a fake engine that records calls, fails on demand and raises
 * events. Operations are checked by the names and arguments the engine recorded, and FailOn makes
 * a named engine call return a status that can be followed out to the caller. Events run the other
 * way: RaiseEvent gives a dispatch ID and a parameter list to the control, which turns them into
 * typed handler calls and writes changed in-out values back into the list. Control, Engine and
 * Window come from the fixture.
 */
#include "browser/UIWebBrowser.h"
#include "platform/OleError.h"
#include "tests/support/BrowserFixture.h"
#include "tests/support/Display.h"
#include "tests/support/ErrorLog.h"
#include "tests/support/FakeEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include <functional>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

using BrowserControl = TBrowserFixture;

// FromWidget leads from the engine's window to the control around it. It gives null for a widget
// that no control contains, such as the toplevel, and accepts null itself.
TEST_F(BrowserControl, HostsTheEngineWindowAndConnectsSiteAndSink) {
  EXPECT_EQ(Control->get_child(), &Engine->Window());
  EXPECT_NE(Engine->Site, nullptr);
  EXPECT_NE(Engine->Sink, nullptr);
  EXPECT_EQ(TUIWebBrowser::FromWidget(&Engine->Window()), Control.get());
  EXPECT_EQ(TUIWebBrowser::FromWidget(&Window), nullptr);
  EXPECT_EQ(TUIWebBrowser::FromWidget(nullptr), nullptr);
}

// ControlInterface is called twice so that a reference taken once too often, or not given back,
// would leave RefCount above 0.
TEST_F(BrowserControl, DestructionDetachesFromTheEngineAndReleasesItsReferences) {
  Control->ControlInterface();
  Control->ControlInterface();
  Engine->Calls.clear();
  Control.reset();
  EXPECT_EQ(Engine->Sink, nullptr);
  EXPECT_EQ(Engine->Site, nullptr);
  EXPECT_EQ(Engine->RefCount, 0u);
  EXPECT_EQ(Engine->Window().get_parent(), nullptr);
  EXPECT_EQ(Engine.use_count(), 1) << "the control no longer holds the engine";
}

// GTK destroys a container's children along with it. The engine's window therefore has to be taken
// out of the control in time, or the engine would be left with a dead widget.
TEST_F(BrowserControl, AManagedControlDestroyedWithItsWindowLeavesTheEngineWindowIntact) {
  auto Other = std::make_shared<TFakeEngine>();
  {
    Gtk::Window Owner;
    Owner.add(*Gtk::make_managed<TUIWebBrowser>(FactoryOf(Other)));
    Owner.show_all();
  }
  EXPECT_EQ(Other->Sink, nullptr);
  EXPECT_EQ(Other->Site, nullptr);
  // Fatal on failure, because the checks below hand this pointer on to GTK.
  ASSERT_NE(Other->Window().gobj(), nullptr);
  EXPECT_EQ(Other->Window().get_parent(), nullptr);
  EXPECT_FALSE(gtk_widget_in_destruction(Other->Window().gobj()));
}

// There are two ways to get no engine: a factory without a function in it, and one that returns a
// null pointer. The constructor must report both as EOleError.
TEST_F(BrowserControl, AnEmptyFactoryIsAnError) {
  EXPECT_THROW(TUIWebBrowser(TEngineFactory{}), EOleError);
  EXPECT_THROW(TUIWebBrowser([] { return std::shared_ptr<IWebBrowserEngine>(); }), EOleError);
}

TEST_F(BrowserControl, OptionDefaults) {
  EXPECT_FALSE(Control->IeNoContext);
  EXPECT_FALSE(Control->IeNO3DBORDER);
  EXPECT_FALSE(Control->IeSCROLL_hidden);
  EXPECT_FALSE(Control->IeDontSCRIPT);
  EXPECT_TRUE(Control->IeEnableAccelerator);
  EXPECT_FALSE(Control->IeNoBehavior);
  EXPECT_TRUE(Control->IeAutoComplete);
  // Comparing the whole set catches an extra flag as well as a missing one.
  EXPECT_EQ(Control->DownLoadControl, (TDownLoadControl_{CS_Images, CS_Videos, CS_BGSounds}));
  EXPECT_EQ(Control->PopupMenu, nullptr);
}

// Equal pointers alone would not prove that the interface is kept, since the engine would give the
// same object again; the single recorded query does.
TEST_F(BrowserControl, ControlInterfaceFetchedOnceAndKept) {
  const auto First = Control->ControlInterface();
  const auto Second = Control->ControlInterface();
  EXPECT_EQ(First.get(), static_cast<IWebBrowser2*>(Engine.get()));
  EXPECT_EQ(First, Second);
  EXPECT_EQ(Engine->CountOf("QueryInterface(IWebBrowser2)"), 1u);
}

// A failed query must leave nothing behind that passes for a result. The second call asks again,
// which makes 2 queries in all.
TEST_F(BrowserControl, FailedQueryRaisesItsStatusAndIsTriedAgain) {
  Engine->FailOn("QueryInterface(IWebBrowser2)", E_NOINTERFACE);
  try {
    Control->ControlInterface();
    // Reached only when nothing was thrown; it ends the test there.
    FAIL();
  } catch (const EOleError& E) {
    EXPECT_EQ(E.ErrorCode(), E_NOINTERFACE);
  }
  Engine->Failures.clear();
  EXPECT_NE(Control->ControlInterface(), nullptr);
  EXPECT_EQ(Engine->CountOf("QueryInterface(IWebBrowser2)"), 2u);
}

// The control's call has three arguments, but the engine gets five variants: address, flags as
// VT_I4, frame name, and two empty ones. Types are checked beside values because an empty string
// and an empty variant are different things to the engine.
TEST_F(BrowserControl, NavigatePassesFiveVariants) {
  Control->Navigate(u"http://example.com/", 0, "");
  Control->Navigate(u"", 4, "右枠");
  const auto Calls = Engine->CallsOf("Navigate2");
  ASSERT_EQ(Calls.size(), 2u);
  const auto& A = Calls[0].Args;
  // Fatal on failure, as the lines below index all five.
  ASSERT_EQ(A.size(), 5u);
  EXPECT_EQ(A[0].VarType(), VT_BSTR);
  EXPECT_EQ(A[0].AsString(), u"http://example.com/");
  EXPECT_EQ(A[1].VarType(), VT_I4);
  EXPECT_EQ(A[1].AsInteger(), 0);
  EXPECT_EQ(A[2].VarType(), VT_BSTR) << "an empty string, not an empty variant";
  EXPECT_EQ(A[2].AsString(), u"");
  EXPECT_EQ(A[3].VarType(), VT_EMPTY);
  EXPECT_EQ(A[4].VarType(), VT_EMPTY);
  const auto& B = Calls[1].Args;
  EXPECT_EQ(B[0].VarType(), VT_BSTR) << "an empty address goes through untouched";
  EXPECT_EQ(B[0].AsString(), u"");
  EXPECT_EQ(B[1].AsInteger(), 4);
  EXPECT_EQ(B[2].AsString(), u"右枠");
}

// The expected numbers are written out, so a wrong constant would show: REFRESH_COMPLETELY is 3,
// OLECMDID_PRINT is 6 and OLECMDEXECOPT_PROMPTUSER is 1.
TEST_F(BrowserControl, OperationsPassTheirArgumentsThrough) {
  Variant Level(REFRESH_COMPLETELY);
  Control->Refresh2(Level);
  Variant In(u"in"), Out;
  Control->ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_PROMPTUSER, In, Out);
  Variant U(u"u"), F(2), T(u"t"), P(u"p"), H(u"h");
  Control->Navigate2(U, F, T, P, H);
  EXPECT_EQ(Engine->CallsOf("Refresh2").at(0).Args, std::vector<Variant>{Variant(3)});
  EXPECT_EQ(Engine->CallsOf("ExecWB").at(0).Args,
            (std::vector<Variant>{Variant(6), Variant(1), In, Out}));
  EXPECT_EQ(Engine->CallsOf("Navigate2").at(0).Args, (std::vector<Variant>{U, F, T, P, H}));
}

// One operation and the engine call made to fail under it. The two names can differ: Navigate
// fails through Navigate2, and Busy through GetPropertyByID. Raises tells whether the caller sees
// the error or the control drops it.
struct TOperationCase {
  const char* Name;
  const char* Failing;
  bool Raises;
  std::function<void(TUIWebBrowser&)> Run;
};

// Each operation runs twice, once with its own engine call failing and once with the query for the
// interface failing. GoBack, GoForward and ExecWB drop both errors; the others must raise
// EOleError with the very status the engine gave.
TEST_F(BrowserControl, RaiseOrDropPerOperation) {
  const auto Doc = std::make_shared<TFakeDocument>(u"http://x/", u"X");
  const TOperationCase Cases[] = {
      {"GoBack", "GoBack", false, [](TUIWebBrowser& C) { C.GoBack(); }},
      {"GoForward", "GoForward", false, [](TUIWebBrowser& C) { C.GoForward(); }},
      {"ExecWB", "ExecWB", false,
       [](TUIWebBrowser& C) {
         Variant In, Out;
         C.ExecWB(OLECMDID_SHOWFIND, OLECMDEXECOPT_DODEFAULT, In, Out);
       }},
      {"GoHome", "GoHome", true, [](TUIWebBrowser& C) { C.GoHome(); }},
      {"Stop", "Stop", true, [](TUIWebBrowser& C) { C.Stop(); }},
      {"Refresh2", "Refresh2", true,
       [](TUIWebBrowser& C) {
         Variant Level(0);
         C.Refresh2(Level);
       }},
      {"Navigate2", "Navigate2", true,
       [](TUIWebBrowser& C) {
         Variant U(u"x"), F(0), T(u""), P, H;
         C.Navigate2(U, F, T, P, H);
       }},
      {"Navigate", "Navigate2", true, [](TUIWebBrowser& C) { C.Navigate(u"x"); }},
      {"GetDocument", "document", true, [](TUIWebBrowser& C) { C.GetDocument(); }},
      {"AddCurrentPageToFavorites", "get_Document", true,
       [](TUIWebBrowser& C) { C.AddCurrentPageToFavorites(); }},
      {"Busy", "GetPropertyByID", true, [](TUIWebBrowser& C) { C.Busy(); }},
      {"SetVisible", "SetPropertyByID", true, [](TUIWebBrowser& C) { C.SetVisible(true); }},
  };
  // Differs from the statuses the other tests use, so finding it in the exception shows that it
  // was passed on and not replaced.
  constexpr HRESULT Status = static_cast<HRESULT>(0x80041234);
  for (const TOperationCase& Case : Cases) {
    for (const char* Failing : {Case.Failing, "QueryInterface(IWebBrowser2)"}) {
      // A new engine and control for each run: the interface is kept once fetched, so a control
      // used before would not meet the failing query.
      auto E = std::make_shared<TFakeEngine>();
      // Without a document AddCurrentPageToFavorites raises for that reason alone, which would
      // hide whether the injected status came through.
      E->Document = Doc;
      E->FailOn(Failing, Status);
      // Built with the failure already in place and outside the checks below, so the constructor
      // must manage without the failing call.
      TUIWebBrowser C(FactoryOf(E));
      if (!Case.Raises) {
        EXPECT_NO_THROW(Case.Run(C)) << Case.Name << " with " << Failing;
        continue;
      }
      try {
        Case.Run(C);
        // Unlike FAIL, this does not return, so the remaining rows still run.
        ADD_FAILURE() << Case.Name << " with " << Failing << " did not raise";
      } catch (const EOleError& Error) {
        EXPECT_EQ(Error.ErrorCode(), Status) << Case.Name << " with " << Failing;
      }
    }
  }
}

// Each row ties a property to its dispatch ID, written as a number. Results are wrapped in a
// Variant so that booleans, integers and text fit one table. Both directions must reach the engine
// exactly once, with that ID.
TEST_F(BrowserControl, PropertiesByDispatchIdAtEveryAccess) {
  const struct {
    DISPID Id;
    std::function<Variant(TUIWebBrowser&)> Read;
    std::function<void(TUIWebBrowser&)> Write;
    Variant Written;
  } Cases[] = {
      {402, [](auto& C) { return Variant(C.Visible()); }, [](auto& C) { C.SetVisible(false); },
       Variant(false)},
      {403, [](auto& C) { return Variant(C.StatusBar()); }, [](auto& C) { C.SetStatusBar(true); },
       Variant(true)},
      {404, [](auto& C) { return Variant(C.StatusText()); },
       [](auto& C) { C.SetStatusText(u"状態"); }, Variant(u"状態")},
      {405, [](auto& C) { return Variant(C.ToolBar()); }, [](auto& C) { C.SetToolBar(7); },
       Variant(7)},
      {406, [](auto& C) { return Variant(C.MenuBar()); }, [](auto& C) { C.SetMenuBar(true); },
       Variant(true)},
      {407, [](auto& C) { return Variant(C.FullScreen()); }, [](auto& C) { C.SetFullScreen(true); },
       Variant(true)},
      {550, [](auto& C) { return Variant(C.Offline()); }, [](auto& C) { C.SetOffline(true); },
       Variant(true)},
      {551, [](auto& C) { return Variant(C.Silent()); }, [](auto& C) { C.SetSilent(true); },
       Variant(true)},
      {552, [](auto& C) { return Variant(C.RegisterAsBrowser()); },
       [](auto& C) { C.SetRegisterAsBrowser(true); }, Variant(true)},
      {553, [](auto& C) { return Variant(C.RegisterAsDropTarget()); },
       [](auto& C) { C.SetRegisterAsDropTarget(true); }, Variant(true)},
      {554, [](auto& C) { return Variant(C.TheaterMode()); },
       [](auto& C) { C.SetTheaterMode(true); }, Variant(true)},
      {555, [](auto& C) { return Variant(C.AddressBar()); }, [](auto& C) { C.SetAddressBar(true); },
       Variant(true)},
      {556, [](auto& C) { return Variant(C.Resizable()); }, [](auto& C) { C.SetResizable(true); },
       Variant(true)},
  };
  for (const auto& Case : Cases) {
    Engine->Calls.clear();
    // Seeds the fake with the row's own value, so the read has a known answer before anything is
    // written: false for 402, 7 for 405.
    Engine->Properties[Case.Id] = Case.Written;
    EXPECT_EQ(Case.Read(*Control), Case.Written) << Case.Id;
    Case.Write(*Control);
    const auto Reads = Engine->CallsOf("GetPropertyByID");
    const auto Writes = Engine->CallsOf("SetPropertyByID");
    ASSERT_EQ(Reads.size(), 1u) << Case.Id;
    ASSERT_EQ(Writes.size(), 1u) << Case.Id;
    EXPECT_EQ(Reads[0].Args[0], Variant(Case.Id));
    EXPECT_EQ(Writes[0].Args, (std::vector<Variant>{Variant(Case.Id), Case.Written}));
  }
}

// Busy must not be cached. The value changes between the two reads, and both show up as calls to
// the engine.
TEST_F(BrowserControl, BusyReadTwiceAsksTwice) {
  Engine->SetBusy(true);
  EXPECT_TRUE(Control->Busy());
  Engine->SetBusy(false);
  EXPECT_FALSE(Control->Busy());
  const auto Reads = Engine->CallsOf("GetPropertyByID");
  ASSERT_EQ(Reads.size(), 2u);
  EXPECT_EQ(Reads[1].Args[0], Variant(DISPID_BUSY));
}

// A missing document is an answer, not an error, so null comes back. The property is fetched by
// its name, unlike those read by dispatch ID.
TEST_F(BrowserControl, GetDocumentGivesNoneOrTheDocument) {
  EXPECT_EQ(Control->GetDocument(), nullptr);
  const auto Doc = std::make_shared<TFakeDocument>(u"http://x/", u"X");
  Engine->Document = Doc;
  EXPECT_EQ(Control->GetDocument(), Doc);
  EXPECT_EQ(Engine->CallsOf("GetProperty").at(0).Args[0], Variant(u"document"));
}

// Two different causes: no document at all, and a document whose title cannot be read. In the
// second case the status from the title must reach the caller unchanged.
TEST_F(BrowserControl, AddCurrentPageWithoutADocumentRaises) {
  EXPECT_THROW(Control->AddCurrentPageToFavorites(), EOleError);
  auto Doc = std::make_shared<TFakeDocument>(u"http://x/", u"X");
  Doc->TitleStatus = E_ACCESSDENIED;
  Engine->Document = Doc;
  try {
    Control->AddCurrentPageToFavorites();
    FAIL();
  } catch (const EOleError& E) {
    EXPECT_EQ(E.ErrorCode(), E_ACCESSDENIED);
  }
}

// Event handlers of one test, recording what they receive.
struct TEvents {
  std::vector<std::string> Log;
  // Kept by StatusText, Progress and Notify only; the other handlers leave it as it was.
  TObject* Sender = nullptr;
  void StatusText(TObject* S, const std::u16string& Text) {
    Sender = S;
    // Narrows each UTF-16 unit to one char, so it suits plain ASCII text like that of these tests.
    Log.push_back("status " + std::string(Text.begin(), Text.end()));
  }
  void Progress(TObject* S, std::int32_t P, std::int32_t M) {
    Sender = S;
    Log.push_back("progress " + std::to_string(P) + "/" + std::to_string(M));
  }
  void Command(TObject*, std::int32_t C, bool E) {
    Log.push_back("command " + std::to_string(C) + (E ? " on" : " off"));
  }
  void Notify(TObject* S) {
    Sender = S;
    Log.push_back("notify");
  }
  // Logs the address before replacing it, so a test sees both what came in and what went out
  // through URL and Cancel.
  void Before(TObject*, const DispatchPtr&, Variant& URL, Variant&, Variant&, Variant&, Variant&,
              bool& Cancel) {
    const std::u16string Text = URL.AsString();
    Log.push_back("before " + std::string(Text.begin(), Text.end()));
    Cancel = true;
    URL = Variant(u"changed");
  }
  DispatchPtr NewWindow;
  // Logs whether a window was passed in, then puts its own in that place. Cancel is set to false,
  // so a test must start with true to see the change.
  void New(TObject*, DispatchPtr& ppDisp, bool& Cancel) {
    Log.push_back(ppDisp ? "new with" : "new without");
    ppDisp = NewWindow;
    Cancel = false;
  }
  void Complete(TObject*, const DispatchPtr& pDisp, Variant& URL) {
    Log.push_back(pDisp ? "complete with" : "complete without");
    URL = Variant(u"back");
  }
  void Feature(TObject*, bool Value) { Log.push_back(Value ? "feature on" : "feature off"); }
  void Throws(TObject*) { throw EOleError(E_FAIL, "handler failed"); }
};

// Status text, title and property changes have the same signature and share one handler, so all
// three log as "status" and are told apart by their text. The order of the log must match the
// order of the raised events.
TEST_F(BrowserControl, EngineEventsReachThePublishedEvents) {
  TEvents E;
  TUIWebBrowser& C = *Control;
  C.OnStatusTextChange = TUIWebBrowserStatusTextChange::Of<&TEvents::StatusText>(&E);
  C.OnTitleChange = TUIWebBrowserTitleChange::Of<&TEvents::StatusText>(&E);
  C.OnPropertyChange = TUIWebBrowserPropertyChange::Of<&TEvents::StatusText>(&E);
  C.OnProgressChange = TUIWebBrowserProgressChange::Of<&TEvents::Progress>(&E);
  C.OnCommandStateChange = TUIWebBrowserCommandStateChange::Of<&TEvents::Command>(&E);
  C.OnDownloadBegin = TNotifyEvent::Of<&TEvents::Notify>(&E);
  C.OnDownloadComplete = TNotifyEvent::Of<&TEvents::Notify>(&E);
  C.OnQuit = TNotifyEvent::Of<&TEvents::Notify>(&E);
  C.OnVisible = TUIWebBrowserOnVisible::Of<&TEvents::Feature>(&E);
  C.OnToolBar = TUIWebBrowserOnToolBar::Of<&TEvents::Feature>(&E);
  C.OnMenuBar = TUIWebBrowserOnMenuBar::Of<&TEvents::Feature>(&E);
  C.OnStatusBar = TUIWebBrowserOnStatusBar::Of<&TEvents::Feature>(&E);
  C.OnFullScreen = TUIWebBrowserOnFullScreen::Of<&TEvents::Feature>(&E);
  C.OnTheaterMode = TUIWebBrowserOnTheaterMode::Of<&TEvents::Feature>(&E);
  Engine->RaiseEvent(DISPID_STATUSTEXTCHANGE, {Variant(u"a")});
  // Handlers receive the control as a TObject, so the address of that base is what has to be
  // compared.
  EXPECT_EQ(E.Sender, static_cast<TObject*>(&C));
  Engine->RaiseEvent(DISPID_TITLECHANGE, {Variant(u"t")});
  Engine->RaiseEvent(DISPID_PROPERTYCHANGE, {Variant(u"p")});
  Engine->RaiseEvent(DISPID_PROGRESSCHANGE, {Variant(5), Variant(100)});
  Engine->RaiseEvent(DISPID_COMMANDSTATECHANGE, {Variant(CSC_NAVIGATEBACK), Variant(true)});
  for (DISPID Id : {DISPID_DOWNLOADBEGIN, DISPID_DOWNLOADCOMPLETE, DISPID_ONQUIT})
    Engine->RaiseEvent(Id, {});
  // The value sent follows the ID's parity. The expected log alternates between on and off and
  // ends with on twice, as the last two IDs are both even.
  for (DISPID Id : {DISPID_ONVISIBLE, DISPID_ONTOOLBAR, DISPID_ONMENUBAR, DISPID_ONSTATUSBAR,
                    DISPID_ONFULLSCREEN, DISPID_ONTHEATERMODE})
    Engine->RaiseEvent(Id, {Variant(Id % 2 == 0)});
  EXPECT_EQ(E.Log, (std::vector<std::string>{"status a", "status t", "status p", "progress 5/100",
                                             "command 2 on", "notify", "notify", "notify",
                                             "feature on", "feature off", "feature on",
                                             "feature off", "feature on", "feature on"}));
}

// The lists are named variables so that the values written back can be read after the call. The
// index is the position in the event's parameters: for BeforeNavigate2 the address is 1 and Cancel
// is 6, for NewWindow2 the window is 0 and Cancel is 1.
TEST_F(BrowserControl, InAndOutParametersGoBackToTheEngine) {
  TEvents E;
  // Any dispatch object can stand for the window, since only its pointer is compared.
  E.NewWindow = std::make_shared<TFakeDocument>(u"", u"");
  Control->OnBeforeNavigate2 = TUIWebBrowserBeforeNavigate2::Of<&TEvents::Before>(&E);
  Control->OnNewWindow2 = TUIWebBrowserNewWindow2::Of<&TEvents::New>(&E);
  Control->OnNavigateComplete2 = TUIWebBrowserNavigateComplete2::Of<&TEvents::Complete>(&E);
  Control->OnDocumentComplete = TUIWebBrowserDocumentComplete::Of<&TEvents::Complete>(&E);
  std::vector<Variant> Before{Variant(), Variant(u"http://a/"), Variant(0), Variant(u""), Variant(),
                              Variant(), Variant(false)};
  Engine->RaiseEvent(DISPID_BEFORENAVIGATE2, Before);
  EXPECT_EQ(Before[6], Variant(true));
  EXPECT_EQ(Before[1], Variant(u"changed"));
  // Cancel starts as true here, so the false found afterwards can only come from the handler.
  std::vector<Variant> New{Variant(), Variant(true)};
  Engine->RaiseEvent(DISPID_NEWWINDOW2, New);
  EXPECT_EQ(New[0].AsDispatch(), E.NewWindow);
  EXPECT_EQ(New[1], Variant(false));
  for (DISPID Id : {DISPID_NAVIGATECOMPLETE2, DISPID_DOCUMENTCOMPLETE}) {
    std::vector<Variant> Complete{Variant(E.NewWindow), Variant(u"u")};
    Engine->RaiseEvent(Id, Complete);
    EXPECT_EQ(Complete[1], Variant(u"back"));
  }
  EXPECT_EQ(E.Log, (std::vector<std::string>{"before http://a/", "new without", "complete with",
                                             "complete with"}));
}

// With no handler set, Cancel keeps the value the engine sent. With handlers set, a list that is
// too short must not reach them: BeforeNavigate2 gets 2 of its 7 parameters and the status text
// none. An ID that matches no event is ignored.
TEST_F(BrowserControl, EventsWithoutHandlersOrWithTooFewParametersDoNothing) {
  std::vector<Variant> Before{Variant(), Variant(u"x"), Variant(0),    Variant(u""),
                              Variant(), Variant(),     Variant(false)};
  Engine->RaiseEvent(DISPID_BEFORENAVIGATE2, Before);
  EXPECT_EQ(Before[6], Variant(false));
  TEvents E;
  Control->OnBeforeNavigate2 = TUIWebBrowserBeforeNavigate2::Of<&TEvents::Before>(&E);
  Control->OnStatusTextChange = TUIWebBrowserStatusTextChange::Of<&TEvents::StatusText>(&E);
  Engine->RaiseEvent(DISPID_BEFORENAVIGATE2, {Variant(), Variant(u"x")});
  Engine->RaiseEvent(DISPID_STATUSTEXTCHANGE, {});
  Engine->RaiseEvent(9999, {Variant(1)});
  EXPECT_TRUE(E.Log.empty());
}

// Two sources of error are tried: a handler that throws, and a parameter holding an object pointer
// where text is expected. Each must end up as one message in the report, and neither may leave
// RaiseEvent, since the engine is its caller.
TEST_F(BrowserControl, AnErrorInAnEventHandlerGoesToTheErrorReportNotTheEngine) {
  TErrorLog Report;
  TEvents E;
  Control->OnQuit = TNotifyEvent::Of<&TEvents::Throws>(&E);
  EXPECT_NO_THROW(Engine->RaiseEvent(DISPID_ONQUIT, {}));
  Control->OnStatusTextChange = TUIWebBrowserStatusTextChange::Of<&TEvents::StatusText>(&E);
  EXPECT_NO_THROW(Engine->RaiseEvent(DISPID_STATUSTEXTCHANGE, {Variant(E.NewWindow)}));
  ASSERT_EQ(Report.Messages.size(), 2u);
  EXPECT_EQ(Report.Messages[0], "handler failed");
}

} // namespace
