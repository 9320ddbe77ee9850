#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/label.h>
#include <gtkmm/searchentry.h>

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace Quorvel {

// The engine's find bar, below its page: the text to find, previous and next, match case,
// wrap-around, and how many matches there are or that there are none. Closing it ends the
// search, which takes the highlight off the page.
class TFindBar : public Gtk::Box {
public:
  // View answers the engine's view at the moment of use; it may change or be null.
  explicit TFindBar(std::function<WebKitWebView*()> View);
  ~TFindBar() override;
  TFindBar(const TFindBar&) = delete;
  TFindBar& operator=(const TFindBar&) = delete;

  void Open();
  void Close();
  void FindNext();
  void FindPrevious();

  Gtk::SearchEntry& Text() { return FText; }
  Gtk::CheckButton& MatchCase() { return FMatchCase; }
  Gtk::CheckButton& WrapAround() { return FWrapAround; }
  // "3 件", "見つかりません", or "" before a search.
  std::string Status() const { return FStatus.get_text(); }
  // The count of matches of the last search; 0 when none was found.
  unsigned Matches() const { return FMatches; }

private:
  WebKitFindController* Controller();
  void Disconnect();
  unsigned Options() const;
  void Search();
  void ShowCount(unsigned Count);
  void ShowNotFound();
  bool TextKeyPressed(GdkEventKey* Event);

  static void FoundText(WebKitFindController*, guint Count, gpointer Data);
  static void FailedToFind(WebKitFindController*, gpointer Data);
  static void CountedMatches(WebKitFindController*, guint Count, gpointer Data);

  std::function<WebKitWebView*()> FView;
  WebKitFindController* FController = nullptr;
  unsigned FMatches = 0;
  Gtk::Label FCaption;
  Gtk::SearchEntry FText;
  Gtk::Button FPrevious;
  Gtk::Button FNext;
  Gtk::CheckButton FMatchCase;
  Gtk::CheckButton FWrapAround;
  Gtk::Label FStatus;
  Gtk::Button FClose;
};

} // namespace Quorvel
