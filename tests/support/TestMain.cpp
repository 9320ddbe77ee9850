// One main for every test binary: brings GTK up when a display is there, so that widget
// and engine tests can run; pure unit tests never touch it.
#include "platform/Application.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtkmm/main.h>

#include <cstdlib>

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  if (!GTEST_FLAG_GET(list_tests)) {
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    if (gtk_init_check(&argc, &argv)) {
      Gtk::Main::init_gtkmm_internals();
      Quorvel::Application().Initialize();
    }
  }
  return RUN_ALL_TESTS();
}
