// The control bar: its property rules, grips and fold strip pixel for pixel, and hovering,
// dragging and folding through real pointer events.
#include "controls/CuteCtrlbar.h"
#include "tests/controls/PointerInput.h"
#include "tests/support/Display.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <array>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Counts its layouts and paints.
class TCountingBar : public TCuteControlBar {
public:
  // Both counters run from the first layout on, so a test sets them to zero before the writes it
  // wants to measure.
  int Aligns = 0, Paints = 0;

protected:
  void AlignControls(Gtk::Widget* Control, TRect& Rect) override {
    // Counts and then passes the call on, so the bar lays out exactly as it would without the
    // counter.
    ++Aligns;
    TCuteControlBar::AlignControls(Control, Rect);
  }
  void Paint() override {
    ++Paints;
    TCuteControlBar::Paint();
  }
};

// A bar with three bands 40 × 26 in one row above the rest of a window.
class CuteControlBarTest : public testing::Test, public TObject {
protected:
  // The bands are added at x 11, 71 and 131. The row is ready at height 30, which is the band
  // height 26 plus 4, and the tests use that 30 as their starting height.
  void SetUp() override {
    QUORVEL_REQUIRE_DISPLAY();
    for (int I = 0; I < 3; ++I) {
      Bands[I].set_size_request(40, 26);
      Bar.AddBand(Bands[I], 11 + 60 * I);
    }
    Bar.SetAutoSize(true);
    Bar.OnMouseEnter = TMouseMoveEvent::Of<&CuteControlBarTest::Entered>(this);
    Bar.OnMouseLeave = TMouseMoveEvent::Of<&CuteControlBarTest::Left>(this);
    Column.pack_start(Bar, false, false);
    Column.pack_start(Rest, true, true);
    Window.add(Column);
    Window.set_default_size(400, 200);
    Window.show_all();
    ASSERT_TRUE(WaitFor([&] { return Bar.get_realized() && Bar.Height() == 30; }));
    Settle();
  }
  // Moves the pointer far away so that it does not hover over the bar of the next test and upset
  // its enter and leave counts.
  void TearDown() override {
    if (std::system("command -v xdotool >/dev/null 2>&1") == 0)
      Xdo("mousemove 1200 1000");
  }
  void Entered(TObject*, TShiftState, int, int) { ++Enters; }
  void Left(TObject*, TShiftState, int, int) { ++Leaves; }
  bool HeightBecomes(int Height) {
    return WaitFor([&] { return Bar.Height() == Height; }, 2);
  }
  // Reads the bar's own canvas and not the screen, so a test has to let painting finish or call
  // Repaint before it looks.
  std::uint32_t Pixel(int X, int Y) { return Bar.Canvas().Pixel(X, Y); }
  std::uint32_t Rgb(TColor Color) { return Bar.Canvas().ToRgb(Color); }

  Gtk::Window Window;
  Gtk::Box Column{Gtk::ORIENTATION_VERTICAL};
  TCountingBar Bar;
  std::array<Gtk::DrawingArea, 3> Bands;
  Gtk::Label Rest{"rest"};
  int Enters = 0, Leaves = 0;
};

// The first three writes repeat values the bar already has. Settle runs before the counters are
// read because a layout or paint that was merely queued would otherwise go unnoticed.
TEST_F(CuteControlBarTest, PropertyWritesRelayOutAndRepaintOnlyOnChange) {
  Bar.Aligns = Bar.Paints = 0;
  Bar.SetAutoSize(true);
  Bar.SetCanFold(false);
  Bar.SetBandType(cbtNormal);
  Settle();
  EXPECT_EQ(Bar.Aligns, 0);
  EXPECT_EQ(Bar.Paints, 0);
  Bar.SetBandType(cbtJust);
  Settle();
  EXPECT_GT(Bar.Paints, 0);

  // AutoSize goes off first, so that finding it on after SetCanFold proves the link between the
  // two and not the setting from SetUp.
  Bar.SetAutoSize(false);
  Bar.SetCanFold(true);
  EXPECT_TRUE(Bar.AutoSize()) << "CanFold turns AutoSize on";
  EXPECT_GT(Bar.Aligns, 0);
  Bar.SetAutoSize(false);
  EXPECT_FALSE(Bar.CanFold()) << "AutoSize off turns CanFold off";
  EXPECT_FALSE(Bar.AutoSize());
  Bar.SetHeight(50);
  EXPECT_TRUE(HeightBecomes(50)) << "without AutoSize the bar keeps its own height";
}

