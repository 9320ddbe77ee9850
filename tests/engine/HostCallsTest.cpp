/*
 * Checks the calls an engine makes to its host and what it does with the answers, for context
 * menus, script dialogs, download control, host flags, address translation and accelerators. A
 * test sets the answers in a fake site, drives the engine by pointer input, script, key message or
 * navigation, and compares what the site recorded with what the view and the server show. The site
 * is set before a test loads its first page and is taken away before the engine is let go. Answers
 * are looked up at the time of the call, so a test may change them between steps.
 */
#include "tests/engine/EngineHarness.h"

#include "platform/WideString.h"

#include <gmock/gmock.h>

namespace {

using namespace Quorvel;
using namespace QuorvelTest;
using testing::Contains;
using testing::Not;

// The host's site: answers the three interfaces with what the test sets and records the
// calls the engine makes.
class TFakeSite final : public IUnknown,
                        public IDocHostUIHandler,
                        public IDocHostShowUI,
                        public IAmbientDispatch {
public:
  struct TMenu {
    std::uint32_t Kind;
    TPoint Point;
  };
  // S_OK takes the menu over for the host; S_FALSE leaves it to the engine.
  HRESULT MenuAnswer = S_OK;
  HRESULT MessageAnswer = S_OK;
  // The button reported for a dialog: confirm gives true for 1 and false for 2.
  std::int32_t MessageResult = 1;
  HRESULT AcceleratorAnswer = S_FALSE;
  std::uint32_t HostFlags = 0x4000;
  // Without DLCTL_NO_SCRIPTS and with DLCTL_DLIMAGES, pages run their scripts and load their
  // images until a test changes this.
  std::uint32_t DownloadControl = DLCTL_DLIMAGES | DLCTL_VIDEOS | DLCTL_BGSOUNDS;
  // Maps the address asked for to the one to load instead; an address without an entry is left as
  // it is.
  std::map<std::u16string, std::u16string> Translations;

  std::vector<TMenu> Menus;
  std::vector<std::u16string> Messages;
  std::vector<std::int32_t> MessageTypes;
  std::vector<std::uint32_t> AcceleratorKeys;
  int HostInfoCalls = 0;
  // Starts at zero and deletes nothing on reaching it, because the site is a member of the
  // fixture. It only shows whether AddRef and Release balance.
  int References = 0;

  // The interfaces are separate bases, so the pointer is cast to the right base before it becomes
  // a void pointer; a bare this could lead the caller into another interface's methods.
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override {
    if (IID == IID_IDocHostUIHandler)
      *Obj = static_cast<IDocHostUIHandler*>(this);
    else if (IID == IID_IDocHostShowUI)
      *Obj = static_cast<IDocHostShowUI*>(this);
    else if (IID == IID_IDispatch)
      *Obj = static_cast<IAmbientDispatch*>(this);
    else if (IID == IID_IUnknown)
      *Obj = static_cast<IUnknown*>(this);
    else
      return *Obj = nullptr, E_NOINTERFACE;
    // The reference belongs to the caller, who must release it. An unknown interface has returned
    // above and owes no Release.
    AddRef();
    return S_OK;
  }
  std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++References); }
  std::uint32_t Release() override { return static_cast<std::uint32_t>(--References); }

  HRESULT ShowContextMenu(std::uint32_t dwID, const TPoint* ppt, IUnknown*, IDispatch*) override {
    Menus.push_back({dwID, *ppt});
    return MenuAnswer;
  }
  HRESULT GetHostInfo(TDOCHOSTUIINFO* pInfo) override {
    ++HostInfoCalls;
    pInfo->cbSize = 12;
    pInfo->dwFlags = HostFlags;
    pInfo->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
  }
  HRESULT ShowUI(std::uint32_t, IUnknown*, IUnknown*, IUnknown*, IUnknown*) override {
    return S_FALSE;
  }
  HRESULT HideUI() override { return S_FALSE; }
  HRESULT UpdateUI() override { return S_FALSE; }
  HRESULT EnableModeless(bool) override { return E_NOTIMPL; }
  HRESULT OnDocWindowActivate(bool) override { return S_FALSE; }
  HRESULT OnFrameWindowActivate(bool) override { return S_FALSE; }
  HRESULT ResizeBorder(const TRect*, IUnknown*, bool) override { return S_FALSE; }
  // Records each key before answering, so keys the host declines are counted too.
  HRESULT TranslateAccelerator(const TMsg* lpMsg, const TGUID*, std::uint32_t) override {
    AcceleratorKeys.push_back(static_cast<std::uint32_t>(lpMsg->wParam));
    return AcceleratorAnswer;
  }
  HRESULT GetOptionKeyPath(std::u16string*, std::uint32_t) override { return S_FALSE; }
  HRESULT GetDropTarget(IUnknown*, IUnknown** ppDropTarget) override {
    *ppDropTarget = nullptr;
    return S_OK;
  }
  HRESULT GetExternal(DispatchPtr* ppDispatch) override {
    *ppDispatch = nullptr;
    return E_NOTIMPL;
  }
  // One lookup that follows no chain: with a to b and b to a in the map, asking for a gives b.
  HRESULT TranslateUrl(std::uint32_t, const std::u16string& pchURLIn,
                       std::u16string* ppchURLOut) override {
    const auto It = Translations.find(pchURLIn);
    if (It == Translations.end())
      return S_FALSE;
    *ppchURLOut = It->second;
    return S_OK;
  }
  HRESULT FilterDataObject(IUnknown*, IUnknown** ppDORet) override {
    *ppDORet = nullptr;
    return S_FALSE;
  }

  // The result is written whatever MessageAnswer says, so with S_FALSE it is set but the dialog is
  // left to the engine.
  HRESULT ShowMessage(std::uint32_t, const std::u16string& lpstrText, const std::u16string&,
                      std::int32_t dwType, const std::u16string&, std::int32_t,
                      std::int32_t* plResult) override {
    Messages.push_back(lpstrText);
    MessageTypes.push_back(dwType);
    *plResult = MessageResult;
    return MessageAnswer;
  }
  HRESULT ShowHelp(std::uint32_t, const std::u16string&, std::int32_t, std::int32_t, TPoint,
                   IDispatch*) override {
    return S_OK;
  }

  HRESULT GetTypeInfoCount(std::uint32_t* pctinfo) override {
    *pctinfo = 0;
    return E_NOTIMPL;
  }
  HRESULT GetTypeInfo(std::uint32_t, LCID, void** ppTInfo) override {
    *ppTInfo = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(const TGUID&, const std::u16string*, std::uint32_t, LCID,
                        DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT Invoke(DISPID dispIdMember, const TGUID&, LCID, std::uint16_t wFlags, TDispParams*,
                 Variant* pVarResult, void*, std::uint32_t*) override {
    // Only a property read of the download control with a place for the result is answered; other
    // ids and plain method calls are refused.
    if ((wFlags & DISPATCH_PROPERTYGET) == 0 || pVarResult == nullptr ||
        dispIdMember != DISPID_AMBIENT_DLCONTROL)
      return DISP_E_MEMBERNOTFOUND;
    *pVarResult = Variant(static_cast<std::int32_t>(DownloadControl));
    return S_OK;
  }
};

class HostCallsTest : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    Engine->SetClientSite(&Site);
  }
  // The count is checked while the site is still set, so the engine may not keep a reference
  // between calls either. The site is then detached before the base class lets the engine go.
  void TearDown() override {
    EXPECT_EQ(Site.References, 0) << "every interface asked for is released";
    Engine->SetClientSite(nullptr);
    EngineTest::TearDown();
  }
  // A visible GtkMenu popped up by the engine.
  static bool MenuShown() {
    bool Shown = false;
    // The list is the caller's to free, but the windows in it are not, so only the list is freed
    // at the end.
    GList* Windows = gtk_window_list_toplevels();
    for (GList* W = Windows; W != nullptr; W = W->next) {
      // GTK puts a popped-up menu into a toplevel window of its own, so it is looked for as the
      // child of a toplevel and not inside the test's window.
      GtkWidget* Child = gtk_bin_get_child(GTK_BIN(W->data));
      if (gtk_widget_get_visible(GTK_WIDGET(W->data)) && Child != nullptr && GTK_IS_MENU(Child)) {
        Shown = true;
        // Asking also closes the menu, so that it doesn't stay open and hold the pointer grab for
        // what follows.
        gtk_menu_shell_cancel(GTK_MENU_SHELL(Child));
      }
    }
    g_list_free(Windows);
    return Shown;
  }
  TFakeSite Site;
};

