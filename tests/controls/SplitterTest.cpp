/*
 * Feeds a splitter made-up GDK button events, so no real pointer is needed: it asks what size some
 * offsets from the press would give, then releases and checks the pane's real width.
 */
#include "controls/CuteSplt.h"
#include "tests/support/Display.h"
#include "tests/support/MainLoop.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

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
  Press.window = Left.get_window()->gobj();
  Press.x_root = 200;
  Left.event(reinterpret_cast<GdkEvent*>(&Press));
  // The pane is 100 wide at the press, so an offset of 50 gives 150. An offset of -500 stops at
  // MinSize, and 5000 cannot pass the window's 400.
  EXPECT_EQ(Left.DraggedSize(50), 150);
  EXPECT_EQ(Left.DraggedSize(-500), 1);
  EXPECT_LE(Left.DraggedSize(5000), 400);
  GdkEventButton Release = Press;
  Release.type = GDK_BUTTON_RELEASE;
  // 230 - 200 is 30 to the right, so the pane ends at 130.
  Release.x_root = 230;
  Left.event(reinterpret_cast<GdkEvent*>(&Release));
  Settle();
  EXPECT_EQ(Pane.get_allocated_width(), 130);
}

} // namespace
