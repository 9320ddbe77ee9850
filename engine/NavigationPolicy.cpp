#include "engine/HostCalls.h"
#include "engine/WebKitEngine.h"
#include "platform/WideString.h"

#include <webkit2/webkit2.h>

namespace Quorvel {

namespace {

constexpr const char* NoScrollCss =
    "html, body { overflow: hidden !important; } ::-webkit-scrollbar { display: none !important; }";

bool IsWebAddress(const std::string& Uri) {
  return Uri.starts_with("http://") || Uri.starts_with("https://");
}

bool SameAddress(const std::string& A, const std::string& B) {
  return A == B || A == B + "/" || A + "/" == B;
}

} // namespace

// Main-frame decisions are the ones for the address the engine was asked to load and
// those the user makes in a loaded page (a link, a form, the history); WebKit's UI-process
// API does not say which frame a decision is for. A script's navigation may be a frame's:
// a page can keep re-navigating a hidden frame. When it is the top page's after all, its
// address arrives with NavigateComplete2.
bool WebKitEngine::IsMainFrameDecision(const std::string& Uri, WebKitNavigationAction* Action) {
  if (!FPendingUri.empty() && SameAddress(Uri, FPendingUri)) {
    FPendingUri.clear();
    return true;
  }
  if (webkit_web_view_is_loading(FView))
    return false;
  return webkit_navigation_action_is_user_gesture(Action) ||
         webkit_navigation_action_get_navigation_type(Action) != WEBKIT_NAVIGATION_TYPE_OTHER;
}

bool WebKitEngine::DecideNavigation(WebKitPolicyDecision* Decision) {
  WebKitNavigationAction* Action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(Decision));
  const gchar* Address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(Action));
  const std::string Uri = Address != nullptr ? Address : "";
  const bool MainFrame = IsMainFrameDecision(Uri, Action);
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
  // pDisp is the browser object of the navigating frame: the engine's own for the top page;
  // a frame has none of its own here.
  std::vector<Variant> Params{MainFrame ? Variant(Self()) : Variant(DispatchPtr()),
                              Utf8ToUtf16(Uri),
                              std::int32_t{0},
                              Variant(u""),
                              Variant(),
                              Variant(),
                              false};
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

} // namespace Quorvel