TEST_F(HostCallsTest, ContextMenuKindAndPointComeFromTheHitTest) {
  Load("/targets.html");
  // Positions within the view on the fixture page, each with the kind expected there; the last one
  // is expected to hit no special target.
  const struct {
    int X, Y;
    std::uint32_t Kind;
  } Cases[] = {
      {60, 25, CONTEXT_MENU_ANCHOR},
      {60, 95, CONTEXT_MENU_IMAGE},
      {60, 165, CONTEXT_MENU_CONTROL},
      {300, 400, CONTEXT_MENU_DEFAULT},
  };
  int Origin[2] = {0, 0};
  // The pointer moves in screen coordinates and the host's points are expected in them too, so the
  // view's origin is added to each position: with an origin of 0,20 the case 60,95 is clicked and
  // reported at 60,115.
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(Engine->View())), &Origin[0], &Origin[1]);
  for (const auto& C : Cases) {
    // The call arrives some time after the click and the entries of earlier cases stay in the
    // list, so growth marks the new one.
    const std::size_t Before = Site.Menus.size();
    Xdo("mousemove " + std::to_string(Origin[0] + C.X) + " " + std::to_string(Origin[1] + C.Y) +
        " click 3");
    ASSERT_TRUE(WaitFor([&] { return Site.Menus.size() > Before; })) << C.X << "," << C.Y;
    EXPECT_EQ(Site.Menus.back().Kind, C.Kind) << C.X << "," << C.Y;
    EXPECT_EQ(Site.Menus.back().Point.x, Origin[0] + C.X);
    EXPECT_EQ(Site.Menus.back().Point.y, Origin[1] + C.Y);
    EXPECT_FALSE(MenuShown()) << "S_OK suppresses the engine's menu";
  }
  // The selection must exist before the click, since it is what turns the kind into
  // CONTEXT_MENU_TEXTSELECT.
  Eval("getSelection().selectAllChildren(document.getElementById('text')); 1");
  Site.MenuAnswer = S_FALSE;
  const std::size_t Before = Site.Menus.size();
  Xdo("mousemove " + std::to_string(Origin[0] + 40) + " " + std::to_string(Origin[1] + 230) +
      " click 3");
  ASSERT_TRUE(WaitFor([&] { return Site.Menus.size() > Before; }));
  EXPECT_EQ(Site.Menus.back().Kind, CONTEXT_MENU_TEXTSELECT);
  // The host is asked before the engine's menu comes up, so the menu needs a wait of its own.
  EXPECT_TRUE(WaitFor([&] { return MenuShown(); }, 5)) << "S_FALSE leaves the engine's menu";
}

