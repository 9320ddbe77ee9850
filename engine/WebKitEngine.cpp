/*
 * Owns one web view inside a box container and lets the view be exchanged while the container,
 * which the host shows as the engine's window, stays. AttachView takes a reference and resets the
 * page state; DetachView disconnects, destroys and releases. A view must therefore be detached
 * before the next one is attached, or its reference is lost. Shared pointers decide how long the
 * engine lives: FRefCount is only a number, and Release deletes nothing.
 */
#include "engine/WebKitEngine.h"

#include "engine/WebContext.h"
#include "engine/dialogs/EngineDialogs.h"

#include <gtkmm/widget.h>
#include <webkit2/webkit2.h>

namespace Quorvel {

std::shared_ptr<WebKitEngine> WebKitEngine::Create() {
  return std::make_shared<WebKitEngine>(TPrivate{});
}

WebKitEngine::WebKitEngine(TPrivate) {
  WebKitWebContext* Context = SharedWebContext();
  FContainer = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  g_object_ref_sink(FContainer);
  ConnectContainer();
  FDialogs = std::make_unique<TEngineDialogs>(
      FContainer, [this] { return FView; },
      [this] { return std::shared_ptr<void>(weak_from_this().lock()); });
  FSettings = webkit_settings_new();
  FContentManager = webkit_user_content_manager_new();
  AttachView(
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", Context, "settings",
                                   FSettings, "user-content-manager", FContentManager, nullptr)));
}

WebKitEngine::~WebKitEngine() {
  // The dialogs go first because their callbacks use this object. Further down, the container's
  // handlers that carry this object are cut before the container is destroyed, so its destruction
  // cannot call into a half-destroyed engine.
  FDialogs.reset();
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
  ConnectView(FView);
}

void WebKitEngine::DetachView() {
  if (FView == nullptr)
    return;
  WebKitWebView* Old = FView;
  // Cleared before the view is destroyed, so code that runs meanwhile sees no view and a nested
  // call returns at once.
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

// The sink and the site are dropped first, so nothing that happens while the view goes reaches the
// host through them. The container stays until the destructor.
void WebKitEngine::Close() {
  FSink = nullptr;
  FSite = nullptr;
  DetachView();
}

void WebKitEngine::Raise(DISPID DispID, std::vector<Variant>& Params) {
  if (FSink != nullptr)
    FSink->Invoke(DispID, Params);
}

// Null while the engine is being constructed or destroyed, when no shared pointer owns it.
// Otherwise the result is built on the owning pointer, not on FRefCount.
DispatchPtr WebKitEngine::Self() {
  const auto Engine = weak_from_this().lock();
  if (!Engine)
    return nullptr;
  return DispatchPtr(Engine, static_cast<IWebBrowser2*>(Engine.get()));
}

TEngineFactory WebKitEngineFactory() {
  return [] { return std::shared_ptr<IWebBrowserEngine>(WebKitEngine::Create()); };
}

} // namespace Quorvel
