/*
 * Draws and runs a control bar whose bands can be folded away into a strip of tabs along its
 * bottom edge. Mouse moves keep track of the band or tab under the pointer, and a click uses that
 * state to hide the band or show it again. Each auto-size pass rebuilds the list of hidden bands
 * and adds room for the strip; hit testing walks that list, while painting walks the controls
 * themselves, so both must meet the hidden bands in the same order and with the same tab widths.
 * Grips and tabs are drawn in the style of the band type.
 */
#include "controls/CuteCtrlbar.h"

#include "platform/Input.h"
#include "platform/Messages.h"

#include <algorithm>

namespace Quorvel {

namespace {

// One row for the line above the tabs and ten for the tabs: in a client height of 50 the line is
// at 39 and the tabs fill 40 to 49. PaintFoldTabs and MouseMove use the ten as a literal, so
// change them together.
constexpr int FoldStripHeight = 11;

void Dot(TCanvas& C, int X, int Y) {
  C.MoveTo(X, Y);
  C.LineTo(X + 1, Y);
}

void Line(TCanvas& C, int X1, int Y1, int X2, int Y2) {
  C.MoveTo(X1, Y1);
  C.LineTo(X2, Y2);
}

} // namespace

TShiftState CurrentShiftState() {
  TKeyboardState Keys;
  GetKeyboardState(Keys);
  const struct {
    std::uint16_t Key;
    TShiftStateElement Element;
  } Map[] = {{VK_SHIFT, ssShift},  {VK_MENU, ssAlt},      {VK_CONTROL, ssCtrl},
             {VK_LBUTTON, ssLeft}, {VK_RBUTTON, ssRight}, {VK_MBUTTON, ssMiddle}};
  TShiftState Shift;
  // The high bit of a key's state means the key is down; the low bit is only its toggle state and
  // is ignored.
  for (const auto& M : Map)
    if ((Keys[M.Key] & 0x80) != 0)
      Shift.Include(M.Element);
  return Shift;
}

TCuteControlBar::TCuteControlBar() = default;

// A tab is as wide as its band is high, plus 15: a band 22 high gets a tab of 37. Painting and hit
// testing both step by this width.
int TCuteControlBar::TabWidth(const Gtk::Widget& Band) const {
  return ControlHeight(Band) + 15;
}

void TCuteControlBar::SetAutoSize(bool Value) {
  if (Value == AutoSize())
    return;
  // Folding needs auto-size, because CanAutoSize builds the fold list, so turning auto-size off
  // turns folding off too. The two setters call each other only in opposite directions (off here,
  // on in SetCanFold), so they cannot loop.
  TControlBar::SetAutoSize(Value);
  if (!Value)
    SetCanFold(false);
}

void TCuteControlBar::SetBandType(TCuteBandType Value) {
  if (Value == FBandType)
    return;
  FBandType = Value;
  Invalidate();
}

void TCuteControlBar::SetCanFold(bool Value) {
  if (Value == FCanFold)
    return;
  // Set before SetAutoSize, so that any sizing done there already sees the new value.
  FCanFold = Value;
  if (Value)
    SetAutoSize(true);
  TRect Client = ClientRect();
  AlignControls(nullptr, Client);
  // The fold strip changes the height the bar asks for.
  queue_resize();
  Invalidate();
}

TColor TCuteControlBar::GetLedColor(bool Hot) const {
  switch (FBandType) {
  case cbtOrangeLED:
    return Hot ? BrightOrange : DarkOrange;
  case cbtGreenLED:
    return Hot ? clLime : clGreen;
  case cbtBlueLED:
    return Hot ? clAqua : clNavy;
  default:
    return clNone;
  }
}

void TCuteControlBar::CMMouseEnter() {
  TControlBar::CMMouseEnter();
  const TPoint P = ScreenToClient(GetCursorPos());
  DoMouseEnter(CurrentShiftState(), P.x, P.y);
}

void TCuteControlBar::CMMouseLeave() {
  TControlBar::CMMouseLeave();
  const TPoint P = ScreenToClient(GetCursorPos());
  DoMouseLeave(CurrentShiftState(), P.x, P.y);
  // FHotBand is kept; moving back onto the same band only has to set the flag again.
  SetPointerOnBand(false);
}

void TCuteControlBar::DoMouseEnter(TShiftState Shift, int X, int Y) {
  if (OnMouseEnter)
    OnMouseEnter(this, Shift, X, Y);
}

void TCuteControlBar::DoMouseLeave(TShiftState Shift, int X, int Y) {
  if (FHoverTab != nullptr) {
    FHoverTab = nullptr;
    PaintFoldTabs();
  }
  if (OnMouseLeave)
    OnMouseLeave(this, Shift, X, Y);
}

// A band that leaves the bar is no longer hot, hovered or folded here.
void TCuteControlBar::on_remove(Gtk::Widget* Child) {
  // These are plain pointers to children, so they are cleared before the base class lets the child
  // go. FPointerOnBand falls with FHotBand because Click uses the band without a null check when
  // the flag is set.
  if (FHotBand == Child) {
    FHotBand = nullptr;
    FPointerOnBand = false;
  }
  if (FHoverTab == Child)
    FHoverTab = nullptr;
  std::erase(FFoldList, Child);
  TControlBar::on_remove(Child);
}

void TCuteControlBar::SetHotBand(Gtk::Widget* Control) {
  if (Control == FHotBand)
    return;
  FHotBand = Control;
  // Keeps the rule that FPointerOnBand implies a band in FHotBand; MouseMove sets the flag again
  // right after if there is one.
  FPointerOnBand = false;
  Invalidate();
}

void TCuteControlBar::SetPointerOnBand(bool Value) {
  if (Value == FPointerOnBand)
    return;
  FPointerOnBand = Value;
  Invalidate();
}

void TCuteControlBar::MouseMove(TShiftState Shift, int X, int Y) {
  TControlBar::MouseMove(Shift, X, Y);
  SetHotBand(BandAt(X, Y));
  SetPointerOnBand(FHotBand != nullptr);
  if (FPointerOnBand || FFoldList.empty())
    return;
  // With a client height of 50, rows 41 to 49 count as the strip.
  if (ClientHeight() - 10 < Y && Y < ClientHeight()) {
    TrackFoldStrip(X);
  } else if (FInFoldStrip) {
    FHoverTab = nullptr;
    FInFoldStrip = false;
    PaintFoldTabs();
  }
}

// The tab under X becomes the hovered one; the strip repaints only when that changes.
void TCuteControlBar::TrackFoldStrip(int X) {
  int X0 = 0;
  for (Gtk::Widget* C : FFoldList) {
    const int W = TabWidth(*C);
    // Half-open ranges, with the slant of the tabs ignored: widths 37 and 40 give X 0 to 36 to the
    // first tab and 37 to 76 to the second; further right no tab is hovered.
    if (X0 <= X && X < X0 + W) {
      if (C == FHoverTab)
        return;
      FInFoldStrip = true;
      FHoverTab = C;
      PaintFoldTabs();
      return;
    }
    X0 += W;
  }
  FInFoldStrip = true;
  if (FHoverTab != nullptr) {
    FHoverTab = nullptr;
    PaintFoldTabs();
  }
}

void TCuteControlBar::AlignControls(Gtk::Widget* Control, TRect& Rect) {
  TControlBar::AlignControls(Control, Rect);
  FAlignedSinceDown = true;
}

void TCuteControlBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TControlBar::MouseDown(Button, Shift, X, Y);
  // Cleared after the base class has handled the press, so only a layout that follows it counts.
  FAlignedSinceDown = false;
}

