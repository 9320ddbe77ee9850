#include "engine/WebKitEngine.h"

#include "engine/Address.h"
#include "engine/DocumentSnapshot.h"
#include "engine/HomePage.h"
#include "engine/WebContext.h"
#include "platform/Application.h"
#include "platform/OleError.h"
#include "platform/StrUtils.h"
#include "platform/WideString.h"

#include <gtkmm/widget.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <utility>

namespace Quorvel {

namespace {

constexpr auto SnapshotTimeout = std::chrono::seconds(5);
constexpr std::int32_t IDOK = 1;
constexpr std::int32_t MB_OK_EXCLAMATION = 0x30;
constexpr std::int32_t MB_OKCANCEL_QUESTION = 0x21;
constexpr TGUID IID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr std::uint32_t DefaultDownloadControl = DLCTL_DLIMAGES | DLCTL_VIDEOS | DLCTL_BGSOUNDS;
constexpr const char* NoScrollCss =
    "html, body { overflow: hidden !important; } ::-webkit-scrollbar { display: none !important; }";

std::u16string Utf16(const gchar* Text) {
  return Text != nullptr ? Utf8ToUtf16(Text) : u"";
}

// One of the site's interfaces, asked for at the moment of use and released after it.
template <typename T> class TSiteInterface {
public:
  TSiteInterface(IUnknown* Site, const TGUID& IID) {
    void* Obj = nullptr;
    if (Site != nullptr && Succeeded(Site->QueryInterface(IID, &Obj)) && Obj != nullptr) {
      FSite = Site;
      FInterface = static_cast<T*>(Obj);
    }
  }
  ~TSiteInterface() {
    if (FInterface != nullptr)
      FSite->Release();
  }
  TSiteInterface(const TSiteInterface&) = delete;
  TSiteInterface& operator=(const TSiteInterface&) = delete;
  explicit operator bool() const { return FInterface != nullptr; }
  T* operator->() const { return FInterface; }

private:
  IUnknown* FSite = nullptr;
  T* FInterface = nullptr;
};

bool IsWebAddress(const std::string& Uri) {
  return Uri.starts_with("http://") || Uri.starts_with("https://");
}

void AppendHeaders(SoupMessageHeaders* Http, const std::string& Lines) {
  std::size_t Start = 0;
  while (Start < Lines.size()) {
    std::size_t End = Lines.find('\n', Start);
    if (End == std::string::npos)
      End = Lines.size();
    const std::string Line = Lines.substr(Start, End - Start);
    const std::size_t Colon = Line.find(':');
    const std::string Name = Colon != std::string::npos ? Trim(Line.substr(0, Colon)) : "";
    if (!Name.empty())
      soup_message_headers_append(Http, Name.c_str(), Trim(Line.substr(Colon + 1)).c_str());
    Start = End + 1;
  }
}

bool SameAddress(const std::string& A, const std::string& B) {
  return A == B || A == B + "/" || A + "/" == B;
}

// The document's early-bound face, read from the engine's view at each call.
class TViewDocument final : public IDispatch, public IHTMLDocument2 {
public:
  explicit TViewDocument(std::weak_ptr<WebKitEngine> Engine) : FEngine(std::move(Engine)) {}

  HRESULT get_location_href(std::u16string& Href) override {
    WebKitWebView* View = LiveView();
    if (View == nullptr)
      return E_UNEXPECTED;
    Href = Utf16(webkit_web_view_get_uri(View));
    return S_OK;
  }
  HRESULT get_title(std::u16string& Title) override {
    WebKitWebView* View = LiveView();
    if (View == nullptr)
      return E_UNEXPECTED;
    Title = Utf16(webkit_web_view_get_title(View));
    return S_OK;
  }
  Variant GetProperty(std::u16string_view Name) override {
    std::u16string Text;
    if (SameName(Name, u"URL"))
      OleCheck(get_location_href(Text), "文書がありません");
    else if (SameName(Name, u"title"))
      OleCheck(get_title(Text), "文書がありません");
    else
      RaiseMemberNotFound(Name);
    return Text;
  }
  Variant CallMethod(std::u16string_view Name, std::span<const Variant>) override {
    RaiseMemberNotFound(Name);
  }

private:
  WebKitWebView* LiveView() const {
    const auto Engine = FEngine.lock();
    return Engine ? Engine->View() : nullptr;
  }
  std::weak_ptr<WebKitEngine> FEngine;
};

} // namespace

// The site calls the engine makes.
struct WebKitEngine::THostCalls {
  static std::uint32_t DownloadControl(WebKitEngine& E) {
    TSiteInterface<IAmbientDispatch> Ambient(E.FSite, IID_IDispatch);
    if (!Ambient)
      return DefaultDownloadControl;
    Variant Result;
    TDispParams NoArgs;
    if (Ambient->Invoke(DISPID_AMBIENT_DLCONTROL, IID_NULL, 0, DISPATCH_PROPERTYGET, &NoArgs,
                        &Result, nullptr, nullptr) != S_OK)
      return DefaultDownloadControl;
    return static_cast<std::uint32_t>(Result.AsInteger());
  }

