// The main window's control bar and splitters: their settings, and folding and opening
// the left pane by its splitter through real pointer events.
#include "app/Umain.h"
#include "tests/controls/PointerInput.h"
#include "tests/support/Display.h"
#include "tests/support/ErrorLog.h"
#include "tests/support/FakeEngine.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Each test gets a fresh main window on a fake engine, moved to the screen's corner and settled
// before the test body runs.
class MainWindowControlsTest : public testing::Test {
protected:
  void SetUp() override {
    QUORVEL_REQUIRE_DISPLAY();
    // The form takes a factory rather than an engine, so whatever number of engines it asks for,
    // each one is a fake.
    Form = std::make_unique<TForm1>(
        []() -> std::shared_ptr<IWebBrowserEngine> { return std::make_shared<TFakeEngine>(); });
    Form->move(0, 0);
    Form->show();
    // ScreenPointOf needs the splitter's GdkWindow, which exists once the splitter is realized;
    // without this wait the pointer helpers could find none.
    ASSERT_TRUE(WaitFor([&] { return Form->CSplitter.get_realized(); }));
    Settle();
  }
  void TearDown() override {
    // The pointer belongs to the display and outlives the form, so it is moved off the controls.
    // Tests that run without xdotool skip this.
    if (std::system("command -v xdotool >/dev/null 2>&1") == 0)
      Xdo("mousemove 1200 1000");
  }
  // A click in the middle of CSplitter's band, wherever the splitter is now.
  void ClickBand() { ClickAt(Form->CSplitter, 4, Form->CSplitter.Height() / 2); }
  // Compares the width that was set with the one GTK allocated. GTK allocates at least 1 pixel, so
  // for Width 0 the allocation to wait for is 1.
  bool LeftPaneShows(int Width) {
    return WaitFor(
        [&] {
          return Form->ScrollBox1.Width() == Width &&
                 Form->ScrollBox1.get_allocated_width() == std::max(Width, 1);
        },
        2);
  }
  // The tip of CSplitter's first arrow: column 2 when it points left, 5 when right.
  bool ArrowsPointRight() {
    // Repainting first makes the canvas show the present state. A pixel at column 5 that differs
    // from the background is then the tip of a right-pointing arrow.
    TCuteSplitter& S = Form->CSplitter;
    S.Repaint();
    return S.Canvas().Pixel(5, S.GetBandRect().Top + 8) != S.Canvas().ToRgb(S.Color());
  }

  // Declared before Form so that it is destroyed after it.
  TErrorLog Errors;
  std::unique_ptr<TForm1> Form;
};

TEST_F(MainWindowControlsTest, TheBarAndTheSplittersHaveTheFormsSettings) {
  TCuteControlBar& Bar = Form->CuteControlBar1;
  // Stops the test on a wrong count, because the indexed reads below need three controls.
  ASSERT_EQ(Bar.ControlCount(), 3);
  EXPECT_EQ(Bar.Controls(0), &Form->ToolBar3);
  EXPECT_EQ(Bar.Controls(1), &Form->ToolBar2);
  EXPECT_EQ(Bar.Controls(2), &Form->ToolBar1);
  EXPECT_TRUE(Bar.AutoSize());
  EXPECT_EQ(Bar.BandType(), cbtNetscape);
  EXPECT_FALSE(Bar.CanFold());
  // Right < Left + 1 means Right <= Left: the first band may touch the second but not overlap it.
  EXPECT_LT(Bar.BandRect(Form->ToolBar3).Right, Bar.BandRect(Form->ToolBar2).Left + 1);
  EXPECT_EQ(Bar.Height(), Bar.BandRect(Form->ToolBar2).Bottom) << "the height follows the bands";
  EXPECT_EQ(Bar.get_accessible()->get_role(), Atk::ROLE_TOOL_BAR);
  EXPECT_FALSE(Bar.get_accessible()->get_name().empty());

  // Thickness is the size across the splitter: the width for the two side ones, the height for the
  // one aligned to the top.
  const struct {
    TCuteSplitter* Splitter;
    TAlign Align;
    int MinSize;
    TResizeStyle Style;
    int BandWidth, Thickness;
    TCursor Cursor;
  } Cases[] = {
      {&Form->CSplitter, alLeft, 1, rsLine, 200, 8, crHSplit},
      {&Form->CuteSplitter2, alRight, 1, rsPattern, 200, 8, crHSplit},
      {&Form->CuteSplitter1, alTop, 30, rsPattern, 118, 7, crVSplit},
  };
  for (const auto& Case : Cases) {
    TCuteSplitter& S = *Case.Splitter;
    EXPECT_EQ(S.Align(), Case.Align);
    EXPECT_EQ(S.MinSize, Case.MinSize);
    EXPECT_EQ(S.ResizeStyle, Case.Style);
    EXPECT_EQ(S.BandWidth(), Case.BandWidth);
    EXPECT_EQ(S.BandType(), cbtNormal);
    EXPECT_EQ(Case.Align == alTop ? S.Height() : S.Width(), Case.Thickness);
    EXPECT_EQ(S.Cursor(), Case.Cursor);
    EXPECT_EQ(S.get_accessible()->get_role(), Atk::ROLE_SEPARATOR);
    EXPECT_FALSE(S.get_accessible()->get_name().empty());
  }
  // Both side panes start folded, at the least width GTK allocates.
  EXPECT_EQ(Form->ScrollBox1.get_allocated_width(), 1);
  EXPECT_EQ(Form->Panel1.get_allocated_width(), 1);
}

