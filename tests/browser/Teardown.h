/*
 * Takes a browser control through several ways of being destroyed and fails the test if a warning
 * or critical is logged on the way. TeardownCases holds the ways as functions that build a control
 * from the caller's engine factory and take it down; TTeardownTest pairs each with a flag that
 * destroys the engine's window first. The engine belongs to the caller, so it can be examined once
 * the control is gone.
 */
#pragma once

#include "browser/UIWebBrowser.h"
#include "platform/Control.h"
#include "tests/support/Display.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace QuorvelTest {

using namespace Quorvel;

// Collects every critical and warning GLib, GTK or gtkmm logs while it lives.
class TLogWatch {
public:
  // The default handler is one per process, so the previous one is kept and put back. Watches that
  // overlap must end in the reverse order of their start.
  TLogWatch() { FPrevious = g_log_set_default_handler(&TLogWatch::Log, this); }
  ~TLogWatch() { g_log_set_default_handler(FPrevious, nullptr); }
  // GLib holds the address of this object, which a copy would not share.
  TLogWatch(const TLogWatch&) = delete;
  TLogWatch& operator=(const TLogWatch&) = delete;
  std::vector<std::string> Messages;

private:
  static void Log(const gchar* Domain, GLogLevelFlags Level, const gchar* Text, gpointer Data) {
    // Level is a bit mask that may carry flags beside the level itself, so it is tested by bits
    // and not for equality. Domain and Text may be null.
    if ((Level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) != 0)
      static_cast<TLogWatch*>(Data)->Messages.push_back(std::string(Domain ? Domain : "") + ": " +
                                                        (Text ? Text : ""));
    // Passed on so that the messages are still printed.
    g_log_default_handler(Domain, Level, Text, nullptr);
  }
  GLogFunc FPrevious = nullptr;
};

// How a control goes; each path runs with the engine window alive and already destroyed.
struct TTeardownCase {
  const char* Name;
  // Engine must be the one that Factory returns, or the flag would destroy some other window than
  // the control's.
  std::function<void(const TEngineFactory& Factory, bool DestroyEngineWindowFirst,
                     IWebBrowserEngine& Engine)>
      Run;
};

inline void DestroyEngineWindowIf(bool Destroy, IWebBrowserEngine& Engine) {
  if (Destroy)
    gtk_widget_destroy(Engine.Window().gobj());
}

inline const TTeardownCase TeardownCases[] = {
    {"DeletedWhileInAShownWindow",
     [](const TEngineFactory& Factory, bool First, IWebBrowserEngine& Engine) {
       Gtk::Window Window;
       auto Control = std::make_unique<TUIWebBrowser>(Factory);
       Window.add(*Control);
       Window.show_all();
       DestroyEngineWindowIf(First, Engine);
       // The control goes while Window still holds it as its child.
       Control.reset();
     }},
    {"ManagedDestroyedWithItsWindow",
     [](const TEngineFactory& Factory, bool First, IWebBrowserEngine& Engine) {
       Gtk::Window Window;
       Window.add(*Gtk::make_managed<TUIWebBrowser>(Factory));
       Window.show_all();
       // Nothing is freed by hand: Window goes out of scope here and takes its managed child
       // along.
       DestroyEngineWindowIf(First, Engine);
     }},
    {"ManagedFreedFromItsPageThenThePage",
     [](const TEngineFactory& Factory, bool First, IWebBrowserEngine& Engine) {
       Gtk::Window Window;
       auto* Page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
       Window.add(*Page);
       auto* Control = Gtk::make_managed<TUIWebBrowser>(Factory);
       Page->pack_start(*Control, true, true);
       Window.show_all();
       DestroyEngineWindowIf(First, Engine);
       // Child before parent, so Page has already lost the control when its own turn comes.
       FreeControl(*Control);
       FreeControl(*Page);
     }},
    {"ManagedFreedWithItsPage",
     [](const TEngineFactory& Factory, bool First, IWebBrowserEngine& Engine) {
       Gtk::Window Window;
       auto* Page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
       Window.add(*Page);
       Page->pack_start(*Gtk::make_managed<TUIWebBrowser>(Factory), true, true);
       Window.show_all();
       DestroyEngineWindowIf(First, Engine);
       FreeControl(*Page);
     }},
    {"DeletedNeverParented",
     [](const TEngineFactory& Factory, bool First, IWebBrowserEngine& Engine) {
       auto Control = std::make_unique<TUIWebBrowser>(Factory);
       DestroyEngineWindowIf(First, Engine);
       Control.reset();
     }},
};

// Every path of TeardownCases, each with the engine window alive and destroyed first.
using TTeardownPath = std::tuple<TTeardownCase, bool>;

class TTeardownTest : public testing::TestWithParam<TTeardownPath> {
protected:
  void SetUp() override { QUORVEL_REQUIRE_DISPLAY(); }
  // Goes the path of this test's parameter and expects no critical or warning on the way.
  void RunQuietly(const TEngineFactory& Factory, IWebBrowserEngine& Engine) {
    const auto& [Case, EngineWindowFirst] = GetParam();
    TLogWatch Watch;
    Case.Run(Factory, EngineWindowFirst, Engine);
    // The windows of the path are locals of Run, so their destruction has been watched too.
    EXPECT_TRUE(Watch.Messages.empty()) << testing::PrintToString(Watch.Messages);
  }
};

inline auto EveryTeardownPath() {
  // Five paths with two flag values each give ten tests.
  return testing::Combine(testing::ValuesIn(TeardownCases), testing::Bool());
}

// Test names must be unique within a suite, so the flag adds a suffix to the path's name.
inline std::string TeardownPathName(const testing::TestParamInfo<TTeardownPath>& Info) {
  return std::string(std::get<0>(Info.param).Name) +
         (std::get<1>(Info.param) ? "_EngineWindowDestroyedFirst" : "");
}

} // namespace QuorvelTest
