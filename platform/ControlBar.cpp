/*
 * Arranges child controls as bands in rows, paints their frames and lets the mouse drag them. Rows
 * works out the row positions from the visible controls' natural heights; AlignControls then
 * places the controls and stores each band's Frame. Painting, hit testing and the width request
 * read those stored frames, so a change to the bands shows there only after a layout. Dragging
 * changes a band's Left and Row and lays out again through Relayout.
 */
#include "platform/ControlBar.h"

#include <algorithm>

namespace Quorvel {

namespace {

// A raised edge one pixel wide: light on the left and top, shadow on the right and bottom.
void DrawRaised(TCanvas& Canvas, const TRect& R) {
  Canvas.Pen.Color = clBtnHighlight;
  Canvas.Polyline({{R.Left, R.Bottom - 2}, {R.Left, R.Top}, {R.Right - 1, R.Top}});
  Canvas.Pen.Color = clBtnShadow;
  // Ends one pixel above the top because a line leaves out its end; the top right corner thus
  // becomes shadow.
  Canvas.Polyline({{R.Left, R.Bottom - 1}, {R.Right - 1, R.Bottom - 1}, {R.Right - 1, R.Top - 1}});
}

} // namespace

TControlBar::TControlBar() {
  get_accessible()->set_role(Atk::ROLE_TOOL_BAR);
}

void TControlBar::AddBand(Gtk::Widget& Control, int Left, int Row) {
  int Width = -1, Height = -1;
  Control.get_size_request(Width, Height);
  // An unset size request is -1, hence the floor of 0. This height serves a control that is hidden
  // before its first layout; Place later replaces it.
  FBands.push_back({&Control, Row, Left, {}, std::max(Height, 0)});
  // Makes Control a child; the position given here is not what places it, as the base's
  // on_size_allocate leaves that to AlignControls.
  put(Control, Left, 0);
}

void TControlBar::SetAutoSize(bool Value) {
  if (Value == FAutoSize)
    return;
  FAutoSize = Value;
  queue_resize();
}

void TControlBar::SetHeight(int Value) {
  FHeight = Value;
  queue_resize();
}

int TControlBar::Natural(const Gtk::Widget& Control, bool Width) {
  int Minimum = 0, Natural = 0;
  if (Width)
    Control.get_preferred_width(Minimum, Natural);
  else
    Control.get_preferred_height(Minimum, Natural);
  return Natural;
}

std::vector<TControlBar::TRow> TControlBar::Rows() const {
  int Count = 0;
  for (const TBand& B : FBands)
    Count = std::max(Count, B.Row + 1);
  // Hidden bands count towards the number of rows, so B.Row is a valid index for every band. A row
  // with only hidden bands keeps height 0. Natural heights 22 and 30 in rows 0 and 1 give row
  // heights 26 and 34, tops 0 and 26.
  std::vector<TRow> Result(Count);
  for (const TBand& B : FBands)
    if (B.Control->get_visible())
      Result[B.Row].Height =
          std::max(Result[B.Row].Height, Natural(*B.Control, false) + 2 * Margin);
  int Top = 0;
  for (TRow& R : Result) {
    R.Top = Top;
    Top += R.Height;
  }
  return Result;
}

int TControlBar::BandsHeight() const {
  const auto All = Rows();
  return All.empty() ? 0 : All.back().Top + All.back().Height;
}

Gtk::Widget* TControlBar::BandAt(int X, int Y) const {
  for (const TBand& B : FBands)
    if (B.Control->get_visible() && PtInRect(B.Frame, {X, Y}))
      return B.Control;
  return nullptr;
}

TRect TControlBar::BandRect(const Gtk::Widget& Control) const {
  for (const TBand& B : FBands)
    if (B.Control == &Control)
      return B.Frame;
  return {};
}

int TControlBar::ControlHeight(const Gtk::Widget& Control) const {
  if (Control.get_visible())
    return Natural(Control, false);
  for (const TBand& B : FBands)
    if (B.Control == &Control)
      return B.Height;
  return 0;
}

bool TControlBar::CanAutoSize(int&, int& NewHeight) {
  NewHeight = BandsHeight();
  return true;
}

void TControlBar::Place(TBand& Band, int Top, int& Right) {
  // Band.Left is the wished left edge of the control, not of the frame, and is kept even when the
  // band is pushed right. With Left 11, Right 0 and width 100 the frame spans 0 to 113; a next
  // band wishing for 50 then starts its frame at 113 and its control at 124.
  const int Left = std::max(Band.Left - GripMargin, Right);
  const int Width = Natural(*Band.Control, true);
  const int Height = Natural(*Band.Control, false);
  Gtk::Allocation Place(Left + GripMargin, Top + Margin, Width, Height);
  Band.Control->size_allocate(Place);
  Band.Height = Height;
  // The bottom is provisional: AlignControls stretches the frame to the full row height, which
  // Place does not know.
  Band.Frame = {Left, Top, Left + GripMargin + Width + Margin, Top};
  Right = Band.Frame.Right;
}

void TControlBar::AlignControls(Gtk::Widget*, TRect&) {
  const auto All = Rows();
  for (int Row = 0; Row < static_cast<int>(All.size()); ++Row) {
    std::vector<TBand*> InRow;
    for (TBand& B : FBands)
      if (B.Row == Row && B.Control->get_visible())
        InRow.push_back(&B);
    // Place pushes bands rightwards only, so they must come in order of Left; equal ones keep
    // their order in FBands.
    std::stable_sort(InRow.begin(), InRow.end(),
                     [](const TBand* A, const TBand* B) { return A->Left < B->Left; });
    int Right = 0;
    for (TBand* B : InRow) {
      Place(*B, All[Row].Top, Right);
      B->Frame.Bottom = All[Row].Top + All[Row].Height;
    }
  }
}

void TControlBar::Resize() {
  TRect Client = ClientRect();
  AlignControls(nullptr, Client);
  Invalidate();
}

// Lays out at once, so the next mouse move already meets the new frames, and then asks for a new
// size, since the number or height of rows may have changed.
void TControlBar::Relayout() {
  TRect Client = ClientRect();
  AlignControls(nullptr, Client);
  queue_resize();
  Invalidate();
}

void TControlBar::Paint() {
  TCustomControl::Paint();
  TCanvas& C = Canvas();
  C.Pen.Mode = pmCopy;
  C.Pen.Style = psSolid;
  C.Pen.Width = 1;
  for (TBand& B : FBands) {
    if (!B.Control->get_visible())
      continue;
    // A copy: what the event does to R alters this painting but not the frame used for hit
    // testing.
    TRect R = B.Frame;
    TBandPaintOptions Options{bpoGrabber, bpoFrame};
    DoBandPaint(B.Control, C, R, Options);
    if (Options.Contains(bpoFrame))
      DrawRaised(C, R);
    if (Options.Contains(bpoGrabber))
      DrawRaised(C, {R.Left + 3, R.Top + 2, R.Left + 6, R.Bottom - 2});
  }
}

void TControlBar::DoBandPaint(Gtk::Widget* Control, TCanvas& Canvas, TRect& ARect,
                              TBandPaintOptions& Options) {
  if (OnBandPaint)
    OnBandPaint(this, Control, Canvas, ARect, Options);
}

void TControlBar::MouseDown(TMouseButton Button, TShiftState, int X, int Y) {
  FDragging = nullptr;
  if (Button != mbLeft)
    return;
  for (TBand& B : FBands)
    if (B.Control->get_visible() && PtInRect(B.Frame, {X, Y})) {
      // Points into FBands, so it holds only while no band is added or removed.
      FDragging = &B;
      FGrabX = X - B.Frame.Left;
    }
}

void TControlBar::MouseMove(TShiftState Shift, int X, int Y) {
  if (FDragging != nullptr && Shift.Contains(ssLeft))
    DragTo(X, Y);
}

void TControlBar::MouseUp(TMouseButton, TShiftState, int, int) {
  FDragging = nullptr;
}

// Moves the dragged band so that the grabbed point follows the pointer: across its row,
// into the row under the pointer, or into a new row above the first or below the last.
void TControlBar::DragTo(int X, int Y) {
  TBand& Band = *FDragging;
  // FGrabX is measured from the frame, while Band.Left means the control, hence the added grip.
  // Grabbed 5 pixels in and moved to X 45, the band gets Left 40 + 11 = 51.
  const int Left = std::max(X - FGrabX, 0) + GripMargin;
  const auto All = Rows();
  int Row = Band.Row;
  if (Y < 0) {
    // Every band moves down, the dragged one included, which frees row 0 for it. The renumbering
    // below removes the gap if it was alone in its row.
    for (TBand& B : FBands)
      ++B.Row;
    Row = 0;
  } else if (Y >= BandsHeight()) {
    Row = static_cast<int>(All.size());
  } else {
    for (int R = 0; R < static_cast<int>(All.size()); ++R)
      if (All[R].Height > 0 && All[R].Top <= Y && Y < All[R].Top + All[R].Height)
        Row = R;
  }
  if (Left == Band.Left && Row == Band.Row)
    return;
  Band.Left = Left;
  Band.Row = Row;
  // Rows left without bands close up.
  std::vector<int> Used;
  for (const TBand& B : FBands)
    Used.push_back(B.Row);
  std::sort(Used.begin(), Used.end());
  Used.erase(std::unique(Used.begin(), Used.end()), Used.end());
  // The new row is the place of the old one among the rows in use: rows 0, 2, 2 become 0, 1, 1.
  for (TBand& B : FBands)
    B.Row = static_cast<int>(std::lower_bound(Used.begin(), Used.end(), B.Row) - Used.begin());
  Relayout();
}

void TControlBar::get_preferred_width_vfunc(int& Minimum, int& Natural) const {
  // The bands never keep the window from shrinking; what does not fit is cut off.
  Minimum = 1;
  Natural = 1;
  for (const TBand& B : FBands)
    if (B.Control->get_visible())
      Natural = std::max(Natural, B.Frame.Right);
}

void TControlBar::get_preferred_height_vfunc(int& Minimum, int& Natural) const {
  // The hook may write to Height and still answer false, so FHeight is put back in that case.
  int Width = get_allocated_width(), Height = FHeight;
  // The size request asks the auto-size hook, which may refresh what it keeps.
  if (!FAutoSize || !const_cast<TControlBar*>(this)->CanAutoSize(Width, Height))
    Height = FHeight;
  Minimum = Natural = Height;
}

void TControlBar::on_remove(Gtk::Widget* Child) {
  // Erasing shifts the later bands, so the drag pointer is dropped with it. Row numbers stay as
  // they are; an emptied row has height 0 until a drag closes it up.
  std::erase_if(FBands, [Child](const TBand& B) { return B.Control == Child; });
  FDragging = nullptr;
  Gtk::Fixed::on_remove(Child);
}

} // namespace Quorvel
