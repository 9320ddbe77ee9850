// The folding splitter: its band, arrows and grips pixel for pixel, and folding, restoring,
// dragging and the pointer states through real pointer events.
#include "controls/CuteSplt.h"
#include "platform/Panel.h"
#include "tests/controls/PointerInput.h"
#include "tests/support/Display.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <algorithm>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Lays out and paints a splitter that has no window. GTK ignores the allocation of a hidden
// widget, hence show, and expects a widget to be measured before it is allocated, hence the two
// size queries whose results are not used.
void PaintAt(TCuteSplitter& S, int Width, int Height) {
  S.show();
  int Minimum = 0, Natural = 0;
  S.get_preferred_width(Minimum, Natural);
  S.get_preferred_height(Minimum, Natural);
  Gtk::Allocation Place(0, 0, Width, Height);
  S.size_allocate(Place);
  S.Repaint();
}

TEST(CuteSplitterPaintTest, ArrowsByBandWidthAndTheGripBetweenThem) {
  QUORVEL_REQUIRE_DISPLAY();
  // A left splitter 8 × 100, open: the arrows point left, their tips in column 2.
  const struct {
    // The lengths sit on both sides of the limits: the first arrow appears at 14 and the second at
    // 25. The grip lines need room of their own, so they vanish at 14 and 25 and come back as the
    // band grows.
    int BandWidth;
    bool First, Second;
    int GripFrom, GripTo; // rows of the grip lines, GripFrom = -1 for none
  } Cases[] = {
      {13, false, false, 48, 51}, {14, true, false, -1, -1}, {24, true, false, 53, 57},
      {25, true, true, -1, -1},   {40, true, true, 45, 55},
  };
  for (const auto& Case : Cases) {
    TCuteSplitter S;
    S.SetWidth(8);
    S.SetBandWidth(static_cast<std::uint16_t>(Case.BandWidth));
    PaintAt(S, 8, 100);
    const TCanvas& C = S.Canvas();
    const TRect B = S.GetBandRect();
    // The band is centred with integer division. A length of 13 gives (100 - 13) / 2 = 43, so the
    // band covers rows 43 to 55 and its bottom, 56, is exclusive.
    ASSERT_EQ(
        B, (TRect{0, (100 - Case.BandWidth) / 2, 8, (100 - Case.BandWidth) / 2 + Case.BandWidth}));
    const std::uint32_t Glyph = C.ToRgb(clBtnText);
    // The arrow tips lie 8 rows inside the ends of the band. For length 40 the band runs from 30
    // to 70, which puts them in rows 38 and 62.
    EXPECT_EQ(C.Pixel(2, B.Top + 8) == Glyph, Case.First) << Case.BandWidth;
    EXPECT_EQ(C.Pixel(2, B.Bottom - 8) == Glyph, Case.Second) << Case.BandWidth;
    // The frame rows at both ends are left out, since they use the same highlight and shadow
    // colours as the grip lines.
    for (int Y = B.Top + 2; Y < B.Bottom - 1; ++Y) {
      const bool Grip = Case.GripFrom >= 0 && Case.GripFrom <= Y && Y <= Case.GripTo;
      EXPECT_EQ(C.Pixel(3, Y) == C.ToRgb(clBtnHighlight), Grip) << Case.BandWidth << " row " << Y;
      EXPECT_EQ(C.Pixel(4, Y) == C.ToRgb(clBtnShadow), Grip) << Case.BandWidth << " row " << Y;
    }
  }
}

