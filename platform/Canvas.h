#pragma once

#include "platform/Geometry.h"

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace Quorvel {

// A colour: $00BBGGRR (red in the low byte), or a system colour of the desktop scheme.
using TColor = std::int32_t;

constexpr TColor RGB(int R, int G, int B) {
  return static_cast<TColor>(R | (G << 8) | (B << 16));
}

constexpr TColor clBlack = RGB(0, 0, 0);
constexpr TColor clWhite = RGB(255, 255, 255);
constexpr TColor clGray = RGB(128, 128, 128);
constexpr TColor clSilver = RGB(192, 192, 192);
constexpr TColor clLime = RGB(0, 255, 0);
constexpr TColor clGreen = RGB(0, 128, 0);
constexpr TColor clAqua = RGB(0, 255, 255);
constexpr TColor clNavy = RGB(0, 0, 128);
constexpr TColor clNone = 0x1FFFFFFF;

enum TSystemColor : std::uint8_t { scBtnFace, scBtnShadow, scBtnHighlight, scHighlight, scBtnText };
constexpr TColor SystemColor(TSystemColor Index) {
  return static_cast<TColor>(INT32_MIN | Index);
}
constexpr TColor clBtnFace = SystemColor(scBtnFace);
constexpr TColor clBtnShadow = SystemColor(scBtnShadow);
constexpr TColor clBtnHighlight = SystemColor(scBtnHighlight);
constexpr TColor clHighlight = SystemColor(scHighlight);
constexpr TColor clBtnText = SystemColor(scBtnText);

// What the system colours are at the moment, as $00RRGGBB pixels.
struct TSystemColors {
  std::uint32_t BtnFace = 0xD4D0C8;
  std::uint32_t BtnShadow = 0x808080;
  std::uint32_t BtnHighlight = 0xFFFFFF;
  std::uint32_t Highlight = 0x0A246A;
  std::uint32_t BtnText = 0x000000;
};

enum TPenMode : std::uint8_t { pmCopy };
enum TPenStyle : std::uint8_t { psSolid };
enum TBrushStyle : std::uint8_t { bsSolid };

// A raster of $00RRGGBB pixels with the window system's drawing rules: a line sets the
// pixels from its start up to but not including its end; a polygon is filled with the
// brush and outlined with the pen; a filled rectangle excludes its right and bottom edges.
// Drawing outside the raster is clipped.
class TCanvas {
public:
  struct TPen {
    TColor Color = clBlack;
    TPenMode Mode = pmCopy;
    TPenStyle Style = psSolid;
    int Width = 1;
  } Pen;
  struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
  } Brush;
  TSystemColors SystemColors;

  // Resizes the raster; its pixels are then undefined until painted.
  void SetSize(int Width, int Height);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

  void MoveTo(int X, int Y);
  void LineTo(int X, int Y);
  void Polyline(std::initializer_list<TPoint> Points);
  void Polygon(std::initializer_list<TPoint> Points);
  void FillRect(const TRect& Rect);

  std::uint32_t Pixel(int X, int Y) const;
  // The pixel value a colour gives on this canvas.
  std::uint32_t ToRgb(TColor Color) const;
  // The rows of pixels, Width() to a row, as cairo's RGB24 format holds them.
  std::uint32_t* Data() { return FPixels.data(); }

private:
  void Plot(int X, int Y, std::uint32_t Rgb);
  void Line(TPoint From, TPoint To, std::uint32_t Rgb);
  void FillPolygon(std::initializer_list<TPoint> Points, std::uint32_t Rgb);

  int FWidth = 0, FHeight = 0;
  std::vector<std::uint32_t> FPixels;
  TPoint FPenPos;
};

} // namespace Quorvel
