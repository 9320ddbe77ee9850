/*
 * Wraps a browser engine as a GTK container: the engine's window becomes the child widget, and the
 * engine is given a site to question and a sink for its events. Events come in through the sink,
 * which looks up the dispatch id in EventTable and raises the matching published event. Properties
 * and commands go out through ControlInterface, which queries the engine once and keeps the
 * pointer. Key messages arrive from the application-wide hook. The constructor makes these
 * connections and Detach undoes them once, while the cached interface pointers are released only
 * in the destructor.
 */
#include "browser/UIWebBrowser.h"

#include "browser/AddFavoriteDialog.h"
#include "browser/HostSite.h"
#include "platform/Application.h"
#include "platform/DialogMessage.h"
#include "platform/FavoritesFolder.h"
#include "platform/OleError.h"
#include "platform/WideString.h"

#include <gtkmm/window.h>

namespace Quorvel {

// Delivers the engine's events, by dispatch id, to the control's published events; the
// in-and-out parameters go back into Params. An error a handler raises goes to the
// error report, never into the engine.
class TUIWebBrowser::TEventSink final : public IEngineEventSink {
public:
  explicit TEventSink(TUIWebBrowser& Control) : FControl(Control) {}
  void Invoke(DISPID DispID, std::span<Variant> Params) override {
    Application().Guard([&] { Deliver(DispID, Params); });
  }

private:
  void Deliver(DISPID DispID, std::span<Variant> P);
  TUIWebBrowser& FControl;
};

namespace {

// The arguments are evaluated by the caller, so a table row's AsString or AsInteger conversion
// runs even when no handler is assigned.
template <typename Event, typename... Args> void RaiseIf(const Event& E, Args&&... A) {
  if (E)
    E(std::forward<Args>(A)...);
}

// Without a handler nothing is written, and P[6] keeps the engine's own value.
void BeforeNavigate2(TUIWebBrowser& C, std::span<Variant> P) {
  if (!C.OnBeforeNavigate2)
    return;
  // Starting from the engine's value means that a handler which ignores Cancel leaves the decision
  // as it was.
  bool Cancel = P[6].AsBoolean();
  C.OnBeforeNavigate2(&C, P[0].AsDispatch(), P[1], P[2], P[3], P[4], P[5], Cancel);
  // The span views the engine's own storage, so this assignment is what carries the answer back. A
  // handler that raises skips it, and P[6] stays unchanged.
  P[6] = Variant(Cancel);
}

// Both parameters go in and out: the handler may supply the dispatch object for the new window or
// cancel it. They are written back only after it returns normally, so an error leaves both as they
// came.
void NewWindow2(TUIWebBrowser& C, std::span<Variant> P) {
  if (!C.OnNewWindow2)
    return;
  DispatchPtr ppDisp = P[0].AsDispatch();
  bool Cancel = P[1].AsBoolean();
  C.OnNewWindow2(&C, ppDisp, Cancel);
  P[0] = Variant(std::move(ppDisp));
  P[1] = Variant(Cancel);
}

using TDeliver = void (*)(TUIWebBrowser& C, std::span<Variant> P);

// Each engine event the control publishes: its dispatch id, the parameters it carries (an
// event that comes with fewer is not delivered) and how they reach the published event.
struct TEventRow {
  DISPID DispID;
  // Must exceed the highest index Deliver reads, since span indexing is not checked:
  // BeforeNavigate2 reads up to P[6], hence 7.
  std::size_t ParamCount;
  // A plain function pointer, so the lambdas in the table cannot capture anything; the control
  // comes in as an argument.
  TDeliver Deliver;
};

using P = std::span<Variant>;
using C = TUIWebBrowser;

// Keep one row per id: the search stops at the first match, so a second row for the same id would
// never run.
const TEventRow EventTable[] = {
    {DISPID_STATUSTEXTCHANGE, 1,
     [](C& B, P A) { RaiseIf(B.OnStatusTextChange, &B, A[0].AsString()); }},
    {DISPID_DOWNLOADCOMPLETE, 0, [](C& B, P) { RaiseIf(B.OnDownloadComplete, &B); }},
    {DISPID_COMMANDSTATECHANGE, 2,
     [](C& B, P A) { RaiseIf(B.OnCommandStateChange, &B, A[0].AsInteger(), A[1].AsBoolean()); }},
    {DISPID_DOWNLOADBEGIN, 0, [](C& B, P) { RaiseIf(B.OnDownloadBegin, &B); }},
    {DISPID_PROGRESSCHANGE, 2,
     [](C& B, P A) { RaiseIf(B.OnProgressChange, &B, A[0].AsInteger(), A[1].AsInteger()); }},
    {DISPID_PROPERTYCHANGE, 1, [](C& B, P A) { RaiseIf(B.OnPropertyChange, &B, A[0].AsString()); }},
    {DISPID_TITLECHANGE, 1, [](C& B, P A) { RaiseIf(B.OnTitleChange, &B, A[0].AsString()); }},
    {DISPID_ONQUIT, 0, [](C& B, P) { RaiseIf(B.OnQuit, &B); }},
    {DISPID_ONVISIBLE, 1, [](C& B, P A) { RaiseIf(B.OnVisible, &B, A[0].AsBoolean()); }},
    {DISPID_ONTOOLBAR, 1, [](C& B, P A) { RaiseIf(B.OnToolBar, &B, A[0].AsBoolean()); }},
    {DISPID_ONMENUBAR, 1, [](C& B, P A) { RaiseIf(B.OnMenuBar, &B, A[0].AsBoolean()); }},
    {DISPID_ONSTATUSBAR, 1, [](C& B, P A) { RaiseIf(B.OnStatusBar, &B, A[0].AsBoolean()); }},
    {DISPID_ONFULLSCREEN, 1, [](C& B, P A) { RaiseIf(B.OnFullScreen, &B, A[0].AsBoolean()); }},
    {DISPID_ONTHEATERMODE, 1, [](C& B, P A) { RaiseIf(B.OnTheaterMode, &B, A[0].AsBoolean()); }},
    {DISPID_BEFORENAVIGATE2, 7, &BeforeNavigate2},
    {DISPID_NEWWINDOW2, 2, &NewWindow2},
    {DISPID_NAVIGATECOMPLETE2, 2,
     [](C& B, P A) { RaiseIf(B.OnNavigateComplete2, &B, A[0].AsDispatch(), A[1]); }},
    {DISPID_DOCUMENTCOMPLETE, 2,
     [](C& B, P A) { RaiseIf(B.OnDocumentComplete, &B, A[0].AsDispatch(), A[1]); }},
};

} // namespace

// An id without a row falls out of the loop and is ignored.
void TUIWebBrowser::TEventSink::Deliver(DISPID DispID, std::span<Variant> Params) {
  for (const TEventRow& Row : EventTable)
    if (Row.DispID == DispID) {
      // Extra parameters are tolerated; only a shortage prevents delivery.
      if (Params.size() >= Row.ParamCount)
        Row.Deliver(FControl, Params);
      return;
    }
}

namespace {

// The constructor and Detach both build the handler here, because removal works by equality: the
// same code and object must come out each time.
THookApplicationMessage::THandler KeyHandlerOf(TUIWebBrowser* Control) {
  return THookApplicationMessage::THandler::Of<&TUIWebBrowser::TranslateKeyMessage>(Control);
}

// Runs an operation whose every error is dropped.
template <typename F> void Dropping(F&& Operation) noexcept {
  // The catch-all is also what makes noexcept hold; an exception leaving this function would end
  // the program.
  try {
    Operation();
  } catch (...) {
  }
}

} // namespace

TUIWebBrowser::TUIWebBrowser(const TEngineFactory& Factory)
    : FEngine(Factory ? Factory() : nullptr), FSite(std::make_unique<THostSite>(*this)),
      FSink(std::make_unique<TEventSink>(*this)) {
  // An empty Factory and one that returns null both end here. Nothing is connected yet, which
  // matters because the destructor does not run for an object whose constructor throws.
  if (!FEngine)
    throw EOleError(E_FAIL, "ブラウザーのエンジンを作成できません");
  Gtk::Widget& Window = FEngine->Window();
  FEngineWindow = Window.gobj();
  add(Window);
  Window.show();
  // The engine gets raw pointers to the site and the sink, which this control owns; Detach has to
  // withdraw them before the members are destroyed.
  FEngine->SetClientSite(FSite.get());
  FEngine->Advise(FSink.get());
  InstallApplicationMessageHook().AddMessageHandler(KeyHandlerOf(this));
  // The handler id doubles as the mark that the control is connected: Detach does its work only
  // while it is nonzero.
  FDestroyHandler =
      g_signal_connect(gobj(), "destroy", G_CALLBACK(&TUIWebBrowser::Destroyed), this);
}

TUIWebBrowser::~TUIWebBrowser() {
  // Does nothing when "destroy" has already been handled.
  Detach();
  // Both were counted on the engine object by their queries.
  if (FActiveObject != nullptr)
    FEngine->Release();
  // One release per cached pointer, however often it was used, because each is queried
  // successfully only once.
  if (FBrowserIntf != nullptr)
    FEngine->Release();
}

// A managed control is torn down by GTK long before its destructor runs, and GTK destroys
// the children of a destroyed container: the engine and its window are let go here, first.
void TUIWebBrowser::Destroyed(GtkWidget*, gpointer Data) {
  // Guard keeps a C++ exception from unwinding through GTK's C signal code. Data is the control
  // passed to g_signal_connect.
  Application().Guard([&] { static_cast<TUIWebBrowser*>(Data)->Detach(); });
}

// Runs once, at "destroy" or in the destructor, whichever comes first; the widget is intact
// at both.
void TUIWebBrowser::Detach() {
  if (FDestroyHandler == 0)
    return;
  g_signal_handler_disconnect(gobj(), FDestroyHandler);
  // Cleared before the remaining steps, so a call that re-enters from one of them returns at the
  // test above.
  FDestroyHandler = 0;
  if (THookApplicationMessage* Hook = ApplicationMessageHook())
    Hook->RemoveMessageHandler(KeyHandlerOf(this));
  // Sink and site are withdrawn before Close, so that closing the engine does not call back into a
  // control being torn down.
  FEngine->Advise(nullptr);
  FEngine->SetClientSite(nullptr);
  FEngine->Close();
  // The engine owns its window, which must outlive this container; it may have gone already.
  if (FEngineWindow != nullptr && gtk_bin_get_child(GTK_BIN(gobj())) == FEngineWindow)
    gtk_container_remove(GTK_CONTAINER(gobj()), FEngineWindow);
}

// Finds the nearest control at or above Widget in the parent chain; a null Widget gives null.
TUIWebBrowser* TUIWebBrowser::FromWidget(Gtk::Widget* Widget) {
  for (Gtk::Widget* W = Widget; W != nullptr; W = W->get_parent())
    if (auto* Control = dynamic_cast<TUIWebBrowser*>(W))
      return Control;
  return nullptr;
}

Variant TUIWebBrowser::GetProperty(DISPID DispID) {
  Variant Value;
  OleCheck(ControlInterface()->GetPropertyByID(DispID, Value));
  return Value;
}

void TUIWebBrowser::SetProperty(DISPID DispID, const Variant& Value) {
  OleCheck(ControlInterface()->SetPropertyByID(DispID, Value));
}

// The accessors from here on keep no copy: each read or write goes to the engine, and a failed one
// raises an error.
bool TUIWebBrowser::Visible() {
  return GetProperty(DISPID_VISIBLE).AsBoolean();
}
void TUIWebBrowser::SetVisible(bool Value) {
  SetProperty(DISPID_VISIBLE, Value);
}
bool TUIWebBrowser::StatusBar() {
  return GetProperty(DISPID_STATUSBAR).AsBoolean();
}
void TUIWebBrowser::SetStatusBar(bool Value) {
  SetProperty(DISPID_STATUSBAR, Value);
}
std::u16string TUIWebBrowser::StatusText() {
  return GetProperty(DISPID_STATUSTEXT).AsString();
}
void TUIWebBrowser::SetStatusText(const std::u16string& Value) {
  SetProperty(DISPID_STATUSTEXT, Value);
}
// An integer, unlike the boolean StatusBar and MenuBar, so the engine's value passes through
// without being reduced to true or false.
std::int32_t TUIWebBrowser::ToolBar() {
  return GetProperty(DISPID_TOOLBAR).AsInteger();
}
void TUIWebBrowser::SetToolBar(std::int32_t Value) {
  SetProperty(DISPID_TOOLBAR, Value);
}
bool TUIWebBrowser::MenuBar() {
  return GetProperty(DISPID_MENUBAR).AsBoolean();
}
void TUIWebBrowser::SetMenuBar(bool Value) {
  SetProperty(DISPID_MENUBAR, Value);
}
bool TUIWebBrowser::FullScreen() {
  return GetProperty(DISPID_FULLSCREEN).AsBoolean();
}
void TUIWebBrowser::SetFullScreen(bool Value) {
  SetProperty(DISPID_FULLSCREEN, Value);
}
bool TUIWebBrowser::Offline() {
  return GetProperty(DISPID_OFFLINE).AsBoolean();
}
void TUIWebBrowser::SetOffline(bool Value) {
  SetProperty(DISPID_OFFLINE, Value);
}
bool TUIWebBrowser::Silent() {
  return GetProperty(DISPID_SILENT).AsBoolean();
}
void TUIWebBrowser::SetSilent(bool Value) {
  SetProperty(DISPID_SILENT, Value);
}
bool TUIWebBrowser::RegisterAsBrowser() {
  return GetProperty(DISPID_REGISTERASBROWSER).AsBoolean();
}
void TUIWebBrowser::SetRegisterAsBrowser(bool Value) {
  SetProperty(DISPID_REGISTERASBROWSER, Value);
}
bool TUIWebBrowser::RegisterAsDropTarget() {
  return GetProperty(DISPID_REGISTERASDROPTARGET).AsBoolean();
}
void TUIWebBrowser::SetRegisterAsDropTarget(bool Value) {
  SetProperty(DISPID_REGISTERASDROPTARGET, Value);
}
bool TUIWebBrowser::TheaterMode() {
  return GetProperty(DISPID_THEATERMODE).AsBoolean();
}
void TUIWebBrowser::SetTheaterMode(bool Value) {
  SetProperty(DISPID_THEATERMODE, Value);
}
bool TUIWebBrowser::AddressBar() {
  return GetProperty(DISPID_ADDRESSBAR).AsBoolean();
}
void TUIWebBrowser::SetAddressBar(bool Value) {
  SetProperty(DISPID_ADDRESSBAR, Value);
}
bool TUIWebBrowser::Resizable() {
  return GetProperty(DISPID_RESIZABLE).AsBoolean();
}
void TUIWebBrowser::SetResizable(bool Value) {
  SetProperty(DISPID_RESIZABLE, Value);
}
bool TUIWebBrowser::Busy() {
  return GetProperty(DISPID_BUSY).AsBoolean();
}

// The query runs on first use and its reference is held until the destructor. The result shares
// ownership with FEngine but points at the interface, so it must not be released by hand.
std::shared_ptr<IWebBrowser2> TUIWebBrowser::ControlInterface() {
  if (FBrowserIntf == nullptr) {
    void* Obj = nullptr;
    const HRESULT Status = FEngine->QueryInterface(IID_IWebBrowser2, &Obj);
    OleCheck(Status, "エンジンの操作インターフェイスを取得できません");
    // A success status with a null pointer counts as failure too, so callers can use the result
    // without a test.
    if (Obj == nullptr)
      throw EOleError(E_NOINTERFACE, "エンジンの操作インターフェイスを取得できません");
    FBrowserIntf = static_cast<IWebBrowser2*>(Obj);
  }
  // The caller's reference keeps the engine object alive.
  return std::shared_ptr<IWebBrowser2>(FEngine, FBrowserIntf);
}

// The failure status is raised and then dropped, so the caller cannot tell whether anything
// happened. GoHome, Refresh2 and Stop let the error through instead.
void TUIWebBrowser::GoBack() {
  Dropping([&] { OleCheck(ControlInterface()->GoBack()); });
}

void TUIWebBrowser::GoForward() {
  Dropping([&] { OleCheck(ControlInterface()->GoForward()); });
}

void TUIWebBrowser::ShowElement(const TElementPlace* Place, const std::u16string& Label,
                                std::function<void(bool Shown)> Done) {
  // Done is moved on to the engine and is not called here; if the interface cannot be obtained, it
  // is not called at all.
  Dropping([&] { OleCheck(ControlInterface()->ShowElement(Place, Label, std::move(Done))); });
}

void TUIWebBrowser::GoHome() {
  OleCheck(ControlInterface()->GoHome());
}

void TUIWebBrowser::Refresh2(Variant& Level) {
  OleCheck(ControlInterface()->Refresh2(Level));
}

void TUIWebBrowser::Stop() {
  OleCheck(ControlInterface()->Stop());
}

void TUIWebBrowser::Navigate2(Variant& URL, Variant& Flags, Variant& TargetFrameName,
                              Variant& PostData, Variant& Headers) {
  OleCheck(ControlInterface()->Navigate2(URL, Flags, TargetFrameName, PostData, Headers));
}

void TUIWebBrowser::Navigate(const std::u16string& URL, std::int32_t Flags,
                             const std::string& TargetFrame) {
  Variant URLValue(URL);
  Variant FlagsValue(Flags);
  Variant FrameValue(Utf8ToUtf16(TargetFrame));
  // Navigate2 takes non-const references, hence the named locals. This one stands for both
  // PostData and Headers, so the two parameters refer to the same object.
  Variant Empty;
  Navigate2(URLValue, FlagsValue, FrameValue, Empty, Empty);
}

void TUIWebBrowser::ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, Variant& pvaIn,
                           Variant& pvaOut) {
  // If the interface cannot be obtained, pvaOut keeps whatever the caller put in it.
  Dropping([&] { OleCheck(ControlInterface()->ExecWB(cmdID, cmdexecopt, pvaIn, pvaOut)); });
}

