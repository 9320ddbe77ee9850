#include "engine/PageLoader.h"

#include "engine/NestedWait.h"
#include "engine/WebKitEngine.h"
#include "platform/Application.h"
#include "platform/OleError.h"
#include "platform/WideString.h"

#include <webkit2/webkit2.h>

#include <string_view>

namespace Quorvel {

namespace {

struct TLoadState {
  bool Started = false;
  bool Finished = false;
  std::string Error;
};

void LoadChanged(WebKitWebView*, WebKitLoadEvent Event, gpointer Data) {
  auto& State = *static_cast<TLoadState*>(Data);
  if (Event == WEBKIT_LOAD_STARTED)
    State.Started = true;
  else if (Event == WEBKIT_LOAD_FINISHED && State.Started)
    State.Finished = true;
}

gboolean LoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* Uri, GError* Error, gpointer Data) {
  auto& State = *static_cast<TLoadState*>(Data);
  Application().Guard(
      [&] { State.Error = std::string(Uri ? Uri : "") + ": " + (Error ? Error->message : ""); });
  return FALSE;
}

// The view's load handlers for one wait.
class TLoadScope {
public:
  TLoadScope(WebKitWebView* View, TLoadState& State) : FView(WEBKIT_WEB_VIEW(g_object_ref(View))) {
    FChanged = g_signal_connect(FView, "load-changed", G_CALLBACK(LoadChanged), &State);
    FFailed = g_signal_connect(FView, "load-failed", G_CALLBACK(LoadFailed), &State);
  }
  ~TLoadScope() {
    for (const gulong Handler : {FChanged, FFailed})
      if (g_signal_handler_is_connected(FView, Handler))
        g_signal_handler_disconnect(FView, Handler);
    g_object_unref(FView);
  }
  TLoadScope(const TLoadScope&) = delete;
  TLoadScope& operator=(const TLoadScope&) = delete;

private:
  WebKitWebView* FView;
  gulong FChanged = 0, FFailed = 0;
};

} // namespace

void LoadPage(WebKitEngine& Engine, const std::string& Address, std::chrono::milliseconds Timeout) {
  WebKitWebView* View = Engine.View();
  if (!View)
    throw EOleError(E_UNEXPECTED, "ブラウザの表示がありません");
  TLoadState State;
  const TLoadScope Scope(View, State);
  Variant Url(Utf8ToUtf16(Address)), Empty, Flags(std::int32_t(0));
  OleCheck(Engine.Navigate2(Url, Flags, Empty, Empty, Empty), "ページを開けません: " + Address);
  const bool Finished = NestedWait([&] { return State.Finished; }, Timeout);
  if (!State.Error.empty())
    throw EOleError(E_FAIL, "ページを読み込めませんでした: " + State.Error);
  if (!Finished)
    throw EOleError(E_TIMEOUT, "ページの読み込みが時間内に終わりませんでした: " + Address);
  // A server that cannot be reached gives no failure signal: the view ends at about:blank.
  const char* Shown = webkit_web_view_get_uri(View);
  if (Shown && std::string_view(Shown) == "about:blank" && Address != "about:blank")
    throw EOleError(E_FAIL, "ページを読み込めませんでした: " + Address);
}

} // namespace Quorvel
