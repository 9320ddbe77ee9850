/*
 * Keeps a memo's text in a GTK buffer that may lag behind the text and hold additional line
 * breaks, and hides both from callers. SetText and AppendText put text in FWaiting; ShowSome takes
 * it from there in portions, at once or from an idle step, and ShowText inserts it, marking the
 * breaks it adds to long lines. Text, SelText and CaretLine call ShowAll first and read through
 * TextBetween, which leaves the marked breaks out. TMemoLines works on its owner's text and holds
 * lines itself only during an update.
 */
#include "platform/Memo.h"

#include "platform/Application.h"
#include "platform/FreeMemory.h"
#include "platform/VisibleText.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/window.h>

#include <algorithm>

namespace Quorvel {

void TMemoLines::Clear() {
  if (FUpdateCount > 0) {
    // Lines collected before the clear are void, and the flag makes Flush replace the text instead
    // of appending. Add "a", Clear, Add "b" ends as "b" alone.
    FCleared = true;
    FPending.clear();
    return;
  }
  FOwner.SetText({});
}

void TMemoLines::Add(std::string Line) {
  Line += '\n';
  AddJoined(std::move(Line));
}

void TMemoLines::AddJoined(std::string Lines) {
  if (FUpdateCount == 0)
    FOwner.AppendText(std::move(Lines));
  else if (FPending.empty())
    FPending = std::move(Lines);
  else
    FPending += Lines;
}

void TMemoLines::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored, so the count cannot go below zero.
  if (FUpdateCount == 0 || --FUpdateCount > 0)
    return;
  Flush();
}

void TMemoLines::Flush() {
  std::string Text = std::move(FPending);
  FPending.clear();
  // A clear with nothing added after it still has to reach the memo, so this case does not test
  // for empty text.
  if (FCleared)
    FOwner.SetText(std::move(Text));
  else if (!Text.empty())
    FOwner.AppendText(std::move(Text));
  FCleared = false;
}

int TMemoLines::Count() const {
  const std::string Text = FOwner.Text();
  const auto Breaks = static_cast<int>(std::count(Text.begin(), Text.end(), '\n'));
  // A last line without a break counts too: "a\nb" has two lines, "a\n" one and "" none.
  return Breaks + (!Text.empty() && Text.back() != '\n' ? 1 : 0);
}

// Lines as the text holds them, not as the display breaks them.
std::string TMemoLines::operator[](int Index) const {
  // Each call copies the whole text and searches from its start, so a loop over all lines of a
  // large memo is costly.
  const std::string Text = FOwner.Text();
  std::size_t Start = 0;
  for (int Line = 0; Line < Index; ++Line) {
    Start = Text.find('\n', Start);
    if (Start == std::string::npos)
      return {};
    ++Start;
  }
  if (Index < 0 || Start >= Text.size())
    return {};
  const std::size_t End = Text.find('\n', Start);
  return Text.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
}

TMemo::TMemo() {
  FSoftBreak = FView.get_buffer()->create_tag();
  FLongLine = FView.get_buffer()->create_tag();
  FLongLine->property_wrap_mode() = Gtk::WRAP_CHAR;
  add(FView);
  set_shadow_type(Gtk::SHADOW_IN);
  SetScrollBars(ssNone);
  SetWantTabs(false);
  // The false connects the handler ahead of the text view's own, which is what lets KeyPressed
  // withhold a key.
  FView.signal_key_press_event().connect(sigc::mem_fun(*this, &TMemo::KeyPressed), false);
  FView.signal_button_press_event().connect(sigc::mem_fun(*this, &TMemo::ButtonPressed), false);
  FView.signal_hierarchy_changed().connect(sigc::mem_fun(*this, &TMemo::WatchWindowFocus));
  // Programmatic changes raise FSettingText around their buffer calls, so only the user's edits
  // set the flag. It is a counter because SetText reaches ShowText, which raises it again.
  FView.get_buffer()->signal_changed().connect([this] {
    if (FSettingText == 0)
      FModified = true;
  });
  g_signal_connect(FView.gobj(), "copy-clipboard", G_CALLBACK(&TMemo::CopyClipboard), this);
  g_signal_connect(FView.gobj(), "cut-clipboard", G_CALLBACK(&TMemo::CutClipboard), this);
}

TMemo::~TMemo() {
  FWaitingStep.disconnect();
}

Glib::RefPtr<Gtk::TextBuffer> TMemo::Buffer() const {
  return const_cast<Gtk::TextView&>(FView).get_buffer();
}

std::string TMemo::Text() const {
  ShowAll();
  return TextBetween(Buffer()->begin(), Buffer()->end());
}

// The text as it stands, without the breaks that only the display put in.
std::string TMemo::TextBetween(Gtk::TextIter From, const Gtk::TextIter& To) const {
  std::string Text;
  // The search below finds only toggles after its starting point, so a range that begins on a
  // marked break has to step over it here.
  if (From.has_tag(FSoftBreak))
    From.forward_char();
  Gtk::TextIter At = From;
  while (At.forward_to_tag_toggle(FSoftBreak) && At < To) {
    if (!At.starts_tag(FSoftBreak))
      continue;
    Text += Buffer()->get_text(From, At, true).raw();
    From = At;
    From.forward_char();
    At = From;
  }
  if (From < To)
    Text += Buffer()->get_text(From, To, true).raw();
  return Text;
}