void TCuteControlBar::Click() {
  TControlBar::Click();
  // A layout since the press means the press did more than click, so it must not fold or unfold a
  // band as well.
  if (!FCanFold || FAlignedSinceDown)
    return;
  if (FPointerOnBand)
    FHotBand->set_visible(false);
  else if (FHoverTab != nullptr)
    FHoverTab->set_visible(true);
}

bool TCuteControlBar::CanAutoSize(int& NewWidth, int& NewHeight) {
  // Emptied first, so the list stays empty when folding is off or the base class declines to size.
  FFoldList.clear();
  const bool Result = TControlBar::CanAutoSize(NewWidth, NewHeight);
  if (Result && FCanFold && ControlCount() > 0)
    for (int I = 0; I < ControlCount(); ++I)
      if (!Controls(I)->get_visible())
        FFoldList.push_back(Controls(I));
  // Added once, however many bands are hidden: a height of 30 becomes 41 with one tab or with
  // five.
  if (FCanFold && !FFoldList.empty())
    NewHeight += FoldStripHeight;
  return Result;
}

void TCuteControlBar::Paint() {
  TControlBar::Paint();
  if (FCanFold && !FFoldList.empty())
    PaintFoldTabs();
}

bool TCuteControlBar::PointerIn(const TRect& Rect) const {
  return PtInRect(Rect, ScreenToClient(GetCursorPos()));
}

