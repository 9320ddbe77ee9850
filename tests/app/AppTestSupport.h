#pragma once

#include "platform/Application.h"
#include "tests/support/ErrorLog.h"
#include "tests/support/MainLoop.h"

#include <gtest/gtest.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace QuorvelTest {

// Calls Done when Control is destroyed.
inline void WhenFreed(Gtk::Widget& Control, std::function<void()> Done) {
  auto* Callback = new std::function<void()>(std::move(Done));
  g_object_weak_ref(
      G_OBJECT(Control.gobj()),
      [](gpointer Data, GObject*) {
        std::unique_ptr<std::function<void()>> Own(static_cast<std::function<void()>*>(Data));
        (*Own)();
      },
      Callback);
}

// Clicks a tool button as the user would.
inline void Click(Gtk::Widget& Button) {
  g_signal_emit_by_name(Button.gobj(), "clicked");
}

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