DispatchPtr TUIWebBrowser::GetDocument() {
  // This read by name returns the value itself, so there is no status to check.
  return ControlInterface()->GetProperty(u"document").AsDispatch();
}

void TUIWebBrowser::AddFavorite(const Variant& URL, const Variant& Title) {
  // Outside a window get_toplevel returns some other widget, possibly this one; the cast then
  // gives a null Parent.
  auto* Parent = dynamic_cast<Gtk::Window*>(get_toplevel());
  AddFavoriteToFolder(Parent, Utf16ToUtf8(URL.AsString()), Utf16ToUtf8(Title.AsString()),
                      FavoritesFolder());
}

void TUIWebBrowser::AddCurrentPageToFavorites() {
  DispatchPtr Document;
  OleCheck(ControlInterface()->get_Document(Document));
  // The cast gives null both for a missing document and for one that is not HTML, so a single test
  // covers the two. Document holds the reference that keeps this raw pointer valid.
  auto* HTMLDocument = dynamic_cast<IHTMLDocument2*>(Document.get());
  if (HTMLDocument == nullptr)
    throw EOleError(E_NOINTERFACE, "このページには文書がありません");
  std::u16string Href;
  std::u16string Title;
  OleCheck(HTMLDocument->get_location_href(Href));
  OleCheck(HTMLDocument->get_title(Title));
  AddFavorite(Variant(Href), Variant(Title));
}