void TCuteControlBar::DoBandPaint(Gtk::Widget* Control, TCanvas& Canvas, TRect& ARect,
                                  TBandPaintOptions& Options) {
  TControlBar::DoBandPaint(Control, Canvas, ARect, Options);
  const int L = ARect.Left, T = ARect.Top, B = ARect.Bottom;
  const TRect Grip{L, T, L + 10, B};
  switch (FBandType) {
  case cbtNormal:
    return;
  case cbtNetscape:
    PaintNetscapeGrip(Canvas, L, T, B, FPointerOnBand && PointerIn(Grip));
    break;
  case cbtJust:
    PaintJustGrip(Canvas, L, T, B);
    break;
  case cbtOrangeLED:
  case cbtGreenLED:
  case cbtBlueLED:
    // A band 26 high gets (26 - 6) / 3 + 1 = 7 bars, each two rows thick with a free row between,
    // from T + 3 to T + 22.
    if (B - T - 6 <= 0)
      return;
    Canvas.Pen.Color = GetLedColor(PointerIn(Grip));
    for (int I = 0; I <= (B - T - 6) / 3; ++I) {
      const int Y = T + 3 + 3 * I;
      Line(Canvas, L + 2, Y, L + 9, Y);
      Line(Canvas, L + 2, Y + 1, L + 9, Y + 1);
    }
    break;
  }
  // The grip is already drawn, so only the frame option remains. cbtNormal, and an LED band of six
  // rows or fewer, return earlier and keep the options the base class left.
  Options = {bpoFrame};
}

void TCuteControlBar::PaintNetscapeGrip(TCanvas& C, int L, int T, int B, bool Hot) {
  if (Hot) {
    C.Brush.Color = HotFill;
    C.Brush.Style = bsSolid;
    C.FillRect({L, T, L + 10, B});
  }
  C.Pen.Color = clGray;
  Line(C, L + 10, T, L + 10, B);
  // Too low for the arrow and the dots: only the divider, and the fill when hot, is drawn.
  if (B - T - 14 <= 0)
    return;
  C.Pen.Color = Hot ? DarkBlue : clGray;
  Dot(C, L + 8, T + 3);
  C.Pen.Color = DarkBlue;
  C.Polyline({{L + 7, T + 3}, {L + 3, T + 3}, {L + 6, T + 6}});
  C.Pen.Color = clWhite;
  Line(C, L + 6, T + 5, L + 7, T + 3);
  C.Pen.Color = MidBlue;
  Line(C, L + 5, T + 4, L + 7, T + 4);
  for (int I = 0; I <= (B - T - 14) / 3; ++I) {
    const int Y = T + 9 + 3 * I;
    C.Pen.Color = clWhite;
    Dot(C, L + 3, Y);
    Dot(C, L + 6, Y - 1);
    C.Pen.Color = DarkBlue;
    Dot(C, L + 4, Y + 1);
    Dot(C, L + 7, Y);
  }
}