TEST_F(CuteControlBarTest, HiddenBandsShowAsTabsInAStripElevenPixelsHigh) {
  Bar.SetCanFold(true);
  // The band is hidden directly and not through the bar, which must notice the change by itself.
  Bands[1].hide();
  ASSERT_TRUE(HeightBecomes(30 + 11));
  EXPECT_EQ(Bar.FoldList(), std::vector<Gtk::Widget*>{&Bands[1]})
      << "a band hidden by other code gets a tab too";
  Bands[0].hide();
  Bands[2].hide();
  // With no band visible the row takes no height and the strip's 11 pixels are all that is left.
  ASSERT_TRUE(HeightBecomes(11));
  EXPECT_EQ(Bar.FoldList().size(), 3u);
  Settle();
  const std::uint32_t Black = Rgb(clBlack);
  const int S = 1; // the top row of the tabs
  EXPECT_EQ(Pixel(0, S - 1), Black) << "the strip line";
  EXPECT_EQ(Pixel(399, S - 1), Black);
  // Tabs start every 41 pixels. The first is probed at its left corner, the other two 9 pixels
  // further in, at 50 and 91, while nine rows lower all three have their edge at the start itself.
  for (int X0 : {0, 41, 82}) {
    EXPECT_EQ(Pixel(X0 == 0 ? 0 : X0 + 9, S), Black) << "tab at " << X0;
    EXPECT_EQ(Pixel(X0, S + 9), Black) << "tab at " << X0;
  }
  EXPECT_EQ(Pixel(41 + 9 + 41, S), Black) << "the tabs are 41 pixels wide";
  Bar.SetCanFold(false);
  // GTK gives a visible widget at least one pixel, so an empty bar may report 1 instead of 0.
  ASSERT_TRUE(WaitFor([&] { return Bar.Height() <= 1; }, 2)) << "without CanFold no strip";
  EXPECT_TRUE(Bar.FoldList().empty());
}

TEST_F(CuteControlBarTest, GripsByStyleAndTheBaseGrabberOfLowBands) {
  // A band of height 2 has a frame of 6 pixels and one of height 3 a frame of 7. The two
  // cbtGreenLED cases show that this single pixel decides whether the grabber replaces the LEDs.
  const struct {
    TCuteBandType Type;
    int BandHeight;
    bool Grabber;
  } Cases[] = {
      {cbtNormal, 2, true},    {cbtGreenLED, 2, true}, {cbtGreenLED, 3, false},
      {cbtNetscape, 2, false}, {cbtJust, 2, false},
  };
  // The band alone in its row: its frame is its height and the margins, 6 or 7 pixels.
  Bands[1].hide();
  Bands[2].hide();
  for (const auto& Case : Cases) {
    Bar.SetBandType(Case.Type);
    Bands[0].set_size_request(40, Case.BandHeight);
    // The new size takes effect in a later layout, so BandRect would still give the old frame
    // without this wait.
    ASSERT_TRUE(HeightBecomes(Case.BandHeight + 4));
    Bar.Repaint();
    const TRect F = Bar.BandRect(Bands[0]);
    const int L = F.Left, T = F.Top;
    // Two pixels have to match together for a grabber; one of them alone still counts as none.
    EXPECT_EQ(Pixel(L + 5, T + 3) == Rgb(clBtnShadow) && Pixel(L + 3, T + 2) == Rgb(clBtnHighlight),
              Case.Grabber)
        << int(Case.Type) << " " << Case.BandHeight;
    if (Case.Type == cbtGreenLED && !Case.Grabber) {
      EXPECT_EQ(Pixel(L + 2, T + 3), Rgb(clGreen)) << "the LEDs, dark off the grip";
    }
  }
}

TEST_F(CuteControlBarTest, NetscapeHotFillOnlyWithThePointerInTheGrip) {
  QUORVEL_REQUIRE_XDOTOOL();
  Bar.SetBandType(cbtNetscape);
  // The first pointer position is 5 pixels into the frame and lies in the grip; the later one, 20
  // pixels in, is past the grip but still on the band.
  const TRect F = Bar.BandRect(Bands[1]);
  PointerTo(Bar, F.Left + 5, F.Top + 12);
  EXPECT_EQ(Enters, 1);
  EXPECT_TRUE(Bar.PointerOnBand());
  EXPECT_EQ(Bar.HotBand(), &Bands[1]);
  Settle();
  EXPECT_EQ(Pixel(F.Left + 1, F.Top + 5), Rgb(HotFill));
  EXPECT_EQ(Pixel(F.Left + 8, F.Top + 3), Rgb(DarkBlue)) << "the dot turns dark blue";
  EXPECT_EQ(ScreenDiffersFromCanvas(Bar, {0, 0, F.Left + 11, Bar.Height()}), 0)
      << "the screen shows the canvas";
  PointerTo(Bar, F.Left + 20, F.Top + 1);
  EXPECT_TRUE(Bar.PointerOnBand()) << "the frame's margin is on the band";
  // Painting is forced here, so the pixels below reflect the new pointer position.
  Bar.Repaint();
  EXPECT_EQ(Pixel(F.Left + 1, F.Top + 5), Rgb(clBtnFace)) << "but outside the grip";
  EXPECT_EQ(Pixel(F.Left + 8, F.Top + 3), Rgb(clGray));
  PointerTo(Rest, 50, 50);
  EXPECT_FALSE(Bar.PointerOnBand());
  EXPECT_EQ(Bar.HotBand(), &Bands[1]) << "leaving keeps the hot band";
  EXPECT_EQ(Leaves, 1);
}