void TUIWebBrowser::TranslateKeyMessage(TMsg& Msg, bool& Handled) {
  // The hook offers a message to its first registered handler even when the earlier application
  // handler has claimed it, so the test is needed here.
  if (Handled)
    return;
  // Dialog navigation decides whether the message is taken. If it is not, Handled stays false and
  // the hook goes on to the next control's handler.
  Handled = IsDialogMessageA(this, Msg) != 0;
  if (!Handled)
    return;
  // The character of a Tab press stays claimed but is blanked to 0, and it does not reach the
  // engine's accelerators.
  if (Msg.message == WM_CHAR && Msg.wParam == VK_TAB) {
    Msg.wParam = 0;
    return;
  }
  // Only key presses and commands can be accelerators; anything else taken above, such as a key
  // release, stops here, still claimed.
  if (Msg.message != WM_KEYDOWN && Msg.message != WM_SYSKEYDOWN && Msg.message != WM_COMMAND &&
      Msg.message != WM_SYSCOMMAND)
    return;
  // VK_LEFT to VK_DOWN is 0x25 to 0x28, the four arrow keys. The test covers plain WM_KEYDOWN
  // only: Alt+Left comes as WM_SYSKEYDOWN and goes on to the engine.
  if (Msg.message == WM_KEYDOWN &&
      (Msg.wParam == VK_BACK || (Msg.wParam >= VK_LEFT && Msg.wParam <= VK_DOWN)))
    return;
  Dropping([&] {
    // Filled on the first success; a failed query leaves it null, so the next key tries again.
    if (FActiveObject == nullptr) {
      // Called for its check alone: it raises when the engine has no browser interface, which
      // skips the query below.
      ControlInterface();
      void* Obj = nullptr;
      OleCheck(FEngine->QueryInterface(IID_IOleInPlaceActiveObject, &Obj));
      if (Obj == nullptr)
        throw EOleError(E_NOINTERFACE, {});
      FActiveObject = static_cast<IOleInPlaceActiveObject*>(Obj);
    }
    // The result is not used: Handled is already true and stays so, whether or not the engine acts
    // on the key.
    FActiveObject->TranslateAccelerator(Msg);
  });
}

} // namespace Quorvel