  static std::uint32_t HostFlags(WebKitEngine& E) {
    TSiteInterface<IDocHostUIHandler> Handler(E.FSite, IID_IDocHostUIHandler);
    TDOCHOSTUIINFO Info;
    Info.cbSize = sizeof Info;
    if (!Handler || Handler->GetHostInfo(&Info) != S_OK)
      return 0;
    return Info.dwFlags;
  }

  // The host's address for Uri, or "" when it keeps it.
  static std::string TranslateUrl(WebKitEngine& E, const std::string& Uri) {
    TSiteInterface<IDocHostUIHandler> Handler(E.FSite, IID_IDocHostUIHandler);
    if (!Handler)
      return {};
    const std::u16string In = Utf8ToUtf16(Uri);
    std::u16string Out;
    if (Handler->TranslateUrl(0, In, &Out) != S_OK || Out.empty() || Out == In)
      return {};
    return Utf16ToUtf8(Out);
  }

  static bool ShowContextMenu(WebKitEngine& E, std::uint32_t Kind, TPoint Point) {
    TSiteInterface<IDocHostUIHandler> Handler(E.FSite, IID_IDocHostUIHandler);
    return Handler && Handler->ShowContextMenu(Kind, &Point, nullptr, nullptr) == S_OK;
  }

  // True when the host answered; Result is its button.
  static bool ShowMessage(WebKitEngine& E, const std::u16string& Text, std::int32_t Type,
                          std::int32_t& Result) {
    TSiteInterface<IDocHostShowUI> ShowUI(E.FSite, IID_IDocHostShowUI);
    if (!ShowUI)
      return false;
    Result = 0;
    return ShowUI->ShowMessage(0, Text, u"Web ページからのメッセージ", Type, u"", 0, &Result) ==
           S_OK;
  }

  static bool TranslateAccelerator(WebKitEngine& E, TMsg& Msg) {
    TSiteInterface<IDocHostUIHandler> Handler(E.FSite, IID_IDocHostUIHandler);
    return Handler && Handler->TranslateAccelerator(&Msg, nullptr, 0) == S_OK;
  }
};

// The view's signals: each trampoline keeps the engine alive for the call and runs the
// member inside the error guard, so no error reaches WebKit.
struct WebKitEngine::TSignals {
  template <typename F> static void Run(gpointer Data, F&& Body) {
    auto* E = static_cast<WebKitEngine*>(Data);
    const auto Keep = E->weak_from_this().lock();
    Application().Guard([&] {
      if (E->FView != nullptr)
        Body(*E);
    });
  }
  template <typename R, typename F> static R Answer(gpointer Data, R Default, F&& Body) {
    R Result = Default;
    Run(Data, [&](WebKitEngine& E) { Result = Body(E); });
    return Result;
  }

  static void Connect(WebKitEngine& E, WebKitWebView* V) {
    g_signal_connect(V, "load-changed", G_CALLBACK(&LoadChanged), &E);
    g_signal_connect(V, "notify::estimated-load-progress", G_CALLBACK(&Progress), &E);
    g_signal_connect(V, "notify::title", G_CALLBACK(&Title), &E);
    g_signal_connect(V, "notify::uri", G_CALLBACK(&Uri), &E);
    g_signal_connect(V, "mouse-target-changed", G_CALLBACK(&MouseTarget), &E);
    g_signal_connect(V, "decide-policy", G_CALLBACK(&DecidePolicy), &E);
    g_signal_connect(V, "create", G_CALLBACK(&CreateView), &E);
    g_signal_connect(V, "ready-to-show", G_CALLBACK(&ReadyToShow), &E);
    g_signal_connect(V, "close", G_CALLBACK(&Close), &E);
    g_signal_connect(V, "context-menu", G_CALLBACK(&ContextMenu), &E);
    g_signal_connect(V, "script-dialog", G_CALLBACK(&ScriptDialog), &E);
    g_signal_connect(V, "web-process-terminated", G_CALLBACK(&Terminated), &E);
    g_signal_connect(webkit_web_view_get_back_forward_list(V), "changed", G_CALLBACK(&History), &E);
  }