TEST_F(MainWindowControlsTest, TheLeftPaneFoldsAndOpensByItsSplitter) {
  QUORVEL_REQUIRE_XDOTOOL();
  // The pane starts at 1, so a drag of 250 makes it 251. DragBy works out each step from the
  // splitter's present origin, so the sum holds only while the splitter stays put until the
  // release.
  DragBy(Form->CSplitter, 4, 10, 250, 0);
  ASSERT_TRUE(LeftPaneShows(251)) << Form->ScrollBox1.Width();
  EXPECT_FALSE(ArrowsPointRight());
  // Folding goes back to 1, the width from before the drag, and the next click restores 251.
  ClickBand();
  ASSERT_TRUE(LeftPaneShows(1)) << Form->ScrollBox1.Width();
  EXPECT_TRUE(ArrowsPointRight());
  ClickBand();
  ASSERT_TRUE(LeftPaneShows(251)) << Form->ScrollBox1.Width();
  EXPECT_FALSE(ArrowsPointRight());
  // This width does not come from the splitter, which must still fold the pane to 1.
  Form->ScrollBox1.SetWidth(400); // as the Analyze command opens it
  ASSERT_TRUE(LeftPaneShows(400));
  ClickBand();
  ASSERT_TRUE(LeftPaneShows(1)) << "a pane opened by other code folds too";
  EXPECT_TRUE(Errors.Messages.empty());
}

TEST_F(MainWindowControlsTest, BeforeTheFirstFoldTheStartUpPaneGoesToZero) {
  QUORVEL_REQUIRE_XDOTOOL();
  // With no drag before it, the first click takes the pane from 1 to 0 and the second brings it
  // back to 1. The allocation is 1 in both states, so Width() alone tells them apart.
  ClickBand();
  ASSERT_TRUE(LeftPaneShows(0)) << Form->ScrollBox1.Width();
  ClickBand();
  ASSERT_TRUE(LeftPaneShows(1)) << Form->ScrollBox1.Width();
  EXPECT_TRUE(ArrowsPointRight());
}

TEST_F(MainWindowControlsTest, TheScreenShowsTheGripsAndTheBandAsPainted) {
  QUORVEL_REQUIRE_XDOTOOL();
  TCuteControlBar& Bar = Form->CuteControlBar1;
  const TRect Grip = Bar.BandRect(Form->ToolBar2);
  // The point lies 5 columns and 12 rows inside the band, on its grip, which must then take the
  // hot fill.
  PointerTo(Bar, Grip.Left + 5, Grip.Top + 12);
  Settle();
  EXPECT_EQ(Bar.Canvas().Pixel(Grip.Left + 1, Grip.Top + 5), Bar.Canvas().ToRgb(HotFill));
  // Compares the grip's 11 columns over the full band height. A failed screenshot counts all
  // pixels as different, so 0 also proves that one was taken.
  EXPECT_EQ(ScreenDiffersFromCanvas(Bar, {Grip.Left, Grip.Top, Grip.Left + 11, Grip.Bottom}), 0);
  TCuteSplitter& S = Form->CSplitter;
  // Two moves one pixel apart give the splitter a motion inside itself after the pointer has
  // entered.
  PointerTo(S, 4, S.Height() / 2 - 1);
  PointerTo(S, 4, S.Height() / 2);
  Settle();
  EXPECT_TRUE(S.PointerOnBand());
  // Over the band a click folds, so the cursor is the arrow and not the crHSplit set for the
  // splitter.
  EXPECT_EQ(S.Cursor(), crArrow);
  EXPECT_EQ(ScreenDiffersFromCanvas(S, S.ClientRect()), 0);
}

} // namespace
