/*
 * Lays out a one-line text and freely placed children in a status bar, and turns an integer
 * position into a progress bar's fraction. Place and SetChildLeft record coordinates in FPlaces
 * and ask GTK for a layout pass; on_size_allocate then reads that map and gives each child its
 * rectangle.
 */
#include "platform/StatusBar.h"

#include "platform/Application.h"
#include "platform/VisibleText.h"

#include <gtkmm/container.h>

#include <algorithm>

namespace Quorvel {

TStatusBar::TStatusBar() {
  FText.set_xalign(0);
  FText.set_ellipsize(Pango::ELLIPSIZE_END);
  FText.set_single_line_mode(true);
  put(FText, 0, 0);
  get_style_context()->add_class("statusbar");
}

void TStatusBar::SetSimpleText(const std::string& Value) {
  if (Value == FSimpleText)
    return;
  // The raw text is kept for SimpleText and the comparison above, since the label holds what
  // VisibleLine made of it.
  FSimpleText = Value;
  FText.set_text(VisibleLine(Value));
}

void TStatusBar::Place(Gtk::Widget& Control, int Left, int Top) {
  if (Gtk::Container* Previous = Control.get_parent(); Previous != nullptr && Previous != this)
    Previous->remove(Control);
  // For a control that is already a child this is the only change: it is neither removed nor put
  // again.
  FPlaces[&Control] = {Left, Top};
  if (Control.get_parent() == nullptr)
    put(Control, Left, Top);
  queue_resize();
}

void TStatusBar::SetChildLeft(Gtk::Widget& Control, int Left) {
  auto Found = FPlaces.find(&Control);
  if (Found == FPlaces.end() || Found->second.Left == Left)
    return;
  Found->second.Left = Left;
  queue_allocate();
}

int TStatusBar::ChildLeft(const Gtk::Widget& Control) const {
  auto Found = FPlaces.find(&Control);
  return Found != FPlaces.end() ? Found->second.Left : 0;
}

int TStatusBar::ChildTop(const Gtk::Widget& Control) const {
  auto Found = FPlaces.find(&Control);
  return Found != FPlaces.end() ? Found->second.Top : 0;
}

void TStatusBar::get_preferred_width_vfunc(int& Minimum, int& Natural) const {
  // The text and the children never widen the window.
  Minimum = Natural = 1;
}

void TStatusBar::on_size_allocate(Gtk::Allocation& Allocation) {
  set_allocation(Allocation);
  // The stored size starts at -1, so the first allocation also raises OnResize. A handler may call
  // SetChildLeft: the loop below reads the map afterwards.
  if (Allocation.get_width() != FWidth || Allocation.get_height() != FHeight) {
    FWidth = Allocation.get_width();
    FHeight = Allocation.get_height();
    if (OnResize)
      Application().Guard([this] { OnResize(this); });
  }
  const int X = Allocation.get_x();
  const int Y = Allocation.get_y();
  // Leaves 4 pixels free on each side: a bar 200 wide gives the text 192, and one 5 wide gives it
  // 1 instead of -3.
  Gtk::Allocation TextPlace(X + 4, Y, std::max(FWidth - 8, 1), FHeight);
  FText.size_allocate(TextPlace);
  for (const auto& [Control, Place] : FPlaces) {
    Gtk::Requisition Minimum, Natural;
    Control->get_preferred_size(Minimum, Natural);
    int Width = -1, Height = -1;
    // A dimension without a size request comes back as -1, and the natural size then takes its
    // place.
    Control->get_size_request(Width, Height);
    Gtk::Allocation ChildPlace(X + Place.Left, Y + Place.Top, Width > 0 ? Width : Natural.width,
                               Height > 0 ? Height : Natural.height);
    const_cast<Gtk::Widget*>(Control)->size_allocate(ChildPlace);
  }
}

void TStatusBar::on_remove(Gtk::Widget* Child) {
  // The record must go with the child, or the next layout would use a pointer to a control that
  // has left.
  FPlaces.erase(Child);
  Gtk::Fixed::on_remove(Child);
}

void TProgressBar::SetMax(int Value) {
  // With the position at 80, SetMax(50) pulls it down to 50; a maximum below FMin becomes FMin.
  FMax = std::max(Value, FMin);
  FPosition = std::clamp(FPosition, FMin, FMax);
  Show();
}

void TProgressBar::SetPosition(int Value) {
  FPosition = std::clamp(Value, FMin, FMax);
  Show();
}

void TProgressBar::Show() {
  const double Range = FMax - FMin;
  // An empty range shows an empty bar instead of dividing by zero.
  set_fraction(Range > 0 ? (FPosition - FMin) / Range : 0.0);
}

} // namespace Quorvel
