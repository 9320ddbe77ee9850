/*
 * Moves one pop-up window to each rectangle it is given; the TLine inside paints the shadow colour
 * and, for a pattern, highlight pixels over it.
 */
#include "platform/ResizeLine.h"

#include <cairomm/region.h>

namespace Quorvel {

TResizeLine::TResizeLine(bool Pattern) {
  FLine.Pattern = Pattern;
  FWindow.add(FLine);
  FWindow.set_accept_focus(false);
  // The window to shape exists only once realized. Its empty input region lets the pointer through
  // to what lies below.
  FWindow.signal_realize().connect(
      [this] { FWindow.get_window()->input_shape_combine_region(Cairo::Region::create(), 0, 0); });
  FLine.show();
}

void TResizeLine::Show(const TRect& Rect) {
  FWindow.set_size_request(Rect.Right - Rect.Left, Rect.Bottom - Rect.Top);
  // The size request is only a minimum; resize also makes the window smaller.
  FWindow.resize(Rect.Right - Rect.Left, Rect.Bottom - Rect.Top);
  FWindow.move(Rect.Left, Rect.Top);
  FWindow.show();
}

void TResizeLine::Hide() {
  FWindow.hide();
}

void TResizeLine::TLine::Paint() {
  TCanvas& C = Canvas();
  C.Brush.Color = clBtnShadow;
  C.FillRect(ClientRect());
  if (!Pattern)
    return;
  C.Pen.Color = clBtnHighlight;
  // Even rows light pixels 0, 2, 4 and odd rows 1, 3, 5, which gives a checkerboard.
  for (int Y = 0; Y < ClientHeight(); ++Y)
    for (int X = Y % 2; X < ClientWidth(); X += 2) {
      C.MoveTo(X, Y);
      C.LineTo(X + 1, Y);
    }
}

} // namespace Quorvel