  static void ContainerDestroyed(GtkWidget*, gpointer Data) {
    Application().Guard([&] { static_cast<WebKitEngine*>(Data)->ContainerDestroyed(); });
  }

  static void LoadChanged(WebKitWebView*, WebKitLoadEvent Event, gpointer Data) {
    Run(Data, [&](WebKitEngine& E) { E.LoadChanged(Event); });
  }
  static void Progress(GObject*, GParamSpec*, gpointer Data) {
    Run(Data, [&](WebKitEngine& E) {
      if (!webkit_web_view_is_loading(E.FView))
        return;
      const auto Percent =
          static_cast<std::int32_t>(webkit_web_view_get_estimated_load_progress(E.FView) * 100);
      E.Raise(DISPID_PROGRESSCHANGE, {Percent, std::int32_t{100}});
    });
  }
  static void Title(GObject*, GParamSpec*, gpointer Data) {
    Run(Data, [&](WebKitEngine& E) {
      const std::u16string Text = Utf16(webkit_web_view_get_title(E.FView));
      if (Text.empty() || Text == E.FTitle)
        return;
      E.FTitle = Text;
      E.Raise(DISPID_TITLECHANGE, {Text});
    });
  }
  static void Uri(GObject*, GParamSpec*, gpointer Data) {
    Run(Data, [&](WebKitEngine& E) {
      const gchar* Address = webkit_web_view_get_uri(E.FView);
      if (Address != nullptr && *Address != '\0')
        E.FLastUri = Address;
    });
  }
  static void MouseTarget(WebKitWebView*, WebKitHitTestResult* Hit, guint, gpointer Data) {
    Run(Data, [&](WebKitEngine& E) {
      const std::u16string Text = webkit_hit_test_result_context_is_link(Hit)
                                      ? Utf16(webkit_hit_test_result_get_link_uri(Hit))
                                      : u"";
      if (Text == E.FStatusText)
        return;
      E.FStatusText = Text;
      E.Raise(DISPID_STATUSTEXTCHANGE, {Text});
    });
  }
  static gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* Decision,
                               WebKitPolicyDecisionType Type, gpointer Data) {
    if (Type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
      return FALSE;
    return Answer(Data, FALSE, [&](WebKitEngine& E) -> gboolean {
      return E.DecideNavigation(Decision) ? TRUE : FALSE;
    });
  }
  static GtkWidget* CreateView(WebKitWebView*, WebKitNavigationAction*, gpointer Data) {
    return Answer(Data, static_cast<GtkWidget*>(nullptr),
                  [&](WebKitEngine& E) { return E.CreateNewWindow(); });
  }
  static void ReadyToShow(WebKitWebView*, gpointer Data) {
    Run(Data, [&](WebKitEngine& E) { E.ReadyToShow(); });
  }
  static void Close(WebKitWebView*, gpointer Data) {
    Run(Data, [&](WebKitEngine& E) {
      E.Raise(DISPID_ONQUIT, {});
      Application().PostMessage(&E.Window(), WM_CLOSE);
    });
  }
  static gboolean ContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent* Event,
                              WebKitHitTestResult* Hit, gpointer Data) {
    return Answer(Data, FALSE, [&](WebKitEngine& E) -> gboolean {
      return E.ContextMenu(Event, Hit) ? TRUE : FALSE;
    });
  }
  static gboolean ScriptDialog(WebKitWebView*, WebKitScriptDialog* Dialog, gpointer Data) {
    return Answer(Data, FALSE, [&](WebKitEngine& E) -> gboolean {
      return E.ScriptDialog(Dialog) ? TRUE : FALSE;
    });
  }
  static void Terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer Data) {
    Run(Data, [&](WebKitEngine& E) { E.WebProcessTerminated(); });
  }
  static void History(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer Data) {
    Run(Data, [&](WebKitEngine& E) { E.HistoryChanged(); });
  }
};

std::shared_ptr<WebKitEngine> WebKitEngine::Create() {
  return std::make_shared<WebKitEngine>(TPrivate{});
}

