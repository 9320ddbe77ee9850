// The tab layout, the removal rule and the hit test of the page control.
#include "platform/PageControl.h"
#include "tests/support/Display.h"
#include "tests/support/MainLoop.h"

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// In a strip 100 wide, 40 and 50 fill the first row up to 90, so the 30 moves to the second row at
// 20. The 200 does not fit beside it, takes the third row at 40 and is cut to 100.
TEST(LayoutTabsTest, WrapsIntoRowsOnlyInMultiLine) {
  const auto Rects = LayoutTabs({40, 50, 30, 200}, 100, 20, true);
  ASSERT_EQ(Rects.size(), 4u);
  EXPECT_EQ(Rects[0].Top, 0);
  EXPECT_EQ(Rects[1].Left, 40);
  EXPECT_EQ(Rects[2].Left, 0);
  EXPECT_EQ(Rects[2].Top, 20);
  EXPECT_EQ(Rects[3].Top, 40);
  EXPECT_EQ(Rects[3].Width, 100) << "a tab is never wider than the strip";
  const auto OneRow = LayoutTabs({40, 50, 30}, 100, 20, false);
  EXPECT_EQ(OneRow[2].Top, 0);
  // In one row the third tab starts at 90 and runs past the strip's width instead of wrapping.
  EXPECT_EQ(OneRow[2].Left, 90);
}

TEST(PageControlTest, RemovingAnyPageActivatesTheOneThatFollowedIt) {
  QUORVEL_REQUIRE_DISPLAY();
  Gtk::Window Window;
  TPageControl Pages;
  Window.add(Pages);
  std::vector<TTabSheet*> Sheets;
  for (const char* Caption : {"A", "B", "C", "D"}) {
    Sheets.push_back(Gtk::make_managed<TTabSheet>());
    Pages.AddPage(*Sheets.back());
    Sheets.back()->SetCaption(Caption);
  }
  EXPECT_EQ(Pages.ActivePage(), Sheets[0]) << "the first page becomes active";
  // A is active while C is removed, yet D becomes active, because the rule looks at the removed
  // page's place and not at which page was active.
  FreeControl(*Sheets[2]);
  EXPECT_EQ(Pages.ActivePage(), Sheets[3]) << "a page that was not active is removed too";
  FreeControl(*Sheets[3]);
  EXPECT_EQ(Pages.ActivePage(), Sheets[0]) << "after the last page, the first";
  // C and D are gone but A is still in front, so B keeps index 1.
  EXPECT_EQ(Sheets[1]->TabIndex(), 1);
  FreeControl(*Sheets[0]);
  FreeControl(*Sheets[1]);
  EXPECT_EQ(Pages.PageCount(), 0);
  EXPECT_EQ(Pages.ActivePage(), nullptr);
}

TEST(PageControlTest, HitTestFindsTheTabUnderThePoint) {
  QUORVEL_REQUIRE_DISPLAY();
  Gtk::Window Window;
  TPageControl Pages;
  Window.add(Pages);
  for (const char* Caption : {"first", "second"}) {
    auto* Sheet = Gtk::make_managed<TTabSheet>();
    Sheet->pack_start(*Gtk::make_managed<Gtk::Label>("content"));
    Pages.AddPage(*Sheet);
    Sheet->SetCaption(Caption);
  }
  Window.set_default_size(400, 200);
  Window.show_all();
  // Lets the main loop lay out the window first, since the tab rectangles depend on the size it
  // gets.
  Settle();
  const TTabRect Second = Pages.TabRect(1);
  EXPECT_EQ(Pages.IndexOfTabAt(Second.Left + 1, Second.Top + 1), 1);
  // Right of the last tab the strip is empty, and the next point, 150 down, lies in the page's
  // content; neither counts as a tab.
  EXPECT_EQ(Pages.IndexOfTabAt(Second.Left + Second.Width + 5, Second.Top + 1), -1);
  EXPECT_EQ(Pages.IndexOfTabAt(5, 150), -1);
}

} // namespace
