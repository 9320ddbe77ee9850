#pragma once

#include "browser/HostUI.h"
#include "browser/WebBrowserEngine.h"
#include "engine/EngineFactory.h"

#include <memory>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitSettings WebKitSettings;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;
typedef struct _WebKitNavigationAction WebKitNavigationAction;
typedef struct _WebKitHitTestResult WebKitHitTestResult;
typedef struct _WebKitScriptDialog WebKitScriptDialog;

namespace Quorvel {

class TEngineDialogs;

// The real engine: one WebKitWebView inside a container, the engine's window, so that the
// view can be replaced by one related to an opener when a page opens a new window.
// Made only through Create, because events hand the engine itself out as an object.
class WebKitEngine final : public IWebBrowserEngine,
                           public IWebBrowser2,
                           public IOleInPlaceActiveObject,
                           public std::enable_shared_from_this<WebKitEngine> {
  struct TPrivate {};

public:
  static std::shared_ptr<WebKitEngine> Create();
  explicit WebKitEngine(TPrivate);
  ~WebKitEngine() override;
  WebKitEngine(const WebKitEngine&) = delete;
  WebKitEngine& operator=(const WebKitEngine&) = delete;

  // IUnknown
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;

  // IWebBrowserEngine
  Gtk::Widget& Window() override;
  void SetClientSite(IUnknown* Site) override;
  void Advise(IEngineEventSink* Sink) override;
  void Close() override;

  // IDispatch: the member `document`.
  Variant GetProperty(std::u16string_view Name) override;
  Variant CallMethod(std::u16string_view Name, std::span<const Variant> Args) override;

  // IWebBrowser2
  HRESULT GoBack() override;
  HRESULT GoForward() override;
  HRESULT GoHome() override;
  HRESULT Refresh2(Variant& Level) override;
  HRESULT Stop() override;
  HRESULT Navigate2(Variant& URL, Variant& Flags, Variant& TargetFrameName, Variant& PostData,
                    Variant& Headers) override;
  HRESULT ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, Variant& pvaIn,
                 Variant& pvaOut) override;
  HRESULT get_Document(DispatchPtr& Document) override;
  HRESULT GetPropertyByID(DISPID DispID, Variant& Value) override;
  HRESULT SetPropertyByID(DISPID DispID, const Variant& Value) override;
  HRESULT ShowElement(const TElementPlace* Place, const std::u16string& Label,
                      std::function<void(bool Shown)> Done) override;

  // IOleInPlaceActiveObject
  HRESULT TranslateAccelerator(TMsg& Msg) override;

  // The view; null once the engine's window is destroyed.
  WebKitWebView* View() const { return FView; }
  // The dialogs of ExecWB.
  TEngineDialogs& Dialogs() const { return *FDialogs; }

private:
  // The signal trampolines (EngineSignals.cpp) and the calls on the site (HostCalls.h).
  struct TSignals;
  struct THostCalls;
  friend struct TSignals;
  friend struct THostCalls;
  void ConnectContainer();
  void ConnectView(WebKitWebView* View);

  // The view inside the engine's window, and the events (WebKitEngine.cpp).
  void AttachView(WebKitWebView* View);
  void DetachView();
  void ContainerDestroyed();
  // Replaces the view by one related to Opener's and gives it out for the new window.
  WebKitWebView* AdoptRelatedView(WebKitWebView* Opener);
  void Raise(DISPID DispID, std::vector<Variant>& Params);
  void Raise(DISPID DispID, std::vector<Variant>&& Params) { Raise(DispID, Params); }
  DispatchPtr Self();

  // The operations and properties (EngineOperations.cpp).
  template <typename F> HRESULT Protect(F&& Operation) noexcept;
  HRESULT LoadAddress(const std::string& Uri, const std::u16string& Headers);
  bool HandleAccelerator(const TMsg& Msg);
  bool* BooleanProperty(DISPID DispID);

  // Which navigations go ahead, and the host's settings for them (NavigationPolicy.cpp).
  bool IsMainFrameDecision(const std::string& Uri, WebKitNavigationAction* Action);
  bool DecideNavigation(WebKitPolicyDecision* Decision);
  void ApplyHostSettings();
  void SetScrollHidden(bool Hidden);

  // What the view's signals do (EngineEvents.cpp; the crash page in CrashPage.cpp).
  void LoadChanged(int Event);
  GtkWidget* CreateNewWindow();
  void ReadyToShow();
  bool ContextMenu(GdkEvent* Event, WebKitHitTestResult* Hit);
  bool ScriptDialog(WebKitScriptDialog* Dialog);
  void WebProcessTerminated();
  void HistoryChanged();
  void UriChanged();

  GtkWidget* FContainer = nullptr;
  bool FContainerAlive = true;
  WebKitWebView* FView = nullptr;
  WebKitSettings* FSettings = nullptr;
  WebKitUserContentManager* FContentManager = nullptr;
  IUnknown* FSite = nullptr;
  IEngineEventSink* FSink = nullptr;
  std::uint32_t FRefCount = 0;
  // The dialogs of ExecWB (dialogs/EngineDialogs.h).
  std::unique_ptr<TEngineDialogs> FDialogs;

  std::u16string FStatusText;
  std::u16string FTitle;
  std::string FLastUri;
  std::string FTerminatedUri;
  bool FCommitted = false;
  bool FCanGoBack = false;
  bool FCanGoForward = false;
  bool FSilentDialogs = false;
  bool FScrollHidden = false;
  bool FOfflineFlag = false;
  // Once an outline was drawn, each navigation removes it, also from the page it leaves, which
  // may come back from the page cache.
  bool FOutlineDrawn = false;
  // A page gets one new window per user action: a click or a key in the view.
  bool FMayOpenWindow = true;
  std::string FPendingUri;
  std::string FTranslatedUri;

  struct TProperties {
    bool Visible = true;
    bool StatusBar = true;
    std::int32_t ToolBar = 1;
    bool MenuBar = true;
    bool FullScreen = false;
    bool Offline = false;
    bool Silent = false;
    bool RegisterAsBrowser = false;
    bool RegisterAsDropTarget = true;
    bool TheaterMode = false;
    bool AddressBar = true;
    bool Resizable = true;
  } FProps;
};

} // namespace Quorvel