void TMemo::SetText(std::string Value) {
  // The old unshown rest has to go first: while text is waiting, AppendText only adds to it, and
  // the old rest would appear in the new text.
  FWaitingStep.disconnect();
  FWaiting.clear();
  FWaitingAt = 0;
  ++FSettingText;
  FView.get_buffer()->set_text({});
  AppendText(std::move(Value));
  --FSettingText;
  FModified = false;
}

void TMemo::AppendText(std::string Text) {
  // Text still waiting comes before the new text, so the new text queues behind it and the idle
  // step already connected shows both. The part already shown is dropped to keep the string from
  // growing.
  if (FWaitingAt < FWaiting.size()) {
    FWaiting.erase(0, FWaitingAt);
    FWaitingAt = 0;
    FWaiting += Text;
    return;
  }
  FWaiting = std::move(Text);
  FWaitingAt = 0;
  // A text of 700 KiB shows 64 KiB now and then 256, 256 and 124 KiB in idle steps, give or take a
  // few bytes at the cuts.
  ShowSome(FirstBytes);
  if (FWaitingAt < FWaiting.size())
    FWaitingStep = Glib::signal_idle().connect(sigc::mem_fun(*this, &TMemo::ShowStep));
}

bool TMemo::ShowStep() {
  Application().Guard([this] { ShowSome(StepBytes); });
  // Answering false removes the idle handler once nothing is waiting.
  return FWaitingAt < FWaiting.size();
}

// Shows about Bytes more of the waiting text, up to a character's end (and never between
// the CR and the LF of one line break).
void TMemo::ShowSome(std::size_t Bytes) const {
  const std::size_t Size = FWaiting.size();
  std::size_t End = std::min(Size, FWaitingAt + Bytes);
  // Bytes of the form 10xxxxxx continue a character, so the cut moves past them. The limit of four
  // bounds this for malformed text.
  for (int Tail = 0;
       Tail < 4 && End < Size && (static_cast<unsigned char>(FWaiting[End]) & 0xC0) == 0x80; ++Tail)
    ++End;
  if (End < Size && FWaiting[End - 1] == '\r' && FWaiting[End] == '\n')
    ++End;
  const std::string_view Part = std::string_view(FWaiting).substr(FWaitingAt, End - FWaitingAt);
  FWaitingAt = End;
  const_cast<TMemo*>(this)->ShowText(Part);
  if (FWaitingAt == Size) {
    FWaitingStep.disconnect();
    // Swapping with an empty string gives the memory back, which clear() need not do.
    std::string().swap(FWaiting);
    FWaitingAt = 0;
    if (Size > FirstBytes)
      ReleaseFreeMemory();
  }
}

void TMemo::ShowAll() const {
  if (FWaitingAt < FWaiting.size())
    ShowSome(FWaiting.size());
}

// A line far wider than the view draws as overlapping glyphs or a bar, since the window
// system's coordinates end at 32,767 pixels, and one paragraph of hundreds of thousands of
// characters takes the toolkit most of a second to lay out at every redraw. So a long line
// shows in pieces of LongLine characters, each wrapped at the view's edge; the breaks
// between the pieces are marked, and the text, what is copied and what is cut leave them out.
void TMemo::ShowText(std::string_view Text) {
  auto Buffer = FView.get_buffer();
  const std::string Shown = VisibleLines(Text);
  std::string Broken;
  Broken.reserve(Shown.size() + Shown.size() / LongLine + 1);
  std::vector<int> Breaks;
  std::vector<std::pair<int, int>> LongLines; // start and end offsets
  int Offset = Buffer->end().get_offset();
  // Counting starts at the end's place in its line, so text appended to an unfinished line
  // continues it: after 600 characters, the next 600 get a break after their first 400.
  int Piece = Buffer->end().get_line_offset();
  int LineStart = Offset - Piece;
  const auto EndLine = [&] {
    if (!LongLines.empty() && LongLines.back().second < 0)
      LongLines.back().second = Offset;
  };
  for (const char C : Shown) {
    // Buffer offsets count characters, not bytes, so continuation bytes are copied without moving
    // any counter.
    if ((static_cast<unsigned char>(C) & 0xC0) == 0x80) {
      Broken += C;
      continue;
    }
    const bool LineBreak = C == '\n' || C == '\r';
    if (LineBreak) {
      EndLine();
      LineStart = Offset + 1;
      // The common increment below brings this to 0 for the first character of the next line.
      Piece = -1;
    } else if (Piece == LongLine) {
      // A line of 2,500 characters gets marked breaks at offsets 1000 and 2001, the second shifted
      // by the first, but only one range, 0 to 2502. A line of exactly 1,000 gets none.
      if (LongLines.empty() || LongLines.back().first != LineStart)
        LongLines.emplace_back(LineStart, -1);
      Broken += '\n';
      Breaks.push_back(Offset++);
      Piece = 0;
    }
    Broken += C;
    ++Offset;
    ++Piece;
  }
  EndLine();
  ++FSettingText;
  Buffer->insert(Buffer->end(), Broken);
  --FSettingText;
  const auto Apply = [&](const Glib::RefPtr<Gtk::TextTag>& Tag, int From, int To) {
    Buffer->apply_tag(Tag, Buffer->get_iter_at_offset(From), Buffer->get_iter_at_offset(To));
  };
  // Tags go on after the insertion and by offset, since inserting text invalidates iterators.
  // Tagging changes no text, so the offsets stay right.
  for (const int Break : Breaks)
    Apply(FSoftBreak, Break, Break + 1);
  for (const auto& [From, To] : LongLines)
    Apply(FLongLine, From, To);
}

