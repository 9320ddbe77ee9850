#pragma once

#include "tests/support/MainLoop.h"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <cstdlib>
#include <string>

namespace QuorvelTest {

// Gives Window the keyboard focus of the X display, as a click on it would.
inline void FocusWindow(Gtk::Window& Window) {
  Window.present();
  ASSERT_TRUE(WaitFor([&] { return Window.get_window() && Window.get_window()->is_viewable(); }));
  // Without a window manager this sets the X input focus itself.
  gdk_window_focus(Window.get_window()->gobj(), GDK_CURRENT_TIME);
  ASSERT_TRUE(WaitFor([&] { return Window.has_toplevel_focus(); }));
}

// Types keys (xdotool names, e.g. "Tab shift+Tab ctrl+l") on the X display, to the window
// that has the focus, and lets the program handle them.
inline void PressKeys(const std::string& Keys) {
  const std::string Command = "xdotool key --delay 40 " + Keys;
  ASSERT_EQ(std::system(Command.c_str()), 0) << Command;
  Settle(0.3);
}

} // namespace QuorvelTest