WebKitEngine::WebKitEngine(TPrivate) {
  WebKitWebContext* Context = SharedWebContext();
  FContainer = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  g_object_ref_sink(FContainer);
  g_signal_connect(FContainer, "destroy", G_CALLBACK(&TSignals::ContainerDestroyed), this);
  FSettings = webkit_settings_new();
  FContentManager = webkit_user_content_manager_new();
  AttachView(
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", Context, "settings",
                                   FSettings, "user-content-manager", FContentManager, nullptr)));
}

WebKitEngine::~WebKitEngine() {
  DetachView();
  g_signal_handlers_disconnect_by_data(FContainer, this);
  if (FContainerAlive)
    gtk_widget_destroy(FContainer);
  g_object_unref(FContainer);
  g_object_unref(FContentManager);
  g_object_unref(FSettings);
}

void WebKitEngine::AttachView(WebKitWebView* View) {
  FView = View;
  g_object_ref_sink(FView);
  gtk_box_pack_start(GTK_BOX(FContainer), GTK_WIDGET(FView), TRUE, TRUE, 0);
  gtk_widget_show(GTK_WIDGET(FView));
  FCommitted = false;
  FCanGoBack = FCanGoForward = false;
  FTitle.clear();
  TSignals::Connect(*this, FView);
}

void WebKitEngine::DetachView() {
  if (FView == nullptr)
    return;
  WebKitWebView* Old = FView;
  FView = nullptr;
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(Old), this);
  g_signal_handlers_disconnect_by_data(Old, this);
  gtk_widget_destroy(GTK_WIDGET(Old));
  g_object_unref(Old);
}

void WebKitEngine::ContainerDestroyed() {
  FContainerAlive = false;
  DetachView();
}

WebKitWebView* WebKitEngine::AdoptRelatedView(WebKitWebView* Opener) {
  auto* Related =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", Opener, "settings",
                                   FSettings, "user-content-manager", FContentManager, nullptr));
  DetachView();
  // What the old view was loading is no longer this engine's business.
  FTerminatedUri.clear();
  FPendingUri.clear();
  FTranslatedUri.clear();
  AttachView(Related);
  return Related;
}