TEST_F(HostCallsTest, ScriptDialogsGoToShowMessage) {
  Load("/a.html");
  // The site answers inside the call, so alert returns and the script gets to its last expression.
  EXPECT_EQ(Eval("alert('こんにちは'); 'after'"), "after");
  ASSERT_EQ(Site.Messages.size(), 1u);
  EXPECT_EQ(Site.Messages[0], u"こんにちは");
  Site.MessageResult = 1;
  EXPECT_EQ(Eval("String(confirm('ok?'))"), "true");
  Site.MessageResult = 2;
  EXPECT_EQ(Eval("String(confirm('ok?'))"), "false");
  Site.MessageResult = 1;
  // ShowMessage reports a button and no text, so an accepted prompt gives its default.
  EXPECT_EQ(Eval("String(prompt('name?', 'default'))"), "default");
  EXPECT_EQ(Site.Messages.size(), 4u);

  ASSERT_EQ(Engine->SetPropertyByID(DISPID_SILENT, Variant(true)), S_OK);
  // MessageResult is still 1, which would give true if the host were asked. The count stays at 4:
  // one alert, two confirms and one prompt.
  EXPECT_EQ(Eval("String(confirm('silent?'))"), "false");
  EXPECT_EQ(Site.Messages.size(), 4u) << "a silent engine asks nobody";
}

