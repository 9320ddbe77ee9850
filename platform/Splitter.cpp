/*
 * Resizes the control next to the splitter, on the side FAlign names, as the user drags. MouseDown
 * finds that neighbour and records the start position, its size and the upper limit; MouseMove
 * turns the pointer position into the pending FNewSize, applying it at once for rsUpdate or moving
 * the line, if there is one; MouseUp removes the line and applies the last pending size. A
 * non-null FControl marks a drag in progress, and the move and release handlers do nothing without
 * it.
 */
#include "platform/Splitter.h"

#include "platform/ResizeLine.h"

#include <gtkmm/container.h>

#include <algorithm>

namespace Quorvel {

namespace {

// Ranges that merely touch do not overlap: 0 to 10 and 10 to 20 give false.
bool Overlap(int A, int ALength, int B, int BLength) {
  return A < B + BLength && B < A + ALength;
}

} // namespace

TSplitter::TSplitter() {
  SetCursor(crHSplit);
  UpdateRequest();
  get_accessible()->set_role(Atk::ROLE_SEPARATOR);
}

TSplitter::~TSplitter() = default;

void TSplitter::SetAlign(TAlign Value) {
  FAlign = Value;
  UpdateRequest();
}

void TSplitter::SetWidth(int Value) {
  FWidth = Value;
  UpdateRequest();
}

void TSplitter::SetHeight(int Value) {
  FHeight = Value;
  UpdateRequest();
}

void TSplitter::UpdateRequest() {
  // Only the thickness is requested; -1 leaves the length to the parent.
  if (Vertical())
    set_size_request(FWidth, -1);
  else
    set_size_request(-1, FHeight);
}

void TSplitter::Loaded() {}

int TSplitter::SizeOf(const Gtk::Widget& Control) const {
  // A sized control answers with the size it was set to, which can be 0 where its allocation is
  // still one pixel.
  if (const auto* Sized = dynamic_cast<const TSizedControl*>(&Control))
    return Vertical() ? Sized->Width() : Sized->Height();
  return Vertical() ? Control.get_allocated_width() : Control.get_allocated_height();
}

Gtk::Widget* TSplitter::FindNeighbour() const {
  const auto* Parent = dynamic_cast<const Gtk::Container*>(get_parent());
  if (Parent == nullptr)
    return nullptr;
  const Gtk::Allocation S = get_allocation();
  for (const Gtk::Widget* Child : Parent->get_children()) {
    if (Child == this || !Child->get_visible())
      continue;
    const Gtk::Allocation A = Child->get_allocation();
    // Meeting the splitter's edge is not enough: the control must also lie beside some part of its
    // length.
    const bool Across = Vertical() ? Overlap(A.get_y(), A.get_height(), S.get_y(), S.get_height())
                                   : Overlap(A.get_x(), A.get_width(), S.get_x(), S.get_width());
    bool Touches = false;
    switch (FAlign) {
    // A control of size 0 ends where it starts, though it is shown one pixel wide.
    case alLeft:
      Touches = A.get_x() + SizeOf(*Child) == S.get_x();
      break;
    case alRight:
      Touches = A.get_x() == S.get_x() + S.get_width();
      break;
    case alTop:
      Touches = A.get_y() + SizeOf(*Child) == S.get_y();
      break;
    case alBottom:
      Touches = A.get_y() == S.get_y() + S.get_height();
      break;
    default:
      break;
    }
    if (Touches && Across)
      return const_cast<Gtk::Widget*>(Child);
  }
  return nullptr;
}

// The neighbour's size and what the other controls beside it can give up.
int TSplitter::Room(const Gtk::Widget& Control) const {
  int Result = SizeOf(Control);
  // MouseDown calls this only after FindNeighbour succeeded, so the parent is known to be a
  // container.
  for (const Gtk::Widget* Child :
       dynamic_cast<const Gtk::Container*>(get_parent())->get_children()) {
    if (Child == this || Child == &Control || !Child->get_visible())
      continue;
    int Minimum = 0, Natural = 0;
    if (Vertical())
      Child->get_preferred_width(Minimum, Natural);
    else
      Child->get_preferred_height(Minimum, Natural);
    // With a neighbour of 200 and another control of 300 that needs 100, the limit is 400. A
    // control already below its minimum adds nothing rather than lowering the sum.
    Result += std::max(SizeOf(*Child) - Minimum, 0);
  }
  return Result;
}

// The pointer along the splitter's axis in screen coordinates: the splitter itself may
// move while it is dragged.
int TSplitter::PointerPos(int X, int Y) const {
  // The screen's origin in client coordinates is the splitter's screen position negated: at 300 it
  // is -300, so X = 4 gives 304.
  const TPoint Origin = ScreenToClient({0, 0});
  return Vertical() ? X - Origin.x : Y - Origin.y;
}

int TSplitter::SizeAt(int Pos) const {
  const int Split = Pos - FDownPos;
  // Dragging from 304 to 334 with a start size of 200 gives 230 for a neighbour on the left or
  // top, but 170 for one on the right or bottom, which shrinks as the splitter moves towards it.
  const int Size = FStartSize + ((FAlign == alLeft || FAlign == alTop) ? Split : -Split);
  // Tested first, so MinSize wins when the room is smaller than it.
  if (Size < MinSize)
    return MinSize;
  return std::min(Size, FMaxSize);
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft)
    return;
  FControl = FindNeighbour();
  if (FControl == nullptr)
    return;
  FDownPos = PointerPos(X, Y);
  FStartSize = SizeOf(*FControl);
  FMaxSize = Room(*FControl);
  // MouseUp applies the pending size even if the pointer never moved, so it needs a value from the
  // start.
  FNewSize = SizeAt(FDownPos);
  if (ResizeStyle == rsLine || ResizeStyle == rsPattern) {
    FLine = std::make_unique<TResizeLine>(ResizeStyle == rsPattern);
    ShowLine();
  }
}

