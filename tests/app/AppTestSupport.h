#pragma once

#include "platform/Application.h"
#include "tests/support/ErrorLog.h"
#include "tests/support/Keys.h"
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

} // namespace QuorvelTest
