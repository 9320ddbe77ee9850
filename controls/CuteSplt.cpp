/*
 * Paints a band on a splitter and lets it work as a fold button. GetBandRect is the one source of
 * the band's place: painting, hover tracking and the click test all use it, so the part that
 * reacts is the part that is drawn. Mouse moves feed SetPointerOnBand, which swaps the cursor and
 * asks for a repaint. Click only chooses a pending size and leaves applying it to the base class,
 * while Paint reads the pending size to turn the arrows.
 */
#include "controls/CuteSplt.h"

#include "platform/Input.h"

namespace Quorvel {

namespace {

// The end point of a line is left out, so going to X + 1 sets just the pixel at X.
void Dot(TCanvas& C, int X, int Y) {
  C.MoveTo(X, Y);
  C.LineTo(X + 1, Y);
}

void Line(TCanvas& C, int X1, int Y1, int X2, int Y2) {
  C.MoveTo(X1, Y1);
  C.LineTo(X2, Y2);
}

} // namespace

TCuteSplitter::TCuteSplitter() {
  SetWidth(7);
}

void TCuteSplitter::SetBandType(TCuteBandType Value) {
  if (Value == FBandType)
    return;
  FBandType = Value;
  Invalidate();
}

void TCuteSplitter::SetBandVisible(bool Value) {
  if (Value == FBandVisible)
    return;
  FBandVisible = Value;
  Invalidate();
}

void TCuteSplitter::SetBandWidth(std::uint16_t Value) {
  if (Value == FBandWidth)
    return;
  FBandWidth = Value;
  Invalidate();
}

void TCuteSplitter::Loaded() {
  TSplitter::Loaded();
  // Read after the base class has loaded, so this is the cursor to give back when the pointer
  // leaves the band.
  FSavedCursor = Cursor();
}

TRect TCuteSplitter::GetBandRect() const {
  const int BW = FBandWidth;
  if (Vertical()) {
    if (BW >= Height())
      return ClientRect();
    // With a height of 400 and a band of 118 the band runs from 141 to 259. A band as long as the
    // splitter or longer fills the client area instead, so Top cannot go negative.
    const int Top = (Height() - BW) / 2;
    return {0, Top, Width(), Top + BW};
  }
  if (BW >= Width())
    return ClientRect();
  const int Left = (Width() - BW) / 2;
  return {Left, 0, Left + BW, Height()};
}

void TCuteSplitter::SetPointerOnBand(bool Value) {
  // Repeated moves on the band stop here, which saves a repaint for each of them.
  if (Value == FPointerOnBand)
    return;
  FPointerOnBand = Value;
  if (Value && Cursor() != crArrow) {
    // Saved before the arrow replaces it, and not when the cursor already is the arrow.
    FSavedCursor = Cursor();
    SetCursor(crArrow);
  } else if (!Value) {
    SetCursor(FSavedCursor);
  }
  Invalidate();
}

void TCuteSplitter::MouseMove(TShiftState Shift, int X, int Y) {
  TSplitter::MouseMove(Shift, X, Y);
  if (FBandVisible)
    SetPointerOnBand(PtInRect(GetBandRect(), {X, Y}));
}

void TCuteSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TSplitter::MouseUp(Button, Shift, X, Y);
  // The release may have given the neighbour a new size, and the arrows' direction depends on it.
  Invalidate();
}

void TCuteSplitter::CMMouseEnter() {
  TSplitter::CMMouseEnter();
  const TPoint P = ScreenToClient(GetCursorPos());
  DoMouseEnter(CurrentShiftState(), P.x, P.y);
}

void TCuteSplitter::CMMouseLeave() {
  TSplitter::CMMouseLeave();
  const TPoint P = ScreenToClient(GetCursorPos());
  DoMouseLeave(CurrentShiftState(), P.x, P.y);
  // No further move arrives once the pointer is outside, so hover has to end here.
  SetPointerOnBand(false);
}

void TCuteSplitter::DoMouseEnter(TShiftState Shift, int X, int Y) {
  if (OnMouseEnter)
    OnMouseEnter(this, Shift, X, Y);
}

void TCuteSplitter::DoMouseLeave(TShiftState Shift, int X, int Y) {
  if (OnMouseLeave)
    OnMouseLeave(this, Shift, X, Y);
}

// Runs before the base release handling, which gives the neighbour the pending size.
void TCuteSplitter::Click() {
  if (FBandVisible && Neighbour() != nullptr &&
      PtInRect(GetBandRect(), ScreenToClient(GetCursorPos()))) {
    // With MinSize 30 and a pending size of 200, the first click stores 200 and asks for 30. The
    // next click finds the neighbour at 30 and asks for 200 again.
    const bool Open = SizeOf(*Neighbour()) != MinSize;
    if (Open) {
      FRestoreSize = PendingSize();
      SetPendingSize(MinSize);
    } else {
      SetPendingSize(FRestoreSize);
    }
  }
  TSplitter::Click();
}

TColor TCuteSplitter::GlyphColor() const {
  switch (FBandType) {
  case cbtNormal:
    return FPointerOnBand ? clHighlight : clBtnText;
  case cbtNetscape:
    // Hover does not change this colour; Paint shows it by filling the band with HotFill.
    return DarkBlue;
  case cbtJust:
    return clBtnShadow;
  case cbtOrangeLED:
    return FPointerOnBand ? BrightOrange : DarkOrange;
  case cbtGreenLED:
    return FPointerOnBand ? clLime : clGreen;
  case cbtBlueLED:
    return FPointerOnBand ? clAqua : clNavy;
  }
  return clBtnText;
}