void TCuteControlBar::PaintJustGrip(TCanvas& C, int L, int T, int B) {
  if (B - T - 7 <= 0)
    return;
  // A height of 26 gives five steps, the last at T + 19 with its lowest dot at T + 22. Each
  // highlight dot has a shadow dot one pixel right and down, which makes it look raised.
  for (int I = 0; I <= (B - T - 7) / 4; ++I) {
    const int Y = T + 3 + 4 * I;
    C.Pen.Color = clBtnHighlight;
    Dot(C, L + 2, Y);
    Dot(C, L + 8, Y);
    Dot(C, L + 5, Y + 2);
    C.Pen.Color = clBtnShadow;
    Dot(C, L + 3, Y + 1);
    Dot(C, L + 9, Y + 1);
    Dot(C, L + 6, Y + 3);
  }
}

void TCuteControlBar::PaintFoldTabs() {
  TCanvas& C = Canvas();
  const int S = ClientHeight() - 10;
  int K = 0, X0 = 0;
  for (int I = 0; I < ControlCount(); ++I) {
    Gtk::Widget* Band = Controls(I);
    if (Band->get_visible())
      continue;
    PaintFoldTab(C, Band, K, X0, S);
    X0 += TabWidth(*Band);
    ++K;
  }
  // Hover changes call this outside Paint, so the strip's rows, with the line above them, are
  // shown here at once.
  ShowCanvas({0, S - 1, ClientWidth(), ClientHeight()});
}

// Tab K of the strip: a slanted shape from X0 whose left edge the tab before it shares.
void TCuteControlBar::PaintFoldTab(TCanvas& C, Gtk::Widget* Band, int K, int X0, int S) {
  const bool Hovered = Band == FHoverTab;
  const bool HotNetscape = FBandType == cbtNetscape && Hovered;
  const int W = TabWidth(*Band);
  // The canvas is shared with the band painting, so pen and brush are set afresh for each tab.
  C.Pen.Mode = pmCopy;
  C.Pen.Style = psSolid;
  C.Pen.Color = clBlack;
  C.Brush.Style = bsSolid;
  C.Brush.Color = HotNetscape ? HotFill : clBtnFace;
  // The first tab has an upright left edge and also draws the line across the bar. With W = 37 its
  // right edge runs from (37, S + 9) to (46, S), exactly where the second tab, at X0 = 37, starts.
  if (K == 0) {
    Line(C, 0, S - 1, ClientWidth(), S - 1);
    C.Polygon({{0, S + 9}, {0, S}, {W + 9, S}, {W, S + 9}});
    C.Pen.Color = clWhite;
    C.Polyline({{1, S + 8}, {1, S + 1}, {W + 7, S + 1}});
    C.Pen.Color = HotNetscape ? DarkBlue : clGray;
    C.Polyline({{2, S + 8}, {W, S + 8}, {W + 7, S + 1}});
  } else {
    C.Polygon({{X0, S + 9}, {X0 + 9, S}, {X0 + W + 9, S}, {X0 + W, S + 9}});
    C.Pen.Color = clWhite;
    C.Polyline({{X0 + 3, S + 7}, {X0 + 9, S + 1}, {X0 + W + 7, S + 1}});
    C.Pen.Color = clBtnShadow;
    C.Polyline({{X0 + 2, S + 8}, {X0 + W, S + 8}, {X0 + W + 7, S + 1}});
  }
  C.Pen.Color = clSilver;
  Dot(C, X0 + W + 7, S + 1);
  PaintTabDecoration(C, Hovered, K, X0, W, S);
}

