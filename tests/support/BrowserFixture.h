#pragma once

#include "browser/UIWebBrowser.h"
#include "tests/support/Display.h"
#include "tests/support/FakeEngine.h"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <memory>

namespace QuorvelTest {

// A browser control on a fake engine, placed in a window that is not shown.
class TBrowserFixture : public testing::Test {
protected:
  void SetUp() override {
    QUORVEL_REQUIRE_DISPLAY();
    Engine = std::make_shared<TFakeEngine>();
    Control = std::make_unique<Quorvel::TUIWebBrowser>(FactoryOf(Engine));
    Window.add(*Control);
    Prepare();
  }
  void TearDown() override { Control.reset(); }
  // A fixture's own steps, once the control stands in its window.
  virtual void Prepare() {}

  Gtk::Window Window;
  std::shared_ptr<TFakeEngine> Engine;
  std::unique_ptr<Quorvel::TUIWebBrowser> Control;
};

} // namespace QuorvelTest