TEST(CuteSplitterPaintTest, TheTreeSplitterAtItsFormSize) {
  QUORVEL_REQUIRE_DISPLAY();
  TCuteSplitter S;
  S.SetAlign(alTop);
  S.SetHeight(7);
  PaintAt(S, 253, 7);
  const TCanvas& C = S.Canvas();
  const std::uint32_t Shadow = C.ToRgb(clBtnShadow), Light = C.ToRgb(clBtnHighlight),
                      Face = C.ToRgb(clBtnFace), Glyph = C.ToRgb(clBtnText);
  // The band keeps its default length of 118 here: (253 - 118) / 2 = 67, and 67 + 118 = 185. The
  // right edge is exclusive, so column 184 is the last one of the band.
  EXPECT_EQ(S.GetBandRect(), (TRect{67, 0, 185, 7}));
  EXPECT_EQ(C.Pixel(66, 0), Face);
  EXPECT_EQ(C.Pixel(67, 0), Shadow) << "the shadow line runs along the top of the band";
  EXPECT_EQ(C.Pixel(184, 0), Shadow);
  EXPECT_EQ(C.Pixel(185, 0), Face);
  EXPECT_EQ(C.Pixel(67, 5), Shadow);
  EXPECT_EQ(C.Pixel(68, 1), Light);
  EXPECT_EQ(C.Pixel(184, 3), Shadow) << "the frame's right edge";
  // The arrows sit at 67 + 8 = 75 and 185 - 8 = 177, and the grip lines start and end 7 columns
  // from them, at 82 and 170.
  EXPECT_EQ(C.Pixel(75, 2), Glyph) << "the first arrow points up";
  EXPECT_EQ(C.Pixel(75, 4), Glyph);
  EXPECT_EQ(C.Pixel(177, 2), Glyph) << "the second arrow";
  EXPECT_EQ(C.Pixel(81, 3), Face);
  EXPECT_EQ(C.Pixel(82, 3), Light) << "the grip lines run between the arrows";
  EXPECT_EQ(C.Pixel(170, 3), Light);
  EXPECT_EQ(C.Pixel(171, 3), Face);
  EXPECT_EQ(C.Pixel(82, 4), Shadow);
  EXPECT_EQ(C.Pixel(170, 4), Shadow);
}

TEST(CuteSplitterPaintTest, TheVerticalGripSitsInColumnsThreeAndFour) {
  QUORVEL_REQUIRE_DISPLAY();
  TCuteSplitter S;
  // The default band is longer than these 100 rows, so it is cut to the splitter's height instead
  // of getting a negative top.
  PaintAt(S, 7, 100);
  const TCanvas& C = S.Canvas();
  EXPECT_EQ(S.GetBandRect(), (TRect{0, 0, 7, 100})) << "a band longer than the splitter fills it";
  EXPECT_EQ(C.Pixel(2, 50), C.ToRgb(clBtnFace));
  EXPECT_EQ(C.Pixel(3, 50), C.ToRgb(clBtnHighlight));
  EXPECT_EQ(C.Pixel(4, 50), C.ToRgb(clBtnShadow));
  EXPECT_EQ(C.Pixel(5, 50), C.ToRgb(clBtnFace));
}

TEST(CuteSplitterPaintTest, WithoutTheBandItPaintsLikeThePlainSplitter) {
  QUORVEL_REQUIRE_DISPLAY();
  TCuteSplitter S;
  S.SetBandVisible(false);
  PaintAt(S, 7, 100);
  for (int Y = 0; Y < 100; ++Y)
    for (int X = 0; X < 7; ++X)
      ASSERT_EQ(S.Canvas().Pixel(X, Y), S.Canvas().ToRgb(clBtnFace)) << X << "," << Y;
}

// A pane, the splitter right of it and the rest of a window.
class CuteSplitterTest : public testing::Test, public TObject {
protected:
  // The window is 200 high and the band 60 long, so the band covers rows 70 to 129. Row 100 is
  // therefore on the band and row 10 is on the bare splitter, and the tests rely on both. MinSize
  // 1 is the width a folded pane gets.
  void SetUp() override {
    QUORVEL_REQUIRE_DISPLAY();
    QUORVEL_REQUIRE_XDOTOOL();
    Pane.SetWidth(120);
    Splitter.SetWidth(8);
    Splitter.MinSize = 1;
    Splitter.ResizeStyle = rsLine;
    Splitter.SetBandWidth(60);
    Splitter.Loaded();
    Splitter.OnMouseEnter = TMouseMoveEvent::Of<&CuteSplitterTest::Entered>(this);
    Splitter.OnMouseLeave = TMouseMoveEvent::Of<&CuteSplitterTest::Left>(this);
    Row.pack_start(Pane, false, false);
    Row.pack_start(Splitter, false, false);
    Row.pack_start(Rest, true, true);
    Window.add(Row);
    Window.set_default_size(400, 200);
    Window.show_all();
    ASSERT_TRUE(WaitFor([&] { return Splitter.get_realized() && Splitter.Height() == 200; }));
    Settle();
  }
  void TearDown() override { Xdo("mousemove 1200 1000"); }