void TCuteControlBar::PaintTabDecoration(TCanvas& C, bool Hovered, int K, int X0, int W, int S) {
  const bool First = K == 0;
  const int A = First ? X0 : X0 + 6;
  switch (FBandType) {
  case cbtNormal: {
    // On later tabs the upper bar starts three pixels right of the lower one, to follow the
    // slanted edge.
    const int P = First ? 4 : X0 + 10, Q = First ? 4 : X0 + 7;
    C.Pen.Color = clBtnHighlight;
    C.Polyline({{P, S + 3}, {P, S + 2}, {X0 + W + 2, S + 2}});
    C.Polyline({{Q, S + 6}, {Q, S + 5}, {X0 + W - 1, S + 5}});
    C.Pen.Color = clBtnShadow;
    C.Polyline({{P, S + 4}, {X0 + W + 1, S + 4}, {X0 + W + 1, S + 2}});
    C.Polyline({{Q, S + 7}, {X0 + W - 2, S + 7}, {X0 + W - 2, S + 5}});
    break;
  }
  case cbtNetscape: {
    if (W <= 10)
      break;
    C.Pen.Color = DarkBlue;
    C.Polyline({{A + 4, S + 7}, {A + 4, S + 3}, {A + 7, S + 6}});
    C.Pen.Color = clWhite;
    Line(C, A + 5, S + 7, A + 7, S + 5);
    C.Pen.Color = MidBlue;
    Line(C, A + 5, S + 5, A + 5, S + 7);
    if (W <= 25)
      break;
    const int Start = First ? 12 : X0 + 16;
    // For W = 37 the first tab gets 8 steps and a later one 6, as its slanted edge takes room on
    // the left.
    const int N = First ? (W - 16) / 3 + 1 : (W - 20) / 3 + 1;
    for (int J = 0; J < N; ++J) {
      const int X = Start + 3 * J;
      C.Pen.Color = clWhite;
      Dot(C, X, S + 5);
      Dot(C, X + 3, S + 3);
      C.Pen.Color = DarkBlue;
      Dot(C, X + 1, S + 6);
      Dot(C, X + 4, S + 4);
    }
    break;
  }
  case cbtJust: {
    if (W <= 25)
      break;
    const int Start = First ? 6 : X0 + 9;
    const int N = First ? (W - 10) / 4 + 1 : (W - 12) / 4 + 1;
    for (int J = 0; J < N; ++J) {
      const int X = Start + 4 * J;
      C.Pen.Color = clBtnHighlight;
      Dot(C, X, S + 5);
      Dot(C, X + 2, S + 2);
      C.Pen.Color = clBtnShadow;
      Dot(C, X + 1, S + 6);
      Dot(C, X + 3, S + 3);
    }
    break;
  }
  case cbtOrangeLED:
  case cbtGreenLED:
  case cbtBlueLED: {
    if (W <= 25)
      break;
    C.Pen.Color = GetLedColor(Hovered);
    // Fills the corner that the slanted strokes leave open at the first tab's upright edge.
    if (First) {
      C.Brush.Color = C.Pen.Color;
      C.Polygon({{4, S + 5}, {4, S + 3}, {6, S + 3}});
    }
    const int Start = First ? 4 : X0 + 7;
    const int N = First ? std::min((W - 10) / 4 + 1, 10) : std::min((W - 12) / 4 + 1, 9);
    // Strokes thin out to the right: on the first tab 0 to 3 have three lines, 4 to 6 two and 7 to
    // 9 one; on later tabs the steps come after strokes 2 and 5. With W = 37 the first tab has 7
    // strokes, so none is single.
    const int T1 = First ? 6 : 5, T2 = First ? 3 : 2;
    for (int J = 0; J < N; ++J) {
      const int X = Start + 4 * J;
      Line(C, X + 2, S + 7, X + 7, S + 2);
      if (J <= T1)
        Line(C, X + 1, S + 7, X + 6, S + 2);
      if (J <= T2)
        Line(C, X, S + 7, X + 5, S + 2);
    }
    break;
  }
  }
}

} // namespace Quorvel