HRESULT WebKitEngine::QueryInterface(const TGUID& IID, void** Obj) {
  if (Obj == nullptr)
    return E_POINTER;
  if (IID == IID_IWebBrowser2)
    *Obj = static_cast<IWebBrowser2*>(this);
  else if (IID == IID_IDispatch)
    *Obj = static_cast<IDispatch*>(static_cast<IWebBrowser2*>(this));
  else if (IID == IID_IOleInPlaceActiveObject)
    *Obj = static_cast<IOleInPlaceActiveObject*>(this);
  else if (IID == IID_IUnknown)
    *Obj = static_cast<IUnknown*>(this);
  else {
    *Obj = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

std::uint32_t WebKitEngine::AddRef() {
  return ++FRefCount;
}

std::uint32_t WebKitEngine::Release() {
  return FRefCount > 0 ? --FRefCount : 0;
}

Gtk::Widget& WebKitEngine::Window() {
  return *Glib::wrap(FContainer);
}

void WebKitEngine::SetClientSite(IUnknown* Site) {
  FSite = Site;
}

void WebKitEngine::Advise(IEngineEventSink* Sink) {
  FSink = Sink;
}

void WebKitEngine::Raise(DISPID DispID, std::vector<Variant>& Params) {
  if (FSink != nullptr)
    FSink->Invoke(DispID, Params);
}

DispatchPtr WebKitEngine::Self() {
  const auto Engine = weak_from_this().lock();
  if (!Engine)
    return nullptr;
  return DispatchPtr(Engine, static_cast<IWebBrowser2*>(Engine.get()));
}

template <typename F> HRESULT WebKitEngine::Protect(F&& Operation) noexcept {
  try {
    if (FView == nullptr)
      return E_UNEXPECTED;
    return Operation();
  } catch (const EOleError& E) {
    return E.ErrorCode();
  } catch (...) {
    Application().HandleCurrentException();
    return E_FAIL;
  }
}

Variant WebKitEngine::GetProperty(std::u16string_view Name) {
  if (!SameName(Name, u"document"))
    RaiseMemberNotFound(Name);
  if (FView == nullptr || webkit_web_view_get_uri(FView) == nullptr)
    return {};
  return TakeDocumentSnapshot(FView, SnapshotTimeout);
}

Variant WebKitEngine::CallMethod(std::u16string_view Name, std::span<const Variant>) {
  RaiseMemberNotFound(Name);
}

HRESULT WebKitEngine::GoBack() {
  return Protect([&] {
    if (!webkit_web_view_can_go_back(FView))
      return E_FAIL;
    FTerminatedUri.clear();
    webkit_web_view_go_back(FView);
    return S_OK;
  });
}

HRESULT WebKitEngine::GoForward() {
  return Protect([&] {
    if (!webkit_web_view_can_go_forward(FView))
      return E_FAIL;
    FTerminatedUri.clear();
    webkit_web_view_go_forward(FView);
    return S_OK;
  });
}

HRESULT WebKitEngine::GoHome() {
  return Protect([&] { return LoadAddress(HomePageUrl, {}); });
}

HRESULT WebKitEngine::Refresh2(Variant& Level) {
  return Protect([&] {
    const std::int32_t L = Level.IsEmpty() ? REFRESH_NORMAL : Level.AsInteger();
    if (!FTerminatedUri.empty())
      return LoadAddress(std::exchange(FTerminatedUri, {}), {});
    if (L == REFRESH_COMPLETELY)
      webkit_web_view_reload_bypass_cache(FView);
    else
      webkit_web_view_reload(FView);
    return S_OK;
  });
}

HRESULT WebKitEngine::Stop() {
  return Protect([&] {
    webkit_web_view_stop_loading(FView);
    return S_OK;
  });
}

HRESULT WebKitEngine::Navigate2(Variant& URL, Variant&, Variant&, Variant& PostData,
                                Variant& Headers) {
  return Protect([&] {
    if (!PostData.IsEmpty() && PostData.VarType() != VT_NULL && !PostData.AsString().empty())
      return E_NOTIMPL;
    const std::string Uri = TypedAddressToUri(Utf16ToUtf8(URL.AsString()));
    if (Uri.empty())
      return S_OK;
    return LoadAddress(Uri, Headers.AsString());
  });
}

// Headers are "Name: value" lines, as a typed navigation passes them.
HRESULT WebKitEngine::LoadAddress(const std::string& Uri, const std::u16string& Headers) {
  FTerminatedUri.clear();
  FPendingUri = Uri;
  if (Headers.empty()) {
    webkit_web_view_load_uri(FView, Uri.c_str());
    return S_OK;
  }
  WebKitURIRequest* Request = webkit_uri_request_new(Uri.c_str());
  if (SoupMessageHeaders* Http = webkit_uri_request_get_http_headers(Request))
    AppendHeaders(Http, Utf16ToUtf8(Headers));
  webkit_web_view_load_request(FView, Request);
  g_object_unref(Request);
  return S_OK;
}

HRESULT WebKitEngine::ExecWB(OLECMDID, OLECMDEXECOPT, Variant&, Variant&) {
  return OLECMDERR_E_NOTSUPPORTED;
}

HRESULT WebKitEngine::get_Document(DispatchPtr& Document) {
  Document = nullptr;
  return Protect([&] {
    if (webkit_web_view_get_uri(FView) != nullptr)
      Document = std::make_shared<TViewDocument>(weak_from_this());
    return S_OK;
  });
}

// The stored Boolean properties by dispatch id.
bool* WebKitEngine::BooleanProperty(DISPID DispID) {
  switch (DispID) {
  case DISPID_VISIBLE:
    return &FProps.Visible;
  case DISPID_STATUSBAR:
    return &FProps.StatusBar;
  case DISPID_MENUBAR:
    return &FProps.MenuBar;
  case DISPID_FULLSCREEN:
    return &FProps.FullScreen;
  case DISPID_OFFLINE:
    return &FProps.Offline;
  case DISPID_SILENT:
    return &FProps.Silent;
  case DISPID_REGISTERASBROWSER:
    return &FProps.RegisterAsBrowser;
  case DISPID_REGISTERASDROPTARGET:
    return &FProps.RegisterAsDropTarget;
  case DISPID_THEATERMODE:
    return &FProps.TheaterMode;
  case DISPID_ADDRESSBAR:
    return &FProps.AddressBar;
  case DISPID_RESIZABLE:
    return &FProps.Resizable;
  default:
    return nullptr;
  }
}

HRESULT WebKitEngine::GetPropertyByID(DISPID DispID, Variant& Value) {
  return Protect([&] {
    if (const bool* Stored = BooleanProperty(DispID))
      Value = Variant(*Stored);
    else if (DispID == DISPID_NAME)
      Value = Variant(u"Quorvel");
    else if (DispID == DISPID_BUSY)
      Value = Variant(webkit_web_view_is_loading(FView) != FALSE);
    else if (DispID == DISPID_STATUSTEXT)
      Value = Variant(FStatusText);
    else if (DispID == DISPID_TOOLBAR)
      Value = Variant(FProps.ToolBar);
    else
      return DISP_E_MEMBERNOTFOUND;
    return S_OK;
  });
}

HRESULT WebKitEngine::SetPropertyByID(DISPID DispID, const Variant& Value) {
  return Protect([&] {
    if (bool* Stored = BooleanProperty(DispID))
      *Stored = Value.AsBoolean();
    else if (DispID == DISPID_STATUSTEXT)
      FStatusText = Value.AsString();
    else if (DispID == DISPID_TOOLBAR)
      FProps.ToolBar = Value.AsInteger();
    else
      return DISP_E_MEMBERNOTFOUND;
    return S_OK;
  });
}

HRESULT WebKitEngine::TranslateAccelerator(TMsg& Msg) {
  return Protect([&] {
    if (THostCalls::TranslateAccelerator(*this, Msg))
      return S_OK;
    return HandleAccelerator(Msg) ? S_OK : S_FALSE;
  });
}

bool WebKitEngine::HandleAccelerator(const TMsg& Msg) {
  if (Msg.message != WM_KEYDOWN && Msg.message != WM_SYSKEYDOWN)
    return false;
  const auto Key = static_cast<std::uint16_t>(Msg.wParam & 0xFFFF);
  const bool Keyed = Msg.Event != nullptr && (Msg.Event->type == GDK_KEY_PRESS);
  const bool Ctrl = Keyed ? (Msg.Event->key.state & GDK_CONTROL_MASK) != 0 : IsKeyDown(VK_CONTROL);
  const bool Alt = Msg.message == WM_SYSKEYDOWN ||
                   (Keyed ? (Msg.Event->key.state & GDK_MOD1_MASK) != 0 : IsKeyDown(VK_MENU));
  Variant None, Out;
  if (Key == VK_F5 && !Ctrl && !Alt) {
    Variant Level(REFRESH_NORMAL);
    return Succeeded(Refresh2(Level));
  }
  if (Key == 'F' && Ctrl && !Alt)
    return Succeeded(ExecWB(OLECMDID_SHOWFIND, OLECMDEXECOPT_DODEFAULT, None, Out));
  if (Key == 'P' && Ctrl && !Alt)
    return Succeeded(ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_DODEFAULT, None, Out));
  if (Key == VK_LEFT && Alt && !Ctrl)
    return Succeeded(GoBack());
  if (Key == VK_RIGHT && Alt && !Ctrl)
    return Succeeded(GoForward());
  if (Key == VK_ESCAPE && !Ctrl && !Alt && webkit_web_view_is_loading(FView))
    return Succeeded(Stop());
  return false;
}

void WebKitEngine::LoadChanged(int Event) {
  switch (static_cast<WebKitLoadEvent>(Event)) {
  case WEBKIT_LOAD_STARTED:
    FCommitted = false;
    Raise(DISPID_DOWNLOADBEGIN, {});
    break;
  case WEBKIT_LOAD_COMMITTED: {
    FCommitted = true;
    const std::u16string Uri = Utf16(webkit_web_view_get_uri(FView));
    Raise(DISPID_NAVIGATECOMPLETE2, {Self(), Uri});
    // The address stands for the title until the page gives one, if it ever does.
    const std::u16string Title = FView != nullptr ? Utf16(webkit_web_view_get_title(FView)) : u"";
    const std::u16string Shown = Title.empty() ? Uri : Title;
    if (FView != nullptr && Shown != FTitle) {
      FTitle = Shown;
      Raise(DISPID_TITLECHANGE, {Shown});
    }
    break;
  }
  case WEBKIT_LOAD_FINISHED:
    Raise(DISPID_PROGRESSCHANGE, {std::int32_t{0}, std::int32_t{0}});
    Raise(DISPID_DOWNLOADCOMPLETE, {});
    if (FView != nullptr && FCommitted)
      Raise(DISPID_DOCUMENTCOMPLETE, {Self(), Utf16(webkit_web_view_get_uri(FView))});
    break;
  default:
    break;
  }
}

// Main-frame decisions are the ones for the address the engine was asked to load and
// those made while the view is idle (a link or script in a loaded page); WebKit's
// UI-process API does not say which frame a decision is for.
bool WebKitEngine::IsMainFrameDecision(const std::string& Uri) {
  if (!FPendingUri.empty() && SameAddress(Uri, FPendingUri)) {
    FPendingUri.clear();
    return true;
  }
  return !webkit_web_view_is_loading(FView);
}

bool WebKitEngine::DecideNavigation(WebKitPolicyDecision* Decision) {
  WebKitNavigationAction* Action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(Decision));
  const gchar* Address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(Action));
  const std::string Uri = Address != nullptr ? Address : "";
  const bool MainFrame = IsMainFrameDecision(Uri);
  ApplyHostSettings();
  if ((FOfflineFlag || FProps.Offline) && IsWebAddress(Uri)) {
    webkit_policy_decision_ignore(Decision);
    return true;
  }
  // The host's own translation is not translated again.
  const bool HostsOwn = !FTranslatedUri.empty() && SameAddress(Uri, FTranslatedUri);
  if (MainFrame && HostsOwn)
    FTranslatedUri.clear();
  else if (MainFrame) {
    const std::string Translated = THostCalls::TranslateUrl(*this, Uri);
    if (!Translated.empty() && FView != nullptr) {
      webkit_policy_decision_ignore(Decision);
      FTranslatedUri = Translated;
      LoadAddress(Translated, {});
      return true;
    }
  }
  std::vector<Variant> Params{
      Self(), Utf8ToUtf16(Uri), std::int32_t{0}, Variant(u""), Variant(), Variant(), false};
  Raise(DISPID_BEFORENAVIGATE2, Params);
  if (Params[6].AsBoolean()) {
    webkit_policy_decision_ignore(Decision);
    return true;
  }
  return false;
}