  void Entered(TObject*, TShiftState, int, int) { ++Enters; }
  void Left(TObject*, TShiftState, int, int) { ++Leaves; }
  // A click in the middle of the band, wherever the splitter is now.
  void ClickBand() { ClickAt(Splitter, 4, 100); }
  // The width set for the pane; the window system shows 0 as 1 pixel.
  int PaneWidth() const { return Pane.Width(); }
  // The pane's width is set to Width and the window shows it.
  bool Shows(int Width) {
    // Both the stored and the allocated width are checked, because the first changes at once and
    // the second only after a layout. For width 0 the allocation is expected to be 1.
    return WaitFor(
        [&] { return Pane.Width() == Width && Pane.get_allocated_width() == std::max(Width, 1); },
        2);
  }
  // The tip of the first arrow: column 2 when it points left, 5 when it points right.
  bool PointsRight() {
    // The pixel is compared with the background and not with an arrow colour, because the arrow
    // changes colour while the pointer is on the band, as it is after a click.
    Splitter.Repaint();
    const TRect B = Splitter.GetBandRect();
    return Splitter.Canvas().Pixel(5, B.Top + 8) != Splitter.Canvas().ToRgb(Splitter.Color());
  }

  Gtk::Window Window;
  Gtk::Box Row{Gtk::ORIENTATION_HORIZONTAL};
  TPanel Pane;
  TCuteSplitter Splitter;
  Gtk::Label Rest{"rest"};
  int Enters = 0, Leaves = 0;
};

// The third click folds again, which shows that restoring leaves the splitter ready for another
// round.
TEST_F(CuteSplitterTest, AClickOnTheBandFoldsAndTheNextGivesTheSizeBack) {
  EXPECT_FALSE(PointsRight());
  ClickBand();
  ASSERT_TRUE(Shows(1)) << PaneWidth();
  EXPECT_EQ(Splitter.RestoreSize(), 120);
  EXPECT_TRUE(PointsRight()) << "folded, the arrows point away from the pane";
  ClickBand();
  ASSERT_TRUE(Shows(120)) << PaneWidth();
  EXPECT_FALSE(PointsRight());
  ClickBand();
  ASSERT_TRUE(Shows(1)) << PaneWidth();
}

// The pane is treated as folded when its width equals MinSize. At width 1 the first click
// therefore restores, and no fold has stored a size yet, so the pane gets 0. The second click sees
// 0, which differs from 1, and folds to 1.
TEST_F(CuteSplitterTest, BeforeTheFirstFoldAPaneAtMinSizeGoesToTheRestoreSizeZero) {
  Pane.SetWidth(1);
  ASSERT_TRUE(Shows(1));
  ClickBand();
  ASSERT_TRUE(Shows(0)) << "the pane counts as folded and gets the restore size 0";
  EXPECT_EQ(Splitter.RestoreSize(), 0);
  EXPECT_FALSE(PointsRight());
  ClickBand();
  ASSERT_TRUE(Shows(1)) << "0 is not MinSize: the pane counts as open and folds";
  EXPECT_EQ(Splitter.RestoreSize(), 1) << "the pending size never goes below MinSize";
  EXPECT_TRUE(PointsRight());
}

