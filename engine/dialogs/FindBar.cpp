/*
 * Drives WebKit's find controller from a tool bar and shows what it reports back. Typing or
 * toggling an option runs Search, which asks for a count and a search; the answers come later as
 * signals that set the status text and the error mark. The view may change between uses, so the
 * methods that act on the search go through Controller, which asks FView again and moves the
 * signal handlers when the controller is a different one.
 */
#include "engine/dialogs/FindBar.h"

#include "engine/dialogs/DialogWindows.h"
#include "platform/Application.h"

#include <webkit2/webkit2.h>

namespace Quorvel {

namespace {

// Beyond this many the bar says "1000 件以上": counting all of a huge page would be slow.
constexpr guint MaxMatches = 1000;

} // namespace

TFindBar::TFindBar(std::function<WebKitWebView*()> View)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 4), FView(std::move(View)), FCaption("検索(_F):", true),
      FMatchCase("大小文字を区別(_M)", true), FWrapAround("折り返す(_W)", true) {
  set_name("FindBar");
  set_border_width(2);
  SetAccessible(*this, "検索", ATK_ROLE_TOOL_BAR);
  FCaption.set_mnemonic_widget(FText);
  FText.set_width_chars(16);
  SetAccessible(FText, "検索する文字列");
  MakeIconButton(FPrevious, "go-up-symbolic", "前を検索");
  MakeIconButton(FNext, "go-down-symbolic", "次を検索");
  MakeIconButton(FClose, "window-close-symbolic", "検索バーを閉じる");
  // Set before the handlers below are connected, so building the bar starts no search.
  FWrapAround.set_active(true);
  FStatus.set_width_chars(10);
  FStatus.set_xalign(0);
  FStatus.set_ellipsize(Pango::ELLIPSIZE_END);
  SetAccessible(FStatus, "検索結果", ATK_ROLE_STATUSBAR);
  pack_start(FCaption, false, false);
  pack_start(FText, false, false);
  pack_start(FPrevious, false, false);
  pack_start(FNext, false, false);
  pack_start(FStatus, true, true);
  pack_start(FMatchCase, false, false);
  pack_start(FWrapAround, false, false);
  pack_start(FClose, false, false);
  show_all_children();

  FText.signal_search_changed().connect([this] { Search(); });
  FText.signal_activate().connect([this] { FindNext(); });
  FText.signal_stop_search().connect([this] { Close(); });
  // The false connects this ahead of the entry's own handler, which would take Shift+Enter as a
  // plain activation and search forwards.
  FText.signal_key_press_event().connect(sigc::mem_fun(*this, &TFindBar::TextKeyPressed), false);
  FPrevious.signal_clicked().connect([this] { FindPrevious(); });
  FNext.signal_clicked().connect([this] { FindNext(); });
  FClose.signal_clicked().connect([this] { Close(); });
  FMatchCase.signal_toggled().connect([this] { Search(); });
  FWrapAround.signal_toggled().connect([this] { Search(); });
}

TFindBar::~TFindBar() {
  Disconnect();
}

void TFindBar::Open() {
  show();
  FText.grab_focus();
  // Close ended the search, so text left from last time is searched again to bring back its
  // highlight and count.
  if (!FText.get_text().empty())
    Search();
}

void TFindBar::Close() {
  if (WebKitFindController* C = Controller())
    webkit_find_controller_search_finish(C);
  hide();
  if (WebKitWebView* View = FView())
    gtk_widget_grab_focus(GTK_WIDGET(View));
}

WebKitFindController* TFindBar::Controller() {
  WebKitWebView* View = FView();
  WebKitFindController* Current =
      View != nullptr ? webkit_web_view_get_find_controller(View) : nullptr;
  // FController holds a reference, so its address cannot be reused by a new controller: equal
  // pointers mean the same one, already connected. Two nulls are equal too.
  if (Current == FController)
    return Current;
  Disconnect();
  if (Current == nullptr)
    return nullptr;
  FController = WEBKIT_FIND_CONTROLLER(g_object_ref(Current));
  g_signal_connect(Current, "found-text", G_CALLBACK(&FoundText), this);
  g_signal_connect(Current, "failed-to-find-text", G_CALLBACK(&FailedToFind), this);
  g_signal_connect(Current, "counted-matches", G_CALLBACK(&CountedMatches), this);
  return Current;
}

