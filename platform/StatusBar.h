#pragma once

#include "platform/Control.h"

#include <gtkmm/fixed.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>

#include <map>
#include <string>

namespace Quorvel {

// A status bar with one simple text. Child controls are placed by their left and top
// edges, at the size set for them (else their natural size); a left edge may lie anywhere,
// also past the right end.
class TStatusBar : public Gtk::Fixed, public TObject {
public:
  TStatusBar();

  const std::string& SimpleText() const { return FSimpleText; }
  void SetSimpleText(const std::string& Value);

  // Makes Control a child (it leaves its previous parent first) at (Left, Top).
  void Place(Gtk::Widget& Control, int Left, int Top);
  void SetChildLeft(Gtk::Widget& Control, int Left);
  int ChildLeft(const Gtk::Widget& Control) const;
  int ChildTop(const Gtk::Widget& Control) const;

  // Raised when the bar's size changes, before its children are placed.
  TNotifyEvent OnResize;

protected:
  void get_preferred_width_vfunc(int& Minimum, int& Natural) const override;
  void on_size_allocate(Gtk::Allocation& Allocation) override;
  void on_remove(Gtk::Widget* Child) override;

private:
  struct TPlace {
    int Left = 0, Top = 0;
  };
  std::string FSimpleText;
  Gtk::Label FText;
  std::map<const Gtk::Widget*, TPlace> FPlaces;
  int FWidth = -1, FHeight = -1;
};

// A progress bar over a range (0 to 100 unless set); the position stays within it.
class TProgressBar : public Gtk::ProgressBar, public TObject {
public:
  int Min() const { return FMin; }
  int Max() const { return FMax; }
  int Position() const { return FPosition; }
  void SetMax(int Value);
  void SetPosition(int Value);

private:
  void Show();
  int FMin = 0, FMax = 100, FPosition = 0;
};

} // namespace Quorvel
