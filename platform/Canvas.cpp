/*
 * Draws lines, polygons and rectangles in software into one row-by-row pixel array. The drawing
 * calls turn the pen or brush colour into a pixel value with ToRgb, and each write is clipped to
 * the raster. SetSize has to come first, since the raster starts at 0 by 0 and everything is
 * clipped until then. MoveTo and LineTo share the pen position, which the other shapes neither
 * read nor move.
 */
#include "platform/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Quorvel {

void TCanvas::SetSize(int Width, int Height) {
  FWidth = std::max(Width, 0);
  FHeight = std::max(Height, 0);
  FPixels.assign(static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight), 0);
}

std::uint32_t TCanvas::ToRgb(TColor Color) const {
  // System colours carry the sign bit and so are negative; their low byte is the index. An index
  // without a case gives 0, black.
  if (Color < 0) {
    switch (static_cast<TSystemColor>(Color & 0xFF)) {
    case scBtnFace:
      return SystemColors.BtnFace;
    case scBtnShadow:
      return SystemColors.BtnShadow;
    case scBtnHighlight:
      return SystemColors.BtnHighlight;
    case scHighlight:
      return SystemColors.Highlight;
    case scBtnText:
      return SystemColors.BtnText;
    }
    return 0;
  }
  const auto C = static_cast<std::uint32_t>(Color);
  // Swaps red and blue and drops the top byte: clNavy, 0x800000, becomes 0x000080.
  return ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}

std::uint32_t TCanvas::Pixel(int X, int Y) const {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight)
    return 0;
  return FPixels[static_cast<std::size_t>(Y) * FWidth + X];
}

void TCanvas::Plot(int X, int Y, std::uint32_t Rgb) {
  // A wider pen sets a square of its width around the point.
  const int From = -(Pen.Width - 1) / 2;
  // Width 3 covers offsets -1 to 1, width 2 covers 0 and 1, so an even pen leans right and down.
  // Width 0 draws like 1.
  for (int DY = From; DY < From + std::max(Pen.Width, 1); ++DY)
    for (int DX = From; DX < From + std::max(Pen.Width, 1); ++DX) {
      const int PX = X + DX, PY = Y + DY;
      if (PX >= 0 && PY >= 0 && PX < FWidth && PY < FHeight)
        FPixels[static_cast<std::size_t>(PY) * FWidth + PX] = Rgb;
    }
}

// Bresenham's line from From towards To, To itself left out.
void TCanvas::Line(TPoint From, TPoint To, std::uint32_t Rgb) {
  const int DX = std::abs(To.x - From.x), DY = -std::abs(To.y - From.y);
  const int SX = From.x < To.x ? 1 : -1, SY = From.y < To.y ? 1 : -1;
  // From (0,0) to (3,1) the error starts at 3 - 1 = 2, and the points set are (0,0), (1,0) and
  // (2,1).
  int Error = DX + DY;
  TPoint P = From;
  while (P != To) {
    Plot(P.x, P.y, Rgb);
    const int E2 = 2 * Error;
    if (E2 >= DY) {
      Error += DY;
      P.x += SX;
    }
    if (E2 <= DX) {
      Error += DX;
      P.y += SY;
    }
  }
}

void TCanvas::MoveTo(int X, int Y) {
  FPenPos = {X, Y};
}

void TCanvas::LineTo(int X, int Y) {
  Line(FPenPos, {X, Y}, ToRgb(Pen.Color));
  // The end point is not set yet; a following LineTo starts there and sets it.
  FPenPos = {X, Y};
}

void TCanvas::Polyline(std::initializer_list<TPoint> Points) {
  if (Points.size() == 0)
    return;
  const std::uint32_t Rgb = ToRgb(Pen.Color);
  for (auto P = Points.begin(); P + 1 != Points.end(); ++P)
    Line(*P, *(P + 1), Rgb);
}

// Fills the pixels whose top left corners lie inside the polygon (even-odd rule), each
// span taking its left end and leaving out its right end, so that the fill stays within
// the outline.
void TCanvas::FillPolygon(std::initializer_list<TPoint> Points, std::uint32_t Rgb) {
  // Needs at least one point, as both iterators are dereferenced; Polygon returns early on an
  // empty list.
  const auto [Low, High] = std::minmax_element(Points.begin(), Points.end(),
                                               [](TPoint A, TPoint B) { return A.y < B.y; });
  std::vector<double> Crossings;
  for (int Y = std::max(Low->y, 0); Y < std::min(High->y, FHeight); ++Y) {
    const double CY = Y;
    Crossings.clear();
    for (auto P = Points.begin(); P != Points.end(); ++P) {
      const TPoint A = *P, B = (P + 1 == Points.end()) ? *Points.begin() : *(P + 1);
      // Each edge takes its upper end and leaves out its lower one, so a vertex between two
      // descending edges counts once. Horizontal edges never match, which also keeps the division
      // from having a zero divisor.
      if ((A.y <= CY && CY < B.y) || (B.y <= CY && CY < A.y))
        Crossings.push_back(A.x + (CY - A.y) * (B.x - A.x) / (B.y - A.y));
    }
    std::sort(Crossings.begin(), Crossings.end());
    for (std::size_t I = 0; I + 1 < Crossings.size(); I += 2) {
      // Crossings at 1.5 and 4.0 fill pixels 2 and 3.
      const int First = static_cast<int>(std::ceil(Crossings[I]));
      const int End = static_cast<int>(std::ceil(Crossings[I + 1]));
      for (int X = std::max(First, 0); X < std::min(End, FWidth); ++X)
        FPixels[static_cast<std::size_t>(Y) * FWidth + X] = Rgb;
    }
  }
}

void TCanvas::Polygon(std::initializer_list<TPoint> Points) {
  if (Points.size() == 0)
    return;
  FillPolygon(Points, ToRgb(Brush.Color));
  const std::uint32_t Rgb = ToRgb(Pen.Color);
  for (auto P = Points.begin(); P != Points.end(); ++P)
    Line(*P, (P + 1 == Points.end()) ? *Points.begin() : *(P + 1), Rgb);
  // A single point gives a line of no length, which sets nothing.
  if (Points.size() == 1)
    Plot(Points.begin()->x, Points.begin()->y, Rgb);
}

void TCanvas::FillRect(const TRect& Rect) {
  const std::uint32_t Rgb = ToRgb(Brush.Color);
  for (int Y = std::max(Rect.Top, 0); Y < std::min(Rect.Bottom, FHeight); ++Y)
    for (int X = std::max(Rect.Left, 0); X < std::min(Rect.Right, FWidth); ++X)
      FPixels[static_cast<std::size_t>(Y) * FWidth + X] = Rgb;
}

} // namespace Quorvel
