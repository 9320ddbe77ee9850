#pragma once

#include "platform/Application.h"
#include "tests/support/MainLoop.h"

#include <gtkmm/window.h>

#include <functional>

namespace QuorvelTest {

// The handler installed as Application().OnMessage before the first browser control, as
// the main window's is; a test puts in it what the main window would do.
struct TEarlierHandler {
  std::function<void(Quorvel::TMsg&, bool&)> Run;
  void Handle(Quorvel::TMsg& Msg, bool& Handled) {
    if (Run)
      Run(Msg, Handled);
  }
};
TEarlierHandler& EarlierHandler();

// Puts a key press and its release for KeyVal into the window system's queue, addressed
// to Window, and handles it; the application's message path sees it as a real key.
void SendKey(Gtk::Window& Window, unsigned KeyVal, unsigned State = 0);

} // namespace QuorvelTest
