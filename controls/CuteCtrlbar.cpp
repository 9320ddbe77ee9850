#include "controls/CuteCtrlbar.h"

#include <algorithm>

namespace Quorvel {

namespace {

constexpr int BandGap = 2;
constexpr int BottomMargin = 2;

} // namespace

TCuteControlBar::TCuteControlBar() {
  get_style_context()->add_class("toolbar");
}

void TCuteControlBar::AddBand(Gtk::Widget& Band, int Left, int Top) {
  FBands.push_back({&Band, Left, Top});
  put(Band, Left, Top);
}

int TCuteControlBar::BandLeft(const Gtk::Widget& Band) const {
  for (const TBand& B : FBands)
    if (B.Control == &Band)
      return B.PlacedLeft;
  return 0;
}

void TCuteControlBar::SetAutoSize(bool Value) {
  if (Value == FAutoSize)
    return;
  FAutoSize = Value;
  if (!Value)
    FCanFold = false;
  queue_resize();
}

void TCuteControlBar::SetBandType(TCuteBandType Value) {
  if (Value == FBandType)
    return;
  FBandType = Value;
  queue_draw();
}

void TCuteControlBar::SetCanFold(bool Value) {
  if (Value == FCanFold)
    return;
  FCanFold = Value;
  if (Value)
    SetAutoSize(true);
  queue_resize();
}

void TCuteControlBar::SetHeight(int Value) {
  FHeight = Value;
  queue_resize();
}

int TCuteControlBar::BandsHeight() const {
  int Height = 0;
  for (const TBand& B : FBands) {
    int Minimum = 0, Natural = 0;
    B.Control->get_preferred_height(Minimum, Natural);
    Height = std::max(Height, B.Top + Natural);
  }
  return Height + BottomMargin;
}

void TCuteControlBar::get_preferred_width_vfunc(int& Minimum, int& Natural) const {
  // The bands never keep the window from shrinking; what does not fit is cut off.
  Minimum = Natural = 1;
}

void TCuteControlBar::get_preferred_height_vfunc(int& Minimum, int& Natural) const {
  Minimum = Natural = FAutoSize ? BandsHeight() : FHeight;
}

void TCuteControlBar::on_size_allocate(Gtk::Allocation& Allocation) {
  set_allocation(Allocation);
  int Right = 0;
  for (TBand& B : FBands) {
    Gtk::Requisition Minimum, Natural;
    B.Control->get_preferred_size(Minimum, Natural);
    B.PlacedLeft = std::max(B.Left, Right == 0 ? 0 : Right + BandGap);
    Gtk::Allocation Place(Allocation.get_x() + B.PlacedLeft, Allocation.get_y() + B.Top,
                          Natural.width, Natural.height);
    B.Control->size_allocate(Place);
    Right = B.PlacedLeft + Natural.width;
  }
}

} // namespace Quorvel