void TSplitter::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (!Shift.Contains(ssLeft) || FControl == nullptr)
    return;
  FNewSize = SizeAt(PointerPos(X, Y));
  // SizeAt returns nothing below MinSize, so reaching the minimum is what folds the neighbour to
  // 0.
  if (AutoSnap && FNewSize <= MinSize)
    FNewSize = 0;
  if (ResizeStyle == rsUpdate)
    UpdateControlSize();
  if (FLine)
    ShowLine();
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (FControl == nullptr)
    return;
  FLine.reset();
  // FControl is cleared only afterwards, as this call still works on it.
  UpdateControlSize();
  FControl = nullptr;
}

// Only a size the neighbour does not have yet is set: a folded pane that was opened by
// other code since still folds.
void TSplitter::UpdateControlSize() {
  if (FNewSize == SizeOf(*FControl))
    return;
  if (auto* Sized = dynamic_cast<TSizedControl*>(FControl)) {
    if (Vertical())
      Sized->SetWidth(FNewSize);
    else
      Sized->SetHeight(FNewSize);
    return;
  }
  int Width = -1, Height = -1;
  // set_size_request sets both dimensions, so the one not being dragged is read here and passed
  // back unchanged.
  FControl->get_size_request(Width, Height);
  if (Vertical())
    FControl->set_size_request(FNewSize, Height);
  else
    FControl->set_size_request(Width, FNewSize);
}

// The line stands where the splitter would stand with the pending size.
void TSplitter::ShowLine() {
  const int Moved =
      (FAlign == alLeft || FAlign == alTop) ? FNewSize - FStartSize : FStartSize - FNewSize;
  const TPoint Origin = ScreenToClient({0, 0});
  TRect R{-Origin.x, -Origin.y, -Origin.x + Width(), -Origin.y + Height()};
  if (Vertical()) {
    R.Left += Moved;
    R.Right += Moved;
  } else {
    R.Top += Moved;
    R.Bottom += Moved;
  }
  FLine->Show(R);
}

} // namespace Quorvel
