#include "platform/Memo.h"

#include "platform/WideString.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/window.h>

#include <algorithm>

namespace Quorvel {

void TMemoLines::Clear() {
  if (FUpdateCount > 0) {
    FCleared = true;
    FPending.clear();
    return;
  }
  FOwner.SetText({});
}

void TMemoLines::Add(std::string Line) {
  if (FUpdateCount > 0) {
    FPending.push_back(std::move(Line));
    return;
  }
  FOwner.AppendText(Line + '\n');
}

void TMemoLines::EndUpdate() {
  if (FUpdateCount == 0 || --FUpdateCount > 0)
    return;
  Flush();
}

void TMemoLines::Flush() {
  std::size_t Size = 0;
  for (const std::string& Line : FPending)
    Size += Line.size() + 1;
  std::string Text;
  Text.reserve(Size);
  for (const std::string& Line : FPending) {
    Text += Line;
    Text += '\n';
  }
  FPending.clear();
  if (FCleared)
    FOwner.SetText(Text);
  else if (!Text.empty())
    FOwner.AppendText(Text);
  FCleared = false;
}

int TMemoLines::Count() const {
  const std::string Text = FOwner.Text();
  const auto Breaks = static_cast<int>(std::count(Text.begin(), Text.end(), '\n'));
  return Breaks + (!Text.empty() && Text.back() != '\n' ? 1 : 0);
}

std::string TMemoLines::operator[](int Index) const {
  auto Buffer = FOwner.FView.get_buffer();
  if (Index < 0 || Index >= Buffer->get_line_count())
    return {};
  Gtk::TextIter Start = Buffer->get_iter_at_line(Index);
  Gtk::TextIter End = Start;
  if (!End.ends_line())
    End.forward_to_line_end();
  return Buffer->get_text(Start, End, true).raw();
}

TMemo::TMemo() {
  add(FView);
  set_shadow_type(Gtk::SHADOW_IN);
  SetScrollBars(ssNone);
  FView.signal_key_press_event().connect(sigc::mem_fun(*this, &TMemo::KeyPressed), false);
  FView.signal_button_press_event().connect(sigc::mem_fun(*this, &TMemo::ButtonPressed), false);
  FView.signal_hierarchy_changed().connect(sigc::mem_fun(*this, &TMemo::WatchWindowFocus));
  FView.get_buffer()->signal_changed().connect([this] {
    if (FSettingText == 0)
      FModified = true;
  });
}

std::string TMemo::Text() const {
  return FView.get_buffer()->get_text(true).raw();
}

void TMemo::SetText(const std::string& Value) {
  ++FSettingText;
  FView.get_buffer()->set_text(MakeValidUtf8(Value));
  --FSettingText;
  FModified = false;
}

void TMemo::AppendText(const std::string& Text) {
  auto Buffer = FView.get_buffer();
  ++FSettingText;
  Buffer->insert(Buffer->end(), MakeValidUtf8(Text));
  --FSettingText;
}

void TMemo::SelectAll() {
  auto Buffer = FView.get_buffer();
  Buffer->select_range(Buffer->begin(), Buffer->end());
}

std::string TMemo::SelText() const {
  Gtk::TextIter Start, End;
  auto Buffer = FView.get_buffer();
  if (!Buffer->get_selection_bounds(Start, End))
    return {};
  return Buffer->get_text(Start, End, true).raw();
}

int TMemo::CaretLine() const {
  GtkTextBuffer* Buffer = gtk_text_view_get_buffer(const_cast<GtkTextView*>(FView.gobj()));
  GtkTextIter Caret;
  gtk_text_buffer_get_iter_at_mark(Buffer, &Caret, gtk_text_buffer_get_insert(Buffer));
  return gtk_text_iter_get_line(&Caret);
}

void TMemo::SetWordWrap(bool Value) {
  FView.set_wrap_mode(Value ? Gtk::WRAP_WORD : Gtk::WRAP_NONE);
}

void TMemo::SetScrollBars(TScrollStyle Value) {
  // Without a bar the view still scrolls to the caret, and its text never widens the window.
  const bool Horizontal = Value == ssHorizontal || Value == ssBoth;
  const bool Vertical = Value == ssVertical || Value == ssBoth;
  set_policy(Horizontal ? Gtk::POLICY_AUTOMATIC : Gtk::POLICY_EXTERNAL,
             Vertical ? Gtk::POLICY_AUTOMATIC : Gtk::POLICY_EXTERNAL);
}

void TMemo::SetWantTabs(bool Value) {
  FView.set_accepts_tab(Value);
}

void TMemo::SetHideSelection(bool Value) {
  static const Glib::RefPtr<Gtk::CssProvider> Hidden = [] {
    auto Provider = Gtk::CssProvider::create();
    Provider->load_from_data("textview:not(:focus) text selection { background-color: "
                             "transparent; color: inherit; }");
    return Provider;
  }();
  auto Style = FView.get_style_context();
  if (Value)
    Style->add_provider(Hidden, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  else
    Style->remove_provider(Hidden);
}

bool TMemo::KeyPressed(GdkEventKey* Event) {
  if (Event->keyval == GDK_KEY_Return || Event->keyval == GDK_KEY_KP_Enter) {
    char Key = 13;
    if (OnKeyPress)
      OnKeyPress(this, Key);
    return Key == 0 || !FWantReturns;
  }
  const guint32 Code = gdk_keyval_to_unicode(Event->keyval);
  const bool Modified = (Event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0;
  if (Code == 0 || Code > 127 || Modified || !OnKeyPress)
    return false;
  char Key = static_cast<char>(Code);
  OnKeyPress(this, Key);
  return Key == 0;
}

bool TMemo::ButtonPressed(GdkEventButton* Event) {
  // The text box first takes the double click as its own (a word selection); the event
  // comes after that, as it does for a native text box.
  if (Event->type == GDK_2BUTTON_PRESS && Event->button == 1 && OnDblClick)
    Glib::signal_idle().connect_once(sigc::mem_fun(*this, &TMemo::RaiseDblClick));
  return false;
}

void TMemo::RaiseDblClick() {
  if (OnDblClick)
    OnDblClick(this);
}

void TMemo::WatchWindowFocus(Gtk::Widget*) {
  FWindowFocus.disconnect();
  if (auto* Window = dynamic_cast<Gtk::Window*>(FView.get_toplevel()))
    FWindowFocus = Window->signal_set_focus().connect(sigc::mem_fun(*this, &TMemo::WindowFocusSet));
}

void TMemo::WindowFocusSet(Gtk::Widget* Focus) {
  if (Focus == &FView && OnEnter)
    OnEnter(this);
}

} // namespace Quorvel
