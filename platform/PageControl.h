#pragma once

#include "platform/Control.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/menu.h>
#include <gtkmm/stack.h>

#include <string>
#include <vector>

namespace Quorvel {

class TPageControl;

// One page of a page control. Its controls are its children in the order they were
// packed; the page itself is made with Gtk::make_managed and belongs to the page control.
class TTabSheet : public Gtk::Box, public TObject {
public:
  TTabSheet();

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  // The caption as its tab shows it (platform/VisibleText.h).
  const std::string& ShownCaption() const { return FShownCaption; }
  // The page's position among the pages of its page control; -1 outside one.
  int TabIndex() const;
  TPageControl* PageControl() const { return FPageControl; }

  int ControlCount() const;
  Gtk::Widget* Controls(int Index) const;

  // Not owned.
  Gtk::Menu* PopupMenu = nullptr;

private:
  friend class TPageControl;
  std::string FCaption;
  std::string FShownCaption;
  TPageControl* FPageControl = nullptr;
};

struct TTabRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Contains(int X, int Y) const {
    return X >= Left && X < Left + Width && Y >= Top && Y < Top + Height;
  }
};

// Places tabs of the given widths left to right; with MultiLine a tab that does not fit
// starts a new row below, so the strip grows. No tab is wider than the strip.
std::vector<TTabRect> LayoutTabs(const std::vector<int>& Widths, int StripWidth, int RowHeight,
                                 bool MultiLine);

// Pages with a tab strip above them. Removing a page makes the page that followed it
// active, or the first page when it was the last one; no page is active when none is left.
class TPageControl : public Gtk::Box, public TObject {
public:
  TPageControl();
  ~TPageControl() override;
  TPageControl(const TPageControl&) = delete;
  TPageControl& operator=(const TPageControl&) = delete;

  // Puts a page made with Gtk::make_managed after the existing ones; the first page
  // becomes the active one.
  void AddPage(TTabSheet& Page);
  int PageCount() const { return static_cast<int>(FPages.size()); }
  TTabSheet* Pages(int Index) const;
  TTabSheet* ActivePage() const { return FActive; }
  void SetActivePage(TTabSheet* Page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int Index);

  // Hit test of the tab strip at a point in the control's client coordinates: the tab
  // index there, or -1 beside the tabs.
  int IndexOfTabAt(int X, int Y) const;
  bool PointOnTab(int X, int Y) const { return IndexOfTabAt(X, Y) >= 0; }
  // The tab's rectangle in client coordinates (empty for an index out of range).
  TTabRect TabRect(int Index) const;

  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool Value);

  // Opens on a right click in the tab strip, after OnMouseDown. Not owned.
  Gtk::Menu* PopupMenu = nullptr;
  TMouseEvent OnMouseDown;

private:
  class TTabStrip : public Gtk::DrawingArea {
  public:
    explicit TTabStrip(TPageControl& Owner);
    ~TTabStrip() override;
    TTabStrip(const TTabStrip&) = delete;
    TTabStrip& operator=(const TTabStrip&) = delete;
    std::vector<TTabRect> Layout(int Width) const;
    int RowHeight() const;
    // The strip's accessible object; null until assistive technology first asked for it.
    AtkObject* Accessible() const;

  protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void get_preferred_width_vfunc(int& Minimum, int& Natural) const override;
    void get_preferred_height_vfunc(int& Minimum, int& Natural) const override;
    void get_preferred_height_for_width_vfunc(int Width, int& Minimum, int& Natural) const override;
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) override;
    bool on_button_press_event(GdkEventButton* Event) override;
    Glib::RefPtr<Atk::Object> get_accessible_vfunc() override;

  private:
    std::vector<int> TabWidths() const;
    TPageControl& FOwner;
    Glib::RefPtr<Atk::Object> FAccessible;
  };

  friend class TTabSheet;
  struct TPage {
    TTabSheet* Sheet;
    GtkWidget* Handle;
  };
  static void PageRemoved(GtkContainer* Container, GtkWidget* Child, void* Data);
  void RemovePage(GtkWidget* Child);
  void TabsChanged();
  void StripPressed(GdkEventButton* Event);

  std::vector<TPage> FPages;
  TTabSheet* FActive = nullptr;
  bool FMultiLine = true;
  TTabStrip FStrip{*this};
  Gtk::Stack FStack;
  gulong FRemoveHandler = 0;
};

} // namespace Quorvel
