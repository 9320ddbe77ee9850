/*
 * Carries out the host's commands on the web view: navigation, refresh, properties, dialogs,
 * outlines and keys. Most of them run inside Protect, which refuses when there is no view and
 * turns exceptions into result codes. A typed address goes from Navigate2 through
 * TypedAddressToUri to LoadAddress, where GoHome and the refresh after a lost web process also end
 * up. FTerminatedUri holds the address of such a lost page; it redirects the next refresh and is
 * cleared by going back, forward or to another address.
 */
#include "engine/Address.h"
#include "engine/ElementOutline.h"
#include "engine/EngineText.h"
#include "engine/HomePage.h"
#include "engine/HostCalls.h"
#include "engine/WebKitEngine.h"
#include "engine/dialogs/EngineDialogs.h"
#include "engine/snapshot/DocumentSnapshot.h"
#include "platform/Application.h"
#include "platform/OleError.h"
#include "platform/StrUtils.h"
#include "platform/WideString.h"

#include <webkit2/webkit2.h>

#include <chrono>
#include <utility>

namespace Quorvel {

namespace {

// The snapshot of a window's page: the page has loaded (the Analyze command reads it only when
// the engine is not busy), so the wait is for the in-page walk alone, and the window answers
// input meanwhile. Measured on two cores of a busy machine, a 300,000-element page took up to
// 7.7 s and a page with 50 MB of text about 8 s; 15 s gives such pages room and still ends a
// page stuck in a script of its own while the user is waiting. The analysis tool waits 30 s
// by default because its time limit also covers loading the page from the network.
constexpr auto SnapshotTimeout = std::chrono::seconds(15);

void AppendHeaders(SoupMessageHeaders* Http, const std::string& Lines) {
  std::size_t Start = 0;
  while (Start < Lines.size()) {
    std::size_t End = Lines.find('\n', Start);
    // The last line needs no newline: Start then becomes the size plus 1, which ends the loop.
    if (End == std::string::npos)
      End = Lines.size();
    const std::string Line = Lines.substr(Start, End - Start);
    // Only the first colon divides the line, so "Host: a:80" gives the name "Host" and the value
    // "a:80". A line with no colon or no name is skipped.
    const std::size_t Colon = Line.find(':');
    const std::string Name = Colon != std::string::npos ? Trim(Line.substr(0, Colon)) : "";
    if (!Name.empty())
      soup_message_headers_append(Http, Name.c_str(), Trim(Line.substr(Colon + 1)).c_str());
    Start = End + 1;
  }
}

// The document's early-bound face, read from the engine's view at each call.
class TViewDocument final : public IDispatch, public IHTMLDocument2 {
public:
  // Held weakly, so a document the host keeps does not keep the engine alive. Once the engine or
  // its view is gone, the getters answer E_UNEXPECTED.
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
    // Access by name uses the same getters, with OleCheck turning their error codes into
    // exceptions.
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

// Tests the view first, so an operation may use FView at its start without a test of its own. An
// EOleError passes on its own code; any other exception goes to the application's handler and
// becomes E_FAIL. Since the function is noexcept, nothing may escape it.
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
  // With no page yet the answer is an empty Variant, not an error. This method runs outside
  // Protect, so exceptions reach its caller.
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
    // Otherwise a later refresh would load the lost page's address instead of reloading the page
    // reached here.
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
    // Posting is not supported, but an empty, null or zero-length value counts as no post data and
    // lets the navigation go on.
    if (!PostData.IsEmpty() && PostData.VarType() != VT_NULL && !PostData.AsString().empty())
      return E_NOTIMPL;
    const std::string Uri = TypedAddressToUri(Utf16ToUtf8(URL.AsString()));
    // A blank address succeeds without loading anything, so the current page stays.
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
  // The header list is null when the request is not HTTP, as for a file; the address then loads
  // without the extra headers.
  if (SoupMessageHeaders* Http = webkit_uri_request_get_http_headers(Request))
    AppendHeaders(Http, Utf16ToUtf8(Headers));
  webkit_web_view_load_request(FView, Request);
  g_object_unref(Request);
  return S_OK;
}

HRESULT WebKitEngine::ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, Variant& pvaIn,
                             Variant& pvaOut) {
  // A dialog runs its own loop, in which the page may close its tab.
  const auto Keep = weak_from_this().lock();
  return Protect([&] { return FDialogs->Exec(cmdID, cmdexecopt, pvaIn, pvaOut); });
}

HRESULT WebKitEngine::get_Document(DispatchPtr& Document) {
  // Cleared before the call is tried, so a failure leaves no earlier document behind. With a view
  // but no address, the result is S_OK and a null document.
  Document = nullptr;
  return Protect([&] {
    if (webkit_web_view_get_uri(FView) != nullptr)
      Document = std::make_shared<TViewDocument>(weak_from_this());
    return S_OK;
  });
}

HRESULT WebKitEngine::ShowElement(const TElementPlace* Place, const std::u16string& Label,
                                  std::function<void(bool Shown)> Done) {
  return Protect([&] {
    // Once set, this stays set even when a null Place clears the outline; LoadChanged relies on it
    // to know that clearing may be needed.
    FOutlineDrawn = FOutlineDrawn || Place != nullptr;
    RunOutlineScript(FView, Place, Utf16ToUtf8(Label),
                     [Engine = weak_from_this(), Done = std::move(Done)](bool Shown) {
                       // The script answers after this method has returned, when the engine or its
                       // view may be gone. In that case Done is dropped without being called.
                       const auto Alive = Engine.lock();
                       if (Alive && Alive->FView != nullptr && Done)
                         Done(Shown);
                     });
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
    // The name and the busy state are missing from this chain because they can only be read;
    // setting them gives DISP_E_MEMBERNOTFOUND.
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
    // The host has the first say, so its own shortcuts win over those of the engine. S_FALSE tells
    // the caller that neither used the key.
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
  // The event's state belongs to the moment of the key press, so it is preferred; IsKeyDown serves
  // messages that carry no key press event.
  const bool Ctrl = Keyed ? (Msg.Event->key.state & GDK_CONTROL_MASK) != 0 : IsKeyDown(VK_CONTROL);
  const bool Alt = Msg.message == WM_SYSKEYDOWN ||
                   (Keyed ? (Msg.Event->key.state & GDK_MOD1_MASK) != 0 : IsKeyDown(VK_MENU));
  Variant None, Out;
  if (Key == VK_F5 && !Ctrl && !Alt) {
    Variant Level(REFRESH_NORMAL);
    return Succeeded(Refresh2(Level));
  }
  // Virtual key codes of letters equal the capital letters, so Shift and Caps Lock make no
  // difference here.
  if (Key == 'F' && Ctrl && !Alt)
    return Succeeded(ExecWB(OLECMDID_SHOWFIND, OLECMDEXECOPT_DODEFAULT, None, Out));
  if (Key == 'P' && Ctrl && !Alt)
    return Succeeded(ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_DODEFAULT, None, Out));
  // With nothing to go back to, GoBack gives E_FAIL and the key counts as unused.
  if (Key == VK_LEFT && Alt && !Ctrl)
    return Succeeded(GoBack());
  if (Key == VK_RIGHT && Alt && !Ctrl)
    return Succeeded(GoForward());
  // Escape is taken only while a load can be stopped; otherwise it stays free for others.
  if (Key == VK_ESCAPE && !Ctrl && !Alt && webkit_web_view_is_loading(FView))
    return Succeeded(Stop());
  return false;
}

} // namespace Quorvel