void WebKitEngine::ApplyHostSettings() {
  const std::uint32_t Flags = THostCalls::HostFlags(*this);
  const std::uint32_t Download = THostCalls::DownloadControl(*this);
  const auto Set = [&](const char* Name, bool On) {
    gboolean Current = FALSE;
    g_object_get(FSettings, Name, &Current, nullptr);
    if ((Current != FALSE) != On)
      g_object_set(FSettings, Name, On ? TRUE : FALSE, nullptr);
  };
  Set("auto-load-images", (Download & DLCTL_DLIMAGES) != 0);
  Set("enable-media", (Download & DLCTL_VIDEOS) != 0);
  Set("enable-javascript-markup", (Download & DLCTL_NO_SCRIPTS) == 0);
  FSilentDialogs = (Download & DLCTL_SILENT) != 0;
  FOfflineFlag = (Download & (DLCTL_OFFLINE | DLCTL_FORCEOFFLINE)) != 0;
  SetScrollHidden((Flags & DOCHOSTUIFLAG_SCROLL_NO) != 0);
}

void WebKitEngine::SetScrollHidden(bool Hidden) {
  if (Hidden == FScrollHidden)
    return;
  FScrollHidden = Hidden;
  webkit_user_content_manager_remove_all_style_sheets(FContentManager);
  if (!Hidden)
    return;
  WebKitUserStyleSheet* Sheet =
      webkit_user_style_sheet_new(NoScrollCss, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                  WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(FContentManager, Sheet);
  webkit_user_style_sheet_unref(Sheet);
}

GtkWidget* WebKitEngine::CreateNewWindow() {
  std::vector<Variant> Params{Variant(), false};
  Raise(DISPID_NEWWINDOW2, Params);
  if (Params[1].AsBoolean() || FView == nullptr)
    return nullptr;
  const DispatchPtr Browser = Params[0].AsDispatch();
  auto* Target = dynamic_cast<WebKitEngine*>(Browser.get());
  if (Target == nullptr || Target == this || !Target->FContainerAlive)
    return nullptr;
  return GTK_WIDGET(Target->AdoptRelatedView(FView));
}

void WebKitEngine::ReadyToShow() {
  WebKitWindowProperties* Window = webkit_web_view_get_window_properties(FView);
  gboolean ToolBar = FALSE, MenuBar = FALSE, StatusBar = FALSE, FullScreen = FALSE;
  g_object_get(Window, "toolbar-visible", &ToolBar, "menubar-visible", &MenuBar,
               "statusbar-visible", &StatusBar, "fullscreen", &FullScreen, nullptr);
  FProps.ToolBar = ToolBar != FALSE ? 1 : 0;
  FProps.MenuBar = MenuBar != FALSE;
  FProps.StatusBar = StatusBar != FALSE;
  FProps.FullScreen = FullScreen != FALSE;
  FProps.Visible = true;
  Raise(DISPID_ONTOOLBAR, {ToolBar != FALSE});
  Raise(DISPID_ONMENUBAR, {MenuBar != FALSE});
  Raise(DISPID_ONSTATUSBAR, {StatusBar != FALSE});
  Raise(DISPID_ONFULLSCREEN, {FullScreen != FALSE});
  Raise(DISPID_ONVISIBLE, {true});
}

bool WebKitEngine::ContextMenu(GdkEvent* Event, WebKitHitTestResult* Hit) {
  std::uint32_t Kind = CONTEXT_MENU_DEFAULT;
  if (webkit_hit_test_result_context_is_link(Hit))
    Kind = CONTEXT_MENU_ANCHOR;
  else if (webkit_hit_test_result_context_is_image(Hit))
    Kind = CONTEXT_MENU_IMAGE;
  else if (webkit_hit_test_result_context_is_editable(Hit))
    Kind = CONTEXT_MENU_CONTROL;
  else if (webkit_hit_test_result_context_is_selection(Hit))
    Kind = CONTEXT_MENU_TEXTSELECT;
  TPoint Point;
  gdouble X = 0, Y = 0;
  if (Event != nullptr && gdk_event_get_root_coords(Event, &X, &Y)) {
    Point = {static_cast<std::int32_t>(X), static_cast<std::int32_t>(Y)};
  } else if (GdkWindow* Window = gtk_widget_get_window(GTK_WIDGET(FView))) {
    // A menu asked for from the keyboard has no point: the view's corner stands in.
    gdk_window_get_origin(Window, &Point.x, &Point.y);
  }
  return THostCalls::ShowContextMenu(*this, Kind, Point);
}

bool WebKitEngine::ScriptDialog(WebKitScriptDialog* Dialog) {
  const WebKitScriptDialogType Type = webkit_script_dialog_get_dialog_type(Dialog);
  if (Type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
    return false;
  if (FSilentDialogs || FProps.Silent)
    return true;
  const std::u16string Text = Utf16(webkit_script_dialog_get_message(Dialog));
  std::int32_t Result = 0;
  const std::int32_t Style =
      Type == WEBKIT_SCRIPT_DIALOG_ALERT ? MB_OK_EXCLAMATION : MB_OKCANCEL_QUESTION;
  if (!THostCalls::ShowMessage(*this, Text, Style, Result))
    return false;
  if (Type == WEBKIT_SCRIPT_DIALOG_CONFIRM)
    webkit_script_dialog_confirm_set_confirmed(Dialog, Result == IDOK);
  else if (Type == WEBKIT_SCRIPT_DIALOG_PROMPT && Result == IDOK)
    webkit_script_dialog_prompt_set_text(Dialog,
                                         webkit_script_dialog_prompt_get_default_text(Dialog));
  return true;
}

void WebKitEngine::WebProcessTerminated() {
  FTerminatedUri = FLastUri.empty() ? std::string(HomePageUrl) : FLastUri;
  FCommitted = false;
  const std::string Page = CrashedPage(FTerminatedUri);
  webkit_web_view_load_alternate_html(FView, Page.c_str(), FTerminatedUri.c_str(), nullptr);
}

void WebKitEngine::HistoryChanged() {
  const bool Back = webkit_web_view_can_go_back(FView) != FALSE;
  const bool Forward = webkit_web_view_can_go_forward(FView) != FALSE;
  if (Back != FCanGoBack) {
    FCanGoBack = Back;
    Raise(DISPID_COMMANDSTATECHANGE, {CSC_NAVIGATEBACK, Back});
  }
  if (FView != nullptr && Forward != FCanGoForward) {
    FCanGoForward = Forward;
    Raise(DISPID_COMMANDSTATECHANGE, {CSC_NAVIGATEFORWARD, Forward});
  }
}

TEngineFactory WebKitEngineFactory() {
  return [] { return std::shared_ptr<IWebBrowserEngine>(WebKitEngine::Create()); };
}

} // namespace Quorvel