TEST_F(HostCallsTest, AHostThatDeclinesLeavesTheEnginesOwnDialog) {
  Load("/a.html");
  const auto Children = [&] {
    int Count = 0;
    // Unlike gtk_container_foreach, this also visits internal children, so a dialog the view adds
    // as one is counted.
    gtk_container_forall(
        GTK_CONTAINER(Engine->View()), [](GtkWidget*, gpointer N) { ++*static_cast<int*>(N); },
        &Count);
    return Count;
  };
  const int Before = Children();
  Site.MessageAnswer = S_FALSE;
  // Eval isn't used here because it would sit out its whole wait: alert doesn't return while the
  // dialog is open.
  webkit_web_view_evaluate_javascript(Engine->View(), "alert('own')", -1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
  const auto DialogShown = [&] { return Children() > Before; };
  ASSERT_TRUE(WaitFor(DialogShown));
  // The host was asked once, before the engine fell back to its own dialog.
  ASSERT_EQ(Site.Messages.size(), 1u);
  EXPECT_EQ(Site.Messages[0], u"own");
}

TEST_F(HostCallsTest, DownloadControlAndHostFlagsReachTheView) {
  Load("/script.html");
  EXPECT_EQ(Title(), "ran");
  EXPECT_THAT(Server->Requests(), Contains("/pixel.png"));
  EXPECT_EQ(Eval("getComputedStyle(document.documentElement).overflow"), "visible");
  // Kept to show that the next load asks the host again and doesn't reuse the earlier flags.
  const int Calls = Site.HostInfoCalls;
  EXPECT_GT(Calls, 0);

  Site.DownloadControl = DLCTL_NO_SCRIPTS;
  Site.HostFlags = DOCHOSTUIFLAG_SCROLL_NO;
  // The page would betray each setting that was ignored: its script would change the title to ran,
  // its image would be requested, and its height would make it scroll.
  Server->Route("/script2.html", "<title>Script2</title><body style='height:5000px'>"
                                 "<img src='pixel2.png'><script>document.title='ran'</script>");
  Load("/script2.html");
  EXPECT_GT(Site.HostInfoCalls, Calls);
  EXPECT_EQ(Title(), "Script2");
  EXPECT_THAT(Server->Requests(), Not(Contains("/pixel2.png")));
  EXPECT_EQ(Eval("getComputedStyle(document.documentElement).overflow"), "hidden");
  EXPECT_EQ(Eval("1 + 1"), "2") << "the engine's own scripts still run";

  // Navigate2 accepts the address, yet the page must not be fetched, so the earlier title stays.
  // Load isn't used because it asserts that a document completes.
  Site.DownloadControl = DLCTL_DLIMAGES | DLCTL_OFFLINE;
  Variant Url(Utf8ToUtf16(Server->Url("/a.html"))), Flags(std::int32_t{0}), Frame(u""), None;
  ASSERT_EQ(Engine->Navigate2(Url, Flags, Frame, None, None), S_OK);
  WaitIdle();
  EXPECT_EQ(Title(), "Script2");
  EXPECT_THAT(Server->Requests(), Not(Contains("/a.html")));
}

TEST_F(HostCallsTest, TranslateUrlRedirectsTheTopPage) {
  Site.Translations[Utf8ToUtf16(Server->Url("/a.html"))] = Utf8ToUtf16(Server->Url("/b.html"));
  // A host that would translate back must not make the engine go round in circles.
  Site.Translations[Utf8ToUtf16(Server->Url("/b.html"))] = Utf8ToUtf16(Server->Url("/a.html"));
  // Load waits for a completion and not for a certain address, so it also ends when b.html comes
  // instead. The address is translated before the fetch, which is why the server never sees
  // a.html.
  Load("/a.html");
  EXPECT_EQ(Title(), "B");
  EXPECT_THAT(Server->Requests(), Not(Contains("/a.html")));
  EXPECT_EQ(UriOf(Engine->View()), Server->Url("/b.html"));
}

TEST_F(HostCallsTest, HostAcceleratorsComeFirstThenTheEnginesOwn) {
  // Two loads give the history that the back and forward keys need: A behind B.
  Load("/a.html");
  Load("/b.html");
  TMsg Msg{&Engine->Window(), WM_KEYDOWN, 'K', 0, nullptr};
  // Neither the host nor the engine has a use for this key, so it comes back unhandled.
  EXPECT_EQ(Engine->TranslateAccelerator(Msg), S_FALSE);

  Site.AcceleratorAnswer = S_OK;
  // WM_SYSKEYDOWN is a key pressed with Alt held, here Alt and Left for going back. The host
  // claims it, so B must stay.
  Msg = TMsg{&Engine->Window(), WM_SYSKEYDOWN, VK_LEFT, 0, nullptr};
  EXPECT_EQ(Engine->TranslateAccelerator(Msg), S_OK);
  EXPECT_FALSE(webkit_web_view_is_loading(Engine->View())) << "the host handled it";
  EXPECT_EQ(Title(), "B");

  Site.AcceleratorAnswer = S_FALSE;
  // The same message again, now declined by the host, so the engine goes back to A.
  EXPECT_EQ(Engine->TranslateAccelerator(Msg), S_OK);
  ASSERT_TRUE(WaitFor([&] { return Title() == "A"; }));
  WaitIdle();
  Msg = TMsg{&Engine->Window(), WM_SYSKEYDOWN, VK_RIGHT, 0, nullptr};
  EXPECT_EQ(Engine->TranslateAccelerator(Msg), S_OK);
  ASSERT_TRUE(WaitFor([&] { return Title() == "B"; }));
  WaitIdle();

  // A reload leaves the title at B, so it is recognised by a further request at the server.
  const std::size_t Requests = Server->Requests().size();
  Msg = TMsg{&Engine->Window(), WM_KEYDOWN, VK_F5, 0, nullptr};
  EXPECT_EQ(Engine->TranslateAccelerator(Msg), S_OK);
  ASSERT_TRUE(WaitFor([&] { return Server->Requests().size() > Requests; }));
  WaitIdle();

  // The wait above has let the reload finish; with no load running, Escape is not handled.
  Msg = TMsg{&Engine->Window(), WM_KEYDOWN, VK_ESCAPE, 0, nullptr};
  EXPECT_EQ(Engine->TranslateAccelerator(Msg), S_FALSE) << "nothing to stop";
  Msg = TMsg{&Engine->Window(), WM_KEYUP, VK_F5, 0, nullptr};
  EXPECT_EQ(Engine->TranslateAccelerator(Msg), S_FALSE);
  // K, Left twice, Right, F5, Escape and the release of F5 make seven: the host is offered each
  // message, also the key release and those the engine has no use for.
  EXPECT_EQ(Site.AcceleratorKeys.size(), 7u);
}

} // namespace
