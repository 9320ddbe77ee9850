/*
 * Turns what a web view reports into events for the host, and lets the host decide on its menus,
 * dialogs and new windows. A load passes through LoadChanged as start, commit and finish.
 * FCommitted records whether the commit was reached, which also helps UriChanged tell a move
 * within a page from a load. A handler called by Raise may leave the engine without a view, so
 * FView is tested again before it is used after an event.
 */
#include "engine/ElementOutline.h"
#include "engine/EngineText.h"
#include "engine/HostCalls.h"
#include "engine/WebKitEngine.h"

#include <webkit2/webkit2.h>

namespace Quorvel {

namespace {

constexpr std::int32_t IDOK = 1;
constexpr std::int32_t MB_OK_EXCLAMATION = 0x30;
constexpr std::int32_t MB_OKCANCEL_QUESTION = 0x21;

} // namespace

void WebKitEngine::LoadChanged(int Event) {
  switch (static_cast<WebKitLoadEvent>(Event)) {
  case WEBKIT_LOAD_STARTED:
    FCommitted = false;
    // Without a place the script only clears. The flag spares the call as long as no outline was
    // ever asked for.
    if (FOutlineDrawn && FView != nullptr)
      RunOutlineScript(FView, nullptr, {}, {});
    Raise(DISPID_DOWNLOADBEGIN, {});
    break;
  case WEBKIT_LOAD_COMMITTED: {
    FCommitted = true;
    if (FOutlineDrawn && FView != nullptr)
      RunOutlineScript(FView, nullptr, {}, {});
    const std::u16string Uri = Utf16(webkit_web_view_get_uri(FView));
    Raise(DISPID_NAVIGATECOMPLETE2, {Self(), Uri});
    // A page without a title leaves none behind from the page before it.
    const std::u16string Title = FView != nullptr ? Utf16(webkit_web_view_get_title(FView)) : u"";
    if (FView != nullptr && Title != FTitle) {
      FTitle = Title;
      Raise(DISPID_TITLECHANGE, {Title});
    }
    break;
  }
  case WEBKIT_LOAD_FINISHED:
    Raise(DISPID_PROGRESSCHANGE, {std::int32_t{0}, std::int32_t{0}});
    Raise(DISPID_DOWNLOADCOMPLETE, {});
    // A load that ends before its commit finishes the download but completes no document.
    if (FView != nullptr && FCommitted)
      Raise(DISPID_DOCUMENTCOMPLETE, {Self(), Utf16(webkit_web_view_get_uri(FView))});
    break;
  default:
    break;
  }
}

// A page that asks for many windows in one click gets the first; the rest give null.
GtkWidget* WebKitEngine::CreateNewWindow() {
  if (!FMayOpenWindow)
    return nullptr;
  // The handler answers by writing into the list: the new browser into the first entry, the wish
  // to cancel into the second. Both are read back after Raise, so the list needs a name here.
  std::vector<Variant> Params{Variant(), false};
  Raise(DISPID_NEWWINDOW2, Params);
  if (Params[1].AsBoolean() || FView == nullptr)
    return nullptr;
  const DispatchPtr Browser = Params[0].AsDispatch();
  auto* Target = dynamic_cast<WebKitEngine*>(Browser.get());
  // Refuses an engine of another kind, this engine itself, and one whose container is gone.
  if (Target == nullptr || Target == this || !Target->FContainerAlive)
    return nullptr;
  FMayOpenWindow = false;
  return GTK_WIDGET(Target->AdoptRelatedView(FView));
}

// The page's own address changes that load nothing (history.pushState and replaceState,
// a jump to a fragment) complete a navigation of the top page as a load does.
void WebKitEngine::UriChanged() {
  const gchar* Address = webkit_web_view_get_uri(FView);
  if (Address == nullptr || *Address == '\0')
    return;
  // While a load runs, the commit raises the event, so it must not be raised here too. With a
  // loaded page at /a, a pushState to /b raises it once; a second report of /b finds FLastUri
  // equal and stays quiet.
  const bool SameDocument = FCommitted && !webkit_web_view_is_loading(FView) && FLastUri != Address;
  FLastUri = Address;
  if (SameDocument)
    Raise(DISPID_NAVIGATECOMPLETE2, {Self(), Utf16(Address)});
}

void WebKitEngine::ReadyToShow() {
  WebKitWindowProperties* Window = webkit_web_view_get_window_properties(FView);
  // g_object_get writes a gboolean, which is wider than bool, so the fields of FProps cannot
  // receive the values directly.
  gboolean ToolBar = FALSE, MenuBar = FALSE, StatusBar = FALSE, FullScreen = FALSE;
  g_object_get(Window, "toolbar-visible", &ToolBar, "menubar-visible", &MenuBar,
               "statusbar-visible", &StatusBar, "fullscreen", &FullScreen, nullptr);
  // Everything is stored before the first event, so a handler that reads a property already finds
  // the new value.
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
  // The order decides mixed cases: an image inside a link gets the link's menu.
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
  // Counts as handled with no answer set, so a confirm stays unconfirmed and a prompt returns no
  // text.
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

void WebKitEngine::HistoryChanged() {
  // Both states are read before the first event, because the view may be gone after it.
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

} // namespace Quorvel
