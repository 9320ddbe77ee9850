// The raster canvas's drawing rules, pixel for pixel.
#include "platform/Canvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Quorvel;

namespace {

constexpr TColor Red = RGB(255, 0, 0), Blue = RGB(0, 0, 255);

// The canvas as rows of characters: '.' background, 'r' red, 'b' blue, '?' anything else.
std::vector<std::string> Picture(const TCanvas& C) {
  std::vector<std::string> Rows;
  for (int Y = 0; Y < C.Height(); ++Y) {
    std::string Row;
    for (int X = 0; X < C.Width(); ++X) {
      // Pixel answers with red in the high byte, while a TColor has it in the low byte, so these
      // values must not be compared with Red and Blue.
      const std::uint32_t P = C.Pixel(X, Y);
      Row += P == 0xFFFFFF ? '.' : P == 0xFF0000 ? 'r' : P == 0x0000FF ? 'b' : '?';
    }
    Rows.push_back(Row);
  }
  return Rows;
}

TEST(CanvasTest, DrawsByTheWindowSystemsRules) {
  const struct {
    const char* What;
    std::function<void(TCanvas&)> Draw;
    std::vector<std::string> Expected;
  } Cases[] = {
      {"a line leaves out its end point",
       [](TCanvas& C) {
         // Columns 1 to 4 are set; column 5 is the end point.
         C.MoveTo(1, 1);
         C.LineTo(5, 1);
       },
       {"......", ".rrrr.", "......", "......"}},
      {"a dot is one pixel",
       [](TCanvas& C) {
         C.MoveTo(2, 2);
         C.LineTo(3, 2);
       },
       {"......", "......", "..r...", "......"}},
      {"a line of no length sets nothing",
       [](TCanvas& C) {
         C.MoveTo(2, 2);
         C.LineTo(2, 2);
       },
       {"......", "......", "......", "......"}},
      {"a polyline leaves out its last point only",
       [](TCanvas& C) {
         // The corner at (0, 0) is drawn because the second stretch starts there; only (4, 0)
         // stays unset.
         C.Polyline({{0, 3}, {0, 0}, {4, 0}});
       },
       {"rrrr..", "r.....", "r.....", "r....."}},
      {"a diagonal steps one pixel each way",
       [](TCanvas& C) {
         C.MoveTo(0, 3);
         // The end point lies above the canvas, so the last pixel set is (3, 0).
         C.LineTo(4, -1);
       },
       {"...r..", "..r...", ".r....", "r....."}},
      {"a filled rectangle leaves out its right and bottom edges",
       [](TCanvas& C) {
         // The numbers are left, top, right and bottom: columns 1 to 3 and rows 1 to 2 are filled.
         C.FillRect({1, 1, 4, 3});
       },
       {"......", ".bbb..", ".bbb..", "......"}},
      {"drawing past the edges is cut off",
       [](TCanvas& C) {
         C.FillRect({-5, 3, 50, 60});
         C.MoveTo(-3, 0);
         C.LineTo(100, 0);
       },
       {"rrrrrr", "......", "......", "bbbbbb"}},
  };
  for (const auto& Case : Cases) {
    TCanvas C;
    C.SetSize(6, 4);
    // The white background is painted with the brush, so this must come before the brush turns
    // blue. Each case gets a new canvas, and nothing carries over from the one before.
    C.Brush.Color = clWhite;
    C.FillRect({0, 0, 6, 4});
    C.Pen.Color = Red;
    C.Brush.Color = Blue;
    Case.Draw(C);
    EXPECT_EQ(Picture(C), Case.Expected) << Case.What;
  }
}

TEST(CanvasTest, APolygonIsFilledWithTheBrushAndOutlinedWithThePen) {
  TCanvas C;
  C.SetSize(6, 11);
  C.Brush.Color = clWhite;
  C.FillRect({0, 0, 6, 11});
  C.Pen.Color = Red;
  C.Brush.Color = Blue;
  // Unlike FillRect, the outline includes the far corner: red runs to column 5 and row 4, leaving
  // four blue pixels inside.
  C.Polygon({{2, 1}, {5, 1}, {5, 4}, {2, 4}});
  // The last point is joined back to the first, which draws column 2 from row 9 up to row 5. Only
  // (1, 7) is left for the brush.
  C.Polygon({{2, 5}, {0, 7}, {2, 9}});
  EXPECT_EQ(Picture(C),
            (std::vector<std::string>{"......", "..rrrr", "..rbbr", "..rbbr", "..rrrr", "..r...",
                                      ".rr...", "rbr...", ".rr...", "..r...", "......"}));
}

TEST(CanvasTest, SystemColoursComeFromTheSchemeAndColoursAreBlueGreenRed) {
  TCanvas C;
  // A scheme colour is already in red-green-blue order and comes back unchanged, while the plain
  // colour below has its outer bytes swapped.
  C.SystemColors.BtnShadow = 0x123456;
  EXPECT_EQ(C.ToRgb(clBtnShadow), 0x123456u);
  EXPECT_EQ(C.ToRgb(0xFFC8CF), 0xCFC8FFu) << "$00BBGGRR: red in the low byte";
  EXPECT_EQ(C.ToRgb(clNavy), 0x000080u);
  EXPECT_NE(clBtnFace, clBtnShadow);
}

} // namespace
