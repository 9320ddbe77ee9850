#pragma once

#include "platform/Method.h"
#include "platform/StrUtils.h"

#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include <string>
#include <string_view>
#include <vector>

namespace Quorvel {

class TMemo;

// The lines of a memo. Outside an update every Clear and Add changes the text at once;
// between BeginUpdate and EndUpdate they are collected and the text changes in one step
// at the outermost EndUpdate.
class TMemoLines : public TStrings {
public:
  explicit TMemoLines(TMemo& Owner) : FOwner(Owner) {}
  void Clear() override;
  void Add(std::string Line) override;
  bool KeepsText() const override { return true; }
  void AddJoined(std::string Lines) override;
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int Count() const;
  // The line of that index (from 0), without its line break; "" past the last.
  std::string operator[](int Index) const;

private:
  void Flush();
  TMemo& FOwner;
  int FUpdateCount = 0;
  bool FCleared = false;
  // The lines added during the update, joined.
  std::string FPending;
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line text box. Its text is UTF-8; lines are separated by LF. Control characters
// other than TAB, CR and LF show as their control pictures (platform/VisibleText.h); a
// very long line shows wrapped, and stays one line in the text and in what is copied. A large
// text shows its beginning at once and the rest while the loop is idle, a step at a time; it
// is the memo's text all the same: reading it, selecting, copying or a key or click in the
// box first shows the rest.
class TMemo : public Gtk::ScrolledWindow, public TObject {
public:
  using TNotifyEvent = TMethod<void(TObject* Sender)>;
  using TKeyPressEvent = TMethod<void(TObject* Sender, char& Key)>;

  TMemo();
  ~TMemo() override;
  TMemo(const TMemo&) = delete;
  TMemo& operator=(const TMemo&) = delete;

  TMemoLines& Lines() { return FLines; }
  std::string Text() const;
  void SetText(std::string Value);
  void SelectAll();
  // Whether the user changed the text since the program last set it.
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  bool Focused() const { return FView.has_focus(); }
  // The selected text (empty without a selection).
  std::string SelText() const;
  // The index (from 0) of the line that holds the caret.
  int CaretLine() const;

  void SetWordWrap(bool Value);
  void SetScrollBars(TScrollStyle Value);
  void SetWantReturns(bool Value) { FWantReturns = Value; }
  void SetWantTabs(bool Value);
  void SetHideSelection(bool Value);
  void SetHeight(int Value) { set_size_request(-1, Value); }

  Gtk::TextView& View() { return FView; }

  // Raised for a character key (the carriage return is 13) before the text box sees it;
  // a handler that sets Key to 0 keeps the key from the text box.
  TKeyPressEvent OnKeyPress;
  // Raised when the focus moves to the memo within its window; not when the window itself
  // becomes active again with the memo focused.
  TNotifyEvent OnEnter;
  TNotifyEvent OnDblClick;

private:
  friend class TMemoLines;
  bool KeyPressed(GdkEventKey* Event);
  bool ButtonPressed(GdkEventButton* Event);
  void WatchWindowFocus(Gtk::Widget* PreviousTop);
  void WindowFocusSet(Gtk::Widget* Focus);
  void RaiseDblClick();
  void AppendText(std::string Text);
  void ShowText(std::string_view Text);
  void ShowSome(std::size_t Bytes) const;
  void ShowAll() const;
  bool ShowStep();
  Glib::RefPtr<Gtk::TextBuffer> Buffer() const;
  std::string TextBetween(Gtk::TextIter From, const Gtk::TextIter& To) const;
  static void CopyClipboard(GtkTextView* View, TMemo* Memo);
  static void CutClipboard(GtkTextView* View, TMemo* Memo);
  void CopySelection(bool Cut);

  // Lines longer than this many characters show in pieces, wrapped at the view's edge.
  static constexpr int LongLine = 1000;
  // The bytes of text shown at once, and then in each idle step: some milliseconds each.
  static constexpr std::size_t FirstBytes = std::size_t{64} << 10;
  static constexpr std::size_t StepBytes = std::size_t{256} << 10;
  Gtk::TextView FView;
  Glib::RefPtr<Gtk::TextTag> FSoftBreak;
  Glib::RefPtr<Gtk::TextTag> FLongLine;
  TMemoLines FLines{*this};
  bool FWantReturns = true;
  bool FModified = false;
  int FSettingText = 0;
  // The focus moves of the window: unlike the focus events, they do not come when the
  // window itself becomes active again.
  sigc::connection FWindowFocus;
  // The text still to show, from FWaitingAt on.
  mutable std::string FWaiting;
  mutable std::size_t FWaitingAt = 0;
  mutable sigc::connection FWaitingStep;
};

} // namespace Quorvel