TEST_F(CuteSplitterTest, DraggingResizesAndAShortDragReleasedOnTheBandFolds) {
  // Starts in row 10, outside the band, and widens the pane from 120 to 170. The restore size is
  // still 0 afterwards because dragging alone does not store one.
  DragBy(Splitter, 4, 10, 50, 0);
  ASSERT_TRUE(Shows(170)) << PaneWidth();
  EXPECT_EQ(Splitter.RestoreSize(), 0) << "released off the splitter: no click, no fold";
  // Moves from x 2 to x 5, which is still inside the 8 pixel splitter, so the release also counts
  // as a click. The drag first makes the pane 170 + 3 = 173 wide, then the fold stores that width
  // and sets 1.
  DragBy(Splitter, 2, 100, 3, 0);
  ASSERT_TRUE(Shows(1)) << PaneWidth();
  EXPECT_EQ(Splitter.RestoreSize(), 173) << "the dragged size is the one to restore";
}

TEST_F(CuteSplitterTest, OverTheBandThePointerIsAnArrowAndTheStateRepaints) {
  PointerTo(Splitter, 4, 10);
  EXPECT_FALSE(Splitter.PointerOnBand());
  EXPECT_EQ(Splitter.Cursor(), crHSplit);
  EXPECT_EQ(Enters, 1);
  PointerTo(Splitter, 4, 100);
  EXPECT_TRUE(Splitter.PointerOnBand());
  EXPECT_EQ(Splitter.Cursor(), crArrow);
  Settle();
  EXPECT_EQ(ScreenDiffersFromCanvas(Splitter, {0, 0, 8, 200}), 0) << "the screen shows the canvas";
  // The band starts in row 70, so the arrow tip is in row 78 and the fill is sampled in row 100,
  // at column 6 beside the grip lines.
  const TRect B = Splitter.GetBandRect();
  EXPECT_EQ(Splitter.Canvas().Pixel(2, B.Top + 8), Splitter.Canvas().ToRgb(clHighlight));
  EXPECT_EQ(Splitter.Canvas().Pixel(6, B.Top + 30), Splitter.Canvas().ToRgb(Splitter.Color()))
      << "cbtNormal keeps the fill";
  // The pointer stays on the band while the type changes, so the hot fill has to appear without
  // another mouse move.
  Splitter.SetBandType(cbtNetscape);
  Settle();
  EXPECT_EQ(Splitter.Canvas().Pixel(6, B.Top + 30), Splitter.Canvas().ToRgb(HotFill));
  PointerTo(Splitter, 4, 10);
  EXPECT_FALSE(Splitter.PointerOnBand());
  EXPECT_EQ(Splitter.Cursor(), crHSplit);
  Settle();
  EXPECT_EQ(Splitter.Canvas().Pixel(6, B.Top + 30), Splitter.Canvas().ToRgb(Splitter.Color()));
  // Goes back onto the band first, so that leaving the splitter is what clears the state.
  PointerTo(Splitter, 4, 100);
  PointerTo(Rest, 50, 50);
  EXPECT_FALSE(Splitter.PointerOnBand()) << "leaving the splitter leaves the band";
  EXPECT_EQ(Splitter.Cursor(), crHSplit);
  EXPECT_EQ(Leaves, 1);
}

// The click goes to the place the band would cover. With the band off that place behaves like the
// rest of the splitter, and Settle gives an unwanted fold time to show.
TEST_F(CuteSplitterTest, WithoutTheBandClicksNeverFold) {
  Splitter.SetBandVisible(false);
  ClickBand();
  Settle();
  EXPECT_EQ(PaneWidth(), 120);
  EXPECT_FALSE(Splitter.PointerOnBand());
  EXPECT_EQ(Splitter.Cursor(), crHSplit);
}

TEST(CuteSplitterAccessibleTest, IsASeparatorWithAName) {
  QUORVEL_REQUIRE_DISPLAY();
  TCuteSplitter S;
  // The splitter has no visible text, so the name has to be set on its accessible object.
  S.get_accessible()->set_name("仕切り");
  EXPECT_EQ(S.get_accessible()->get_role(), Atk::ROLE_SEPARATOR);
  EXPECT_EQ(S.get_accessible()->get_name(), "仕切り");
}

} // namespace