void TMemo::SelectAll() {
  ShowAll();
  auto Buffer = FView.get_buffer();
  Buffer->select_range(Buffer->begin(), Buffer->end());
}

std::string TMemo::SelText() const {
  ShowAll();
  Gtk::TextIter Start, End;
  if (!Buffer()->get_selection_bounds(Start, End))
    return {};
  return TextBetween(Start, End);
}

void TMemo::CopyClipboard(GtkTextView* View, TMemo* Memo) {
  // Stops GTK's own copy, which would put the marked breaks on the clipboard.
  g_signal_stop_emission_by_name(View, "copy-clipboard");
  Application().Guard([Memo] { Memo->CopySelection(false); });
}

void TMemo::CutClipboard(GtkTextView* View, TMemo* Memo) {
  g_signal_stop_emission_by_name(View, "cut-clipboard");
  Application().Guard([Memo] { Memo->CopySelection(true); });
}

void TMemo::CopySelection(bool Cut) {
  const std::string Selected = SelText();
  if (Selected.empty())
    return;
  Gtk::Clipboard::get()->set_text(Selected);
  // The view's editable state is passed on, so cutting in a read-only memo copies the text but
  // deletes nothing.
  if (Cut)
    Buffer()->erase_selection(true, FView.get_editable());
}

int TMemo::CaretLine() const {
  ShowAll();
  // Counting in the text before the caret, not in the buffer's lines, keeps the pieces of a long
  // line from counting as lines.
  const std::string Before = TextBetween(Buffer()->begin(), Buffer()->get_insert()->get_iter());
  return static_cast<int>(std::count(Before.begin(), Before.end(), '\n'));
}

void TMemo::SetWordWrap(bool Value) {
  // The long-line tag has a wrap mode of its own, so very long lines wrap by character under
  // either setting.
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
  // Waiting text is inserted at the buffer's end, so a character typed there before the rest has
  // come would land in the middle of the text.
  ShowAll();
  if (Event->keyval == GDK_KEY_Return || Event->keyval == GDK_KEY_KP_Enter) {
    char Key = 13;
    if (OnKeyPress)
      OnKeyPress(this, Key);
    // True ends the handling of the key, so the view inserts no line break.
    return Key == 0 || !FWantReturns;
  }
  const guint32 Code = gdk_keyval_to_unicode(Event->keyval);
  const bool Modified = (Event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0;
  // Keys without an ASCII character and combinations with Control or Alt go to the view without
  // raising OnKeyPress.
  if (Code == 0 || Code > 127 || Modified || !OnKeyPress)
    return false;
  char Key = static_cast<char>(Code);
  OnKeyPress(this, Key);
  // Only 0 has an effect; another character put in Key does not replace the typed one.
  return Key == 0;
}

bool TMemo::ButtonPressed(GdkEventButton* Event) {
  ShowAll();
  // The text box first takes the double click as its own (a word selection); the event
  // comes after that, as it does for a native text box.
  if (Event->type == GDK_2BUTTON_PRESS && Event->button == 1 && OnDblClick)
    Glib::signal_idle().connect_once(sigc::mem_fun(*this, &TMemo::RaiseDblClick));
  return false;
}

void TMemo::RaiseDblClick() {
  // Tested again because the handler may have been removed between the click and this idle call.
  if (OnDblClick)
    OnDblClick(this);
}

void TMemo::WatchWindowFocus(Gtk::Widget*) {
  // The memo may have moved to another window, so the old window's signal is dropped first.
  // Outside a window the topmost widget is no Gtk::Window, and nothing is connected.
  FWindowFocus.disconnect();
  if (auto* Window = dynamic_cast<Gtk::Window*>(FView.get_toplevel()))
    FWindowFocus = Window->signal_set_focus().connect(sigc::mem_fun(*this, &TMemo::WindowFocusSet));
}

void TMemo::WindowFocusSet(Gtk::Widget* Focus) {
  if (Focus == &FView && OnEnter)
    OnEnter(this);
}

} // namespace Quorvel
