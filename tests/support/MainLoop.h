#pragma once

#include "platform/Application.h"

#include <glib.h>
#include <gtk/gtk.h>

#include <functional>

namespace QuorvelTest {

// Runs the main loop and delivers posted messages until Done holds or Seconds pass;
// Done's last answer.
inline bool WaitFor(const std::function<bool()>& Done, double Seconds = 15) {
  const gint64 End = g_get_monotonic_time() + static_cast<gint64>(Seconds * 1e6);
  while (!Done()) {
    if (g_get_monotonic_time() > End)
      return Done();
    if (!g_main_context_iteration(nullptr, FALSE))
      g_usleep(2000);
    Quorvel::Application().ProcessMessages();
  }
  return true;
}

// Lets pending layout and drawing happen.
inline void Settle(double Seconds = 0.2) {
  WaitFor([] { return false; }, Seconds);
}

} // namespace QuorvelTest
