#pragma once

#include "platform/Application.h"
#include "tests/support/ErrorLog.h"

#include <glibmm/main.h>
#include <memory>

#include <gtkmm/widget.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace QuorvelTest {

// Runs the main loop until Done() holds or Seconds pass; answers Done() at the end.
template <typename F> bool WaitUntil(F&& Done, double Seconds = 10) {
  const auto End = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
  while (!Done() && std::chrono::steady_clock::now() < End) {
    auto Wake = Glib::signal_timeout().connect([] { return false; }, 5);
    Glib::MainContext::get_default()->iteration(true);
    Wake.disconnect();
    Quorvel::Application().ProcessMessages();
  }
  return Done();
}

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

// Lets pending layout and drawing happen.
inline void Settle(double Seconds = 0.2) {
  WaitUntil([] { return false; }, Seconds);
}

} // namespace QuorvelTest