// Fold and unfold are told apart by where the button is released and whether the pointer moved.
// Each step starts from the state the previous one left, so their order matters.
TEST_F(CuteControlBarTest, AClickOnAGripFoldsADragDoesNotAndATabUnfolds) {
  QUORVEL_REQUIRE_XDOTOOL();
  Bar.SetCanFold(true);
  const TRect Before = Bar.BandRect(Bands[2]);
  DragBy(Bar, Before.Left + 5, Before.Top + 10, 30, 0);
  Settle();
  EXPECT_TRUE(Bands[2].get_visible()) << "a drag ending on the band folds nothing";
  EXPECT_EQ(Bar.BandRect(Bands[2]).Left, Before.Left + 30) << "the band followed the pointer";
  // The band has moved by 30, so an offset of 35 from the old left edge is again 5 pixels into its
  // grip.
  ClickAt(Bar, Before.Left + 35, Before.Top + 10);
  ASSERT_TRUE(HeightBecomes(30 + 11));
  EXPECT_FALSE(Bands[2].get_visible());
  // The bar is 41 high with the strip in rows 30 to 40. Row 30 is the line and row 31, the value
  // of S, is the top row of the tabs, so a tab is first selected in row 32.
  const int S = Bar.Height() - 10;
  PointerTo(Bar, 20, S);
  EXPECT_EQ(Bar.HoverTab(), nullptr) << "the top tab row selects nothing";
  PointerTo(Bar, 20, S + 1);
  EXPECT_EQ(Bar.HoverTab(), &Bands[2]);
  // Clicks where the pointer already is, on the hovered tab.
  Xdo("click 1");
  ASSERT_TRUE(HeightBecomes(30));
  EXPECT_TRUE(Bands[2].get_visible());
}

TEST_F(CuteControlBarTest, ABandThatLeavesTheBarIsForgotten) {
  QUORVEL_REQUIRE_XDOTOOL();
  Bar.SetCanFold(true);
  const TRect F = Bar.BandRect(Bands[2]);
  // Makes the band hot first, so that its removal has a stored pointer to clear.
  PointerTo(Bar, F.Left + 5, F.Top + 10);
  ASSERT_EQ(Bar.HotBand(), &Bands[2]);
  Bar.remove(Bands[2]);
  EXPECT_EQ(Bar.HotBand(), nullptr);
  EXPECT_EQ(Bar.ControlCount(), 2);
  // The pointer has not moved since the band was hot, so this click would fold it if the bar still
  // remembered it.
  Xdo("click 1");
  EXPECT_TRUE(Bands[2].get_visible()) << "a click does not fold a band no longer held";
  EXPECT_TRUE(Bands[0].get_visible());
  EXPECT_TRUE(Bands[1].get_visible());
}

// The click hits the same spot in the grip that folds a band when CanFold is on. There is no
// change to wait for, so Settle gives an unwanted fold time to happen.
TEST_F(CuteControlBarTest, WithoutCanFoldClicksNeverFold) {
  QUORVEL_REQUIRE_XDOTOOL();
  const TRect F = Bar.BandRect(Bands[0]);
  ClickAt(Bar, F.Left + 5, F.Top + 10);
  Settle();
  EXPECT_TRUE(Bands[0].get_visible());
  EXPECT_EQ(Bar.Height(), 30);
}

TEST(CuteControlBarUnitTest, LedColoursAndTheShiftState) {
  QUORVEL_REQUIRE_DISPLAY();
  TCuteControlBar Bar;
  const struct {
    TCuteBandType Type;
    TColor Off, On;
  } Cases[] = {{cbtOrangeLED, DarkOrange, BrightOrange},
               {cbtGreenLED, clGreen, clLime},
               {cbtBlueLED, clNavy, clAqua},
               {cbtNetscape, clNone, clNone}};
  // One bar goes through all types, so each pair of colours must follow the current type and not
  // the one set before.
  for (const auto& Case : Cases) {
    Bar.SetBandType(Case.Type);
    EXPECT_EQ(Bar.GetLedColor(false), Case.Off);
    EXPECT_EQ(Bar.GetLedColor(true), Case.On);
  }
  EXPECT_EQ(Bar.get_accessible()->get_role(), Atk::ROLE_TOOL_BAR);
  // Returns instead of skipping, because the checks above have already run and should count as
  // passed.
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
    return;
  // The key is held on the display itself and would stay down for later tests without the keyup.
  // The check between them does not end the test when it fails, so the keyup is still sent.
  Xdo("keydown shift");
  EXPECT_TRUE(CurrentShiftState().Contains(ssShift));
  Xdo("keyup shift");
  EXPECT_FALSE(CurrentShiftState().Contains(ssShift));
}

} // namespace