void TCuteSplitter::Paint() {
  TSplitter::Paint();
  if (!FBandVisible)
    return;
  TCanvas& C = Canvas();
  const TRect B = GetBandRect();
  C.Pen.Mode = pmCopy;
  C.Pen.Color = clBtnShadow;
  C.Pen.Width = 1;
  C.Pen.Style = psSolid;
  C.Polyline({{B.Left, B.Bottom}, {B.Left, B.Top}, {B.Right, B.Top}});
  C.Pen.Color = clBtnHighlight;
  C.Polyline({{B.Left + 1, B.Bottom - 1}, {B.Left + 1, B.Top + 1}, {B.Right - 1, B.Top + 1}});
  C.Pen.Color = clBtnShadow;
  C.Polyline({{B.Right - 1, B.Top + 1}, {B.Right - 1, B.Bottom - 1}, {B.Left, B.Bottom - 1}});
  // The frame takes two pixels at the left and top and one at the right and bottom. In a band 7
  // wide, R spans 2 to 6, which puts the grip's columns 3 and 4 in its middle.
  TRect R{B.Left + 2, B.Top + 2, B.Right - 1, B.Bottom - 1};
  C.Brush.Style = bsSolid;
  C.Brush.Color = (FBandType == cbtNetscape && FPointerOnBand) ? HotFill : Color();
  C.FillRect(R);
  const TColor Glyph = GlyphColor();
  C.Pen.Color = Glyph;
  C.Brush.Color = Glyph;
  // Must come before PaintGrip, which spreads over whatever room the arrows leave in R.
  PaintArrows(C, R, PendingSize() == MinSize);
  PaintGrip(C, R, Glyph);
}

// Draws the arrows at the ends of R and takes their room off R.
void TCuteSplitter::PaintArrows(TCanvas& C, TRect& R, bool Folded) {
  const TAlign A = Align();
  // Back means pointing left or up. An open left neighbour folds to the left, and a folded right
  // neighbour also opens by moving the splitter left.
  const bool Back =
      ((A == alLeft || A == alTop) && !Folded) || ((A == alRight || A == alBottom) && Folded);
  // Copies of the corners, so that shrinking R for the first arrow does not shift the second.
  const int L = R.Left, T = R.Top, Rt = R.Right, Bm = R.Bottom;
  if (A == alLeft || A == alRight) {
    // Each arrow costs 10 pixels of length: a band of 20 gets only the first one, and both need at
    // least 25.
    if (BandWidth() > 13) {
      if (Back)
        C.Polygon({{L + 2, T + 4}, {L, T + 6}, {L + 2, T + 8}});
      else
        C.Polygon({{L + 1, T + 4}, {L + 3, T + 6}, {L + 1, T + 8}});
      R.Top += 10;
    }
    if (BandWidth() > 24) {
      if (Back)
        C.Polygon({{L + 2, Bm - 5}, {L, Bm - 7}, {L + 2, Bm - 9}});
      else
        C.Polygon({{L + 1, Bm - 5}, {L + 3, Bm - 7}, {L + 1, Bm - 9}});
      R.Bottom -= 10;
    }
  } else if (A == alTop || A == alBottom) {
    if (BandWidth() > 13) {
      if (Back)
        C.Polygon({{L + 4, T + 2}, {L + 6, T}, {L + 8, T + 2}});
      else
        C.Polygon({{L + 4, T + 1}, {L + 6, T + 3}, {L + 8, T + 1}});
      R.Left += 10;
    }
    if (BandWidth() > 24) {
      if (Back)
        C.Polygon({{Rt - 5, T + 2}, {Rt - 7, T}, {Rt - 9, T + 2}});
      else
        C.Polygon({{Rt - 5, T + 1}, {Rt - 7, T + 3}, {Rt - 9, T + 1}});
      R.Right -= 10;
    }
  }
}

// The grip runs down the splitter in columns 3 and 4, or across it in rows 3 and 4.
void TCuteSplitter::PaintGrip(TCanvas& C, const TRect& R, TColor Glyph) {
  const bool Down = Vertical();
  const int From = Down ? R.Top : R.Left, To = Down ? R.Bottom : R.Right;
  if (To - From <= 6)
    return;
  auto At = [Down](int Along, int Across) {
    return Down ? TPoint{Across, Along} : TPoint{Along, Across};
  };
  auto DrawLine = [&](TPoint A, TPoint B) { Line(C, A.x, A.y, B.x, B.y); };
  if (FBandType == cbtNormal) {
    C.Pen.Color = clBtnHighlight;
    DrawLine(At(From + 3, 3), At(To - 3, 3));
    C.Pen.Color = clBtnShadow;
    DrawLine(At(From + 3, 4), At(To - 3, 4));
    return;
  }
  // Marks sit 3 pixels apart with a margin of 3 at the start. A length of 95 gives 89 / 3 + 1 = 30
  // marks, the last one starting 90 pixels after From.
  const int N = (To - From - 6) / 3 + 1;
  for (int I = 0; I < N; ++I) {
    const int P = From + 3 + 3 * I;
    switch (FBandType) {
    case cbtNetscape:
    case cbtJust: {
      C.Pen.Color = FBandType == cbtNetscape ? clWhite : clBtnHighlight;
      const TPoint Light = At(P, 3), Dark = At(P + 1, 4);
      Dot(C, Light.x, Light.y);
      C.Pen.Color = FBandType == cbtNetscape ? DarkBlue : clBtnShadow;
      Dot(C, Dark.x, Dark.y);
      break;
    }
    default:
      // A 2 x 2 block in the glyph colour.
      C.Pen.Color = Glyph;
      DrawLine(At(P, 3), At(P, 5));
      DrawLine(At(P + 1, 3), At(P + 1, 5));
      break;
    }
  }
}

} // namespace Quorvel
