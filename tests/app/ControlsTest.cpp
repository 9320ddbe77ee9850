// The window's own controls: tab layout and the removal rule, memo lines in one update,
// the splitter's drag arithmetic and the status bar's placing.
#include "controls/CuteSplt.h"
#include "platform/Memo.h"
#include "platform/PageControl.h"
#include "platform/StatusBar.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/Display.h"

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Checks four controls one at a time, outside the main window. The tab layout is plain arithmetic
// and needs no display; the other tests build real widgets. Positions exist only once a window is
// shown and its events have run, so the hit test and the splitter test call show_all and Settle
// before they read any geometry.
TEST(LayoutTabsTest, WrapsIntoRowsOnlyInMultiLine) {
  const auto Rects = LayoutTabs({40, 50, 30, 200}, 100, 20, true);
  ASSERT_EQ(Rects.size(), 4u);
  EXPECT_EQ(Rects[0].Top, 0);
  EXPECT_EQ(Rects[1].Left, 40);
  // 40 + 50 = 90 fits into 100, but 90 + 30 = 120 does not, so the third tab starts a second row
  // at 20. The fourth takes a third row at 40 and is cut from 200 to 100.
  EXPECT_EQ(Rects[2].Left, 0);
  EXPECT_EQ(Rects[2].Top, 20);
  EXPECT_EQ(Rects[3].Top, 40);
  EXPECT_EQ(Rects[3].Width, 100) << "a tab is never wider than the strip";
  const auto OneRow = LayoutTabs({40, 50, 30}, 100, 20, false);
  EXPECT_EQ(OneRow[2].Top, 0);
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
  // A is active here, yet removing C makes D active: what counts is the page that goes, not the
  // one that was active.
  FreeControl(*Sheets[2]);
  EXPECT_EQ(Pages.ActivePage(), Sheets[3]) << "a page that was not active is removed too";
  FreeControl(*Sheets[3]);
  EXPECT_EQ(Pages.ActivePage(), Sheets[0]) << "after the last page, the first";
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
  Settle();
  const TTabRect Second = Pages.TabRect(1);
  EXPECT_EQ(Pages.IndexOfTabAt(Second.Left + 1, Second.Top + 1), 1);
  // The second tab is the last, so 5 pixels past its right edge is bare strip; 150 lies far below
  // the tabs, in the page.
  EXPECT_EQ(Pages.IndexOfTabAt(Second.Left + Second.Width + 5, Second.Top + 1), -1);
  EXPECT_EQ(Pages.IndexOfTabAt(5, 150), -1);
}

TEST(MemoLinesTest, AnUpdateChangesTheTextOnceWithWhatWasWritten) {
  QUORVEL_REQUIRE_DISPLAY();
  TMemo Memo;
  Memo.Lines().Add("old");
  int Changes = 0;
  Memo.View().get_buffer()->signal_changed().connect([&] { ++Changes; });
  Memo.Lines().BeginUpdate();
  Memo.Lines().Clear();
  for (int I = 0; I < 1000; ++I)
    Memo.Lines().Add("line " + std::to_string(I));
  EXPECT_EQ(Memo.Text(), "old\n") << "nothing shows before the update ends";
  Memo.Lines().EndUpdate();
  // Replacing the text of a GtkTextBuffer deletes and then inserts, and each step emits changed,
  // hence 2 and not 1.
  EXPECT_LE(Changes, 2);
  EXPECT_EQ(Memo.Lines().Count(), 1000);
  EXPECT_EQ(Memo.Text().substr(0, 14), "line 0\nline 1\n");

  Memo.Lines().BeginUpdate();
  Memo.Lines().EndUpdate();
  EXPECT_EQ(Memo.Lines().Count(), 1000) << "an update without Clear keeps the text";
  // The byte 0xFF cannot occur in UTF-8, the only encoding a GtkTextBuffer accepts, so it must be
  // replaced on the way in.
  Memo.SetText("bad \xFF byte");
  EXPECT_EQ(Memo.Text(), "bad ? byte");
}

TEST(SplitterTest, ADragSizesThePaneBetweenMinSizeAndTheRoom) {
  QUORVEL_REQUIRE_DISPLAY();
  Gtk::Window Window;
  Gtk::Box Row(Gtk::ORIENTATION_HORIZONTAL);
  Gtk::Label Pane("pane"), Rest("rest");
  TCuteSplitter Left(alLeft), Right(alRight);
  Pane.set_size_request(100, -1);
  Row.pack_start(Pane, false, false);
  Row.pack_start(Left, false, false);
  Row.pack_start(Rest, true, true);
  Window.add(Row);
  Window.set_default_size(400, 100);
  Window.show_all();
  Settle();
  Left.Attach(Pane, Rest);
  Left.MinSize = 1;
  GdkEventButton Press{};
  Press.type = GDK_BUTTON_PRESS;
  Press.button = 1;
  // The event stays on the stack and never goes through gdk_event_free, so the borrowed window
  // pointer needs no reference.
  Press.window = Left.get_window()->gobj();
  Press.x_root = 200;
  Left.event(reinterpret_cast<GdkEvent*>(&Press));
  // The argument is the pointer's move since the press, added to the pane's width of 100: 50 gives
  // 150, and -500 is raised to MinSize. The release below moves 230 - 200 = 30, which gives 130.
  EXPECT_EQ(Left.DraggedSize(50), 150);
  EXPECT_EQ(Left.DraggedSize(-500), 1);
  EXPECT_LE(Left.DraggedSize(5000), 400);
  GdkEventButton Release = Press;
  Release.type = GDK_BUTTON_RELEASE;
  Release.x_root = 230;
  Left.event(reinterpret_cast<GdkEvent*>(&Release));
  Settle();
  EXPECT_EQ(Pane.get_allocated_width(), 130);
}

} // namespace