void TFindBar::Disconnect() {
  if (FController == nullptr)
    return;
  // The handlers carry a raw pointer to this bar and the controller can outlive it, so they go
  // before the reference is released.
  g_signal_handlers_disconnect_by_data(FController, this);
  g_object_unref(FController);
  FController = nullptr;
}

unsigned TFindBar::Options() const {
  unsigned Options = WEBKIT_FIND_OPTIONS_NONE;
  if (!FMatchCase.get_active())
    Options |= WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE;
  if (FWrapAround.get_active())
    Options |= WEBKIT_FIND_OPTIONS_WRAP_AROUND;
  return Options;
}

void TFindBar::Search() {
  WebKitFindController* C = Controller();
  if (C == nullptr)
    return;
  const std::string Text = FText.get_text();
  // Cleared before the new search, so that a miss is not reported as "no more matches" on the
  // strength of an earlier text's count.
  FMatches = 0;
  if (Text.empty()) {
    // An emptied field ends the search and leaves neither a count nor an error mark.
    webkit_find_controller_search_finish(C);
    FStatus.set_text("");
    FText.get_style_context()->remove_class("error");
    return;
  }
  // The count is of the whole page, wherever the search starts.
  webkit_find_controller_count_matches(C, Text.c_str(), Options() | WEBKIT_FIND_OPTIONS_WRAP_AROUND,
                                       MaxMatches);
  webkit_find_controller_search(C, Text.c_str(), Options(), MaxMatches);
}

void TFindBar::FindNext() {
  if (FText.get_text().empty())
    return;
  if (WebKitFindController* C = Controller())
    webkit_find_controller_search_next(C);
}

void TFindBar::FindPrevious() {
  if (FText.get_text().empty())
    return;
  if (WebKitFindController* C = Controller())
    webkit_find_controller_search_previous(C);
}

void TFindBar::ShowCount(unsigned Count) {
  FMatches = Count;
  FText.get_style_context()->remove_class("error");
  // MaxMatches is the limit given to the count, so 1000 is shown as "or more" while 999 is shown
  // as it is.
  FStatus.set_text(Count >= MaxMatches ? "1000 件以上" : std::to_string(Count) + " 件");
}

void TFindBar::ShowNotFound() {
  FText.get_style_context()->add_class("error");
  // With matches already counted, a failure means that stepping ran past the last one; with none
  // counted, the text was not found.
  FStatus.set_text(FMatches > 0 ? "これ以上見つかりません" : "見つかりません");
}

bool TFindBar::TextKeyPressed(GdkEventKey* Event) {
  const bool Enter = Event->keyval == GDK_KEY_Return || Event->keyval == GDK_KEY_KP_Enter;
  if (!Enter || (Event->state & GDK_SHIFT_MASK) == 0)
    return false;
  FindPrevious();
  // True stops the event here, so the entry does not also emit activate and step forwards.
  return true;
}

void TFindBar::FoundText(WebKitFindController*, guint, gpointer Data) {
  // The signal is emitted from C code, through which no C++ exception may unwind, so the handlers
  // do their work inside Guard.
  Application().Guard([&] {
    auto* Bar = static_cast<TFindBar*>(Data);
    Bar->FText.get_style_context()->remove_class("error");
  });
}

void TFindBar::FailedToFind(WebKitFindController*, gpointer Data) {
  Application().Guard([&] { static_cast<TFindBar*>(Data)->ShowNotFound(); });
}

void TFindBar::CountedMatches(WebKitFindController*, guint Count, gpointer Data) {
  Application().Guard([&] {
    auto* Bar = static_cast<TFindBar*>(Data);
    if (Count == 0)
      Bar->ShowNotFound();
    else
      Bar->ShowCount(Count);
  });
}

} // namespace Quorvel
