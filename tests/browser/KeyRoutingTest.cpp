/*
 * Checks how messages for two browser controls in one window travel from Application().OnMessage
 * through the earlier handler and the shared hook to the engine they address. The base fixture
 * routes hand-made TMsg values and counts the calls its fake engines recorded; the derived one
 * sends GDK key events through a shown window that has an F5 shortcut. The fixture keeps the
 * engines in a vector of its own, so a test can still question an engine after its control is
 * gone.
 */
#include "tests/browser/KeyRouting.h"
#include "browser/UIWebBrowser.h"
#include "tests/support/Display.h"
#include "tests/support/FakeEngine.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/accelgroup.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/menubar.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/window.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

class KeyRouting : public testing::Test {
protected:
  void SetUp() override {
    QUORVEL_REQUIRE_DISPLAY();
    Box.set_orientation(Gtk::ORIENTATION_VERTICAL);
    Window.add(Box);
    Box.pack_start(Outside);
    A = Add();
    B = Add();
  }
  void TearDown() override {
    // The shared handler outlives the test while its lambda refers to the test's locals, so it is
    // emptied before another message can reach it.
    EarlierHandler().Run = {};
    A.reset();
    B.reset();
  }
  std::unique_ptr<TUIWebBrowser> Add() {
    auto Control = std::make_unique<TUIWebBrowser>(RecordingFactory(Engines));
    Box.pack_start(*Control);
    return Control;
  }
  // Creation order fixes the index: SetUp makes A before B, so their engines are 0 and 1, and the
  // engine of a third control comes after them.
  TFakeEngine& EngineA() { return *Engines.at(0); }
  TFakeEngine& EngineB() { return *Engines.at(1); }
  // Routes a message through the application's message path; true when it was claimed.
  bool Route(TMsg& Msg) {
    bool Handled = false;
    Application().OnMessage(Msg, Handled);
    return Handled;
  }
  TMsg For(TFakeEngine& Engine, std::uint32_t Message, std::uintptr_t wParam = 0) {
    return TMsg{&Engine.Window(), Message, wParam, 0, nullptr};
  }

  Gtk::Window Window;
  Gtk::Box Box;
  Gtk::Label Outside{"外"};
  std::vector<std::shared_ptr<TFakeEngine>> Engines;
  std::unique_ptr<TUIWebBrowser> A, B;
};

// Count starts with A and B in it. Adding C gives Count + 1, losing A brings it back to Count, and
// losing C leaves Count - 1 with B still registered. Only differences are compared, because the
// hook is shared by the whole process.
TEST_F(KeyRouting, ControlsShareOneHookAndEachRemovesItsOwnEntry) {
  THookApplicationMessage* Hook = ApplicationMessageHook();
  ASSERT_NE(Hook, nullptr);
  const std::size_t Count = Hook->Count();
  auto C = Add();
  EXPECT_EQ(ApplicationMessageHook(), Hook);
  EXPECT_EQ(Hook->Count(), Count + 1);
  A.reset();
  EXPECT_EQ(Hook->Count(), Count);
  TMsg Msg = For(EngineB(), WM_KEYDOWN, 'K');
  EXPECT_TRUE(Route(Msg));
  EXPECT_EQ(EngineB().CountOf("TranslateAccelerator"), 1u) << "B's routing is intact";
  C.reset();
  EXPECT_EQ(Hook->Count(), Count - 1);
}

// Outside sits in the same box as both controls, so sharing a parent with them is not enough to be
// claimed. A message with a null target must pass through as well.
TEST_F(KeyRouting, MessageOutsideEveryControlIsLeftToTheApplication) {
  TMsg Msg{&Outside, WM_KEYDOWN, 'K', 0, nullptr};
  EXPECT_FALSE(Route(Msg));
  TMsg None{nullptr, WM_KEYDOWN, 'K', 0, nullptr};
  EXPECT_FALSE(Route(None));
  EXPECT_EQ(EngineA().CountOf("TranslateAccelerator"), 0u);
  EXPECT_EQ(EngineB().CountOf("TranslateAccelerator"), 0u);
}

// A was registered before B, so it gets the message first. It has to decline by the target alone,
// before it asks its engine for the active object.
TEST_F(KeyRouting, OnlyTheAddressedControlClaimsItsMessage) {
  TMsg Msg = For(EngineB(), WM_KEYDOWN, 'K');
  EXPECT_TRUE(Route(Msg));
  EXPECT_EQ(EngineA().CountOf("TranslateAccelerator"), 0u);
  EXPECT_EQ(EngineA().CountOf("QueryInterface(IOleInPlaceActiveObject)"), 0u);
  const auto Calls = EngineB().CallsOf("TranslateAccelerator");
  ASSERT_EQ(Calls.size(), 1u);
  EXPECT_EQ(Calls[0].Args,
            (std::vector<Variant>{Variant(WM_KEYDOWN), Variant(std::uint32_t('K'))}));
}

// Claiming and translating are separate decisions: each row is claimed, but only some go on to
// TranslateAccelerator. The message counts as well as the key: VK_LEFT is translated with
// WM_SYSKEYDOWN and held back with WM_KEYDOWN. WM_CHAR with a tab is the one row whose wParam
// changes, to 0; 'a' keeps its value.
TEST_F(KeyRouting, WhichClaimedMessagesReachTheEngineAccelerators) {
  const struct {
    std::uint32_t Message;
    std::uintptr_t wParam;
    bool Translated;
    std::uintptr_t wParamAfter;
  } Cases[] = {
      {WM_KEYDOWN, 'A', true, 'A'},
      {WM_KEYDOWN, VK_F5, true, VK_F5},
      {WM_KEYDOWN, VK_TAB, true, VK_TAB},
      {WM_SYSKEYDOWN, VK_LEFT, true, VK_LEFT},
      {WM_COMMAND, 1, true, 1},
      {WM_SYSCOMMAND, 2, true, 2},
      {WM_KEYDOWN, VK_BACK, false, VK_BACK},
      {WM_KEYDOWN, VK_LEFT, false, VK_LEFT},
      {WM_KEYDOWN, VK_UP, false, VK_UP},
      {WM_KEYDOWN, VK_RIGHT, false, VK_RIGHT},
      {WM_KEYDOWN, VK_DOWN, false, VK_DOWN},
      {WM_CHAR, VK_TAB, false, 0},
      {WM_CHAR, 'a', false, 'a'},
      {WM_KEYUP, 'A', false, 'A'},
      {WM_SYSKEYUP, 'A', false, 'A'},
      {WM_LBUTTONDOWN, 0, false, 0},
      {WM_MOUSEMOVE, 0, false, 0},
      {WM_GDKEVENT, 0, false, 0},
  };
  for (const auto& Case : Cases) {
    // The counts below are per row, so calls left from the row before must go.
    EngineB().Calls.clear();
    TMsg Msg = For(EngineB(), Case.Message, Case.wParam);
    EXPECT_TRUE(Route(Msg)) << Case.Message << " " << Case.wParam;
    EXPECT_EQ(EngineB().CountOf("TranslateAccelerator"), Case.Translated ? 1u : 0u)
        << Case.Message << " " << Case.wParam;
    EXPECT_EQ(Msg.wParam, Case.wParamAfter) << Case.Message << " " << Case.wParam;
  }
}

// Route starts with Handled false, so the control is called directly to present a message that
// somebody has claimed already.
TEST_F(KeyRouting, AlreadyHandledMessageIsLeftAlone) {
  TMsg Msg = For(EngineB(), WM_KEYDOWN, 'K');
  bool Handled = true;
  B->TranslateKeyMessage(Msg, Handled);
  EXPECT_TRUE(Handled);
  EXPECT_TRUE(EngineB().CallsOf("TranslateAccelerator").empty());
}

// A failed fetch is not remembered, so the next message asks again. After that the object is kept
// even though each translation fails: one failed and one good query make 2, and the three later
// messages make 3 translations.
TEST_F(KeyRouting, ActiveObjectFetchedOnceAndAgainAfterAFailedFetch) {
  EngineB().FailOn("QueryInterface(IOleInPlaceActiveObject)", E_NOINTERFACE);
  TMsg Msg = For(EngineB(), WM_KEYDOWN, 'K');
  EXPECT_TRUE(Route(Msg)) << "the message stays claimed";
  EXPECT_EQ(EngineB().CountOf("TranslateAccelerator"), 0u);
  EngineB().Failures.clear();
  EngineB().FailOn("TranslateAccelerator", E_FAIL);
  for (int I = 0; I < 3; ++I) {
    Msg = For(EngineB(), WM_KEYDOWN, 'K');
    EXPECT_TRUE(Route(Msg));
  }
  EXPECT_EQ(EngineB().CountOf("QueryInterface(IOleInPlaceActiveObject)"), 2u);
  EXPECT_EQ(EngineB().CountOf("TranslateAccelerator"), 3u);
}

// ControlInterface raises this status to a direct caller; on the routing path the error must not
// come out of Route, and the key is claimed without being translated.
TEST_F(KeyRouting, FailingControlInterfaceIsDroppedAndTheMessageStaysClaimed) {
  EngineB().FailOn("QueryInterface(IWebBrowser2)", E_NOINTERFACE);
  TMsg Msg = For(EngineB(), WM_KEYDOWN, 'K');
  EXPECT_TRUE(Route(Msg));
  EXPECT_EQ(EngineB().CountOf("TranslateAccelerator"), 0u);
}

// The translation count in each entry proves the order. It is still 0 while the handler holds the
// key-down (256), since B has not translated yet, and 1 by the time the key-up (257) arrives.
TEST_F(KeyRouting, TheEarlierHandlerSeesEveryMessageFirst) {
  std::vector<std::string> Seen;
  EarlierHandler().Run = [&](TMsg& Msg, bool& Handled) {
    Seen.push_back(std::to_string(Msg.message) + (Handled ? " handled" : "") + " translated " +
                   std::to_string(EngineB().CountOf("TranslateAccelerator")));
  };
  TMsg Key = For(EngineB(), WM_KEYDOWN, 'K');
  Route(Key);
  TMsg Elsewhere{nullptr, WM_KEYUP, 'K', 0, nullptr};
  Route(Elsewhere);
  EXPECT_EQ(Seen, (std::vector<std::string>{"256 translated 0", "257 translated 1"}));
}

// Only the control goes here. Engines still holds the engine, so the message's target stays a live
// widget and the engine's calls can be read afterwards.
TEST_F(KeyRouting, TheEarlierHandlerMayCloseTheAddressedControl) {
  EarlierHandler().Run = [&](TMsg&, bool&) { B.reset(); };
  TMsg Msg = For(EngineB(), WM_KEYDOWN, 'K');
  EXPECT_FALSE(Route(Msg)) << "the closed control's entry is gone";
  EXPECT_EQ(EngineB().CountOf("TranslateAccelerator"), 0u);
}

// Here the engine is released along with its control, so the widget that Msg.hwnd named is
// destroyed in the middle of routing. The pointer has to read null afterwards, or later steps
// would follow a dangling one.
TEST_F(KeyRouting, TheEarlierHandlerMayDestroyTheTargetItself) {
  EarlierHandler().Run = [&](TMsg&, bool&) {
    B.reset();
    Engines.at(1).reset();
  };
  TMsg Msg = For(*Engines.at(1), WM_KEYDOWN, 'K');
  EXPECT_FALSE(Route(Msg));
  EXPECT_EQ(Msg.hwnd, nullptr);
}

// Closes a control when it sees a message; registered ahead of the controls.
struct TCloser {
  std::unique_ptr<TUIWebBrowser>* Victim = nullptr;
  void Handle(TMsg&, bool&) {
    if (Victim != nullptr)
      Victim->reset();
  }
};

// Entries run in the order of registration. The controls from SetUp are therefore dropped and made
// anew after Closer is added, which puts Closer ahead of B.
TEST_F(KeyRouting, AControlDestroyedWhileAMessageIsRoutedIsNeverCalled) {
  A.reset();
  B.reset();
  // With the list empty the new engines take indexes 0 and 1 again, as EngineA and EngineB expect.
  Engines.clear();
  TCloser Closer;
  const auto Handler = THookApplicationMessage::THandler::Of<&TCloser::Handle>(&Closer);
  ApplicationMessageHook()->AddMessageHandler(Handler);
  A = Add();
  B = Add();
  Closer.Victim = &B;
  TMsg Msg = For(EngineB(), WM_KEYDOWN, 'K');
  EXPECT_FALSE(Route(Msg));
  EXPECT_EQ(B, nullptr);
  EXPECT_EQ(EngineB().CountOf("TranslateAccelerator"), 0u);
  // Closer is a local and the hook outlives this test, so its entry has to be taken out by hand.
  ApplicationMessageHook()->RemoveMessageHandler(Handler);
}

// The message is posted, not routed at once, so the main loop has to run until the handler has
// seen it. Its hwnd is the engine's window, from which FromWidget finds the hosting control.
TEST_F(KeyRouting, APostedCloseForTheEngineWindowLeadsTheOwnerToTheControl) {
  TUIWebBrowser* Found = nullptr;
  EarlierHandler().Run = [&](TMsg& Msg, bool&) {
    if (Msg.message == WM_CLOSE)
      Found = TUIWebBrowser::FromWidget(Msg.hwnd);
  };
  Application().PostMessage(&EngineB().Window(), WM_CLOSE);
  EXPECT_TRUE(WaitFor([&] { return Found != nullptr; }));
  EXPECT_EQ(Found, B.get());
}

// A window with a shortcut for F5, as the main window has for its commands.
class KeyRoutingWindow : public KeyRouting {
protected:
  void SetUp() override {
    KeyRouting::SetUp();
    // A fatal failure inside the base SetUp returns from that call only, so it has to be checked
    // for here.
    if (HasFailure())
      return;
    Box.pack_start(Entry);
    Menu.append(Shortcut);
    Box.pack_start(Menu);
    Accel = Gtk::AccelGroup::create();
    Window.add_accel_group(Accel);
    Shortcut.add_accelerator("activate", Accel, GDK_KEY_F5, Gdk::ModifierType(0),
                             Gtk::ACCEL_VISIBLE);
    Shortcut.signal_activate().connect([this] { ++Fired; });
    Window.show_all();
    // SendKey needs a realized window, and focus and key delivery need it on screen.
    WaitFor([this] { return Window.get_realized() && Window.get_mapped(); });
  }
  Gtk::Entry Entry;
  Gtk::MenuBar Menu;
  Gtk::MenuItem Shortcut{"更新"};
  Glib::RefPtr<Gtk::AccelGroup> Accel;
  int Fired = 0;
};

// A GtkWindow normally tries its accelerators before the focused widget. For an engine window the
// order must be the reverse: the page and the engine's accelerators get F5 once, and the menu item
// nothing.
TEST_F(KeyRoutingWindow, KeyForTheEngineWindowPassesTheShortcutsBy) {
  EngineB().Window().grab_focus();
  ASSERT_TRUE(EngineB().Window().is_focus());
  SendKey(Window, GDK_KEY_F5);
  auto* Fake = dynamic_cast<TFakeWindow*>(&EngineB().Window());
  EXPECT_EQ(Fake->KeysPressed, std::vector<unsigned>{GDK_KEY_F5});
  EXPECT_EQ(EngineB().CountOf("TranslateAccelerator"), 1u);
  EXPECT_EQ(Fired, 0) << "the window's shortcut does not fire";
}

// The counterpart: with the focus in Entry the key belongs to no browser, and GTK's usual
// accelerator handling must still work.
TEST_F(KeyRoutingWindow, KeyInATextBoxOutsideEveryBrowserFiresTheShortcut) {
  Entry.grab_focus();
  SendKey(Window, GDK_KEY_F5);
  EXPECT_EQ(Fired, 1);
  EXPECT_EQ(EngineA().CountOf("TranslateAccelerator"), 0u);
  EXPECT_EQ(EngineB().CountOf("TranslateAccelerator"), 0u);
}

TEST_F(KeyRoutingWindow, AKeyHandedBackToTheWindowDoesNotFireTheShortcut) {
  // The real view hands a key it did not handle back to its toplevel; the fake does the
  // same here, at once.
  auto* Fake = dynamic_cast<TFakeWindow*>(&EngineB().Window());
  Fake->signal_key_press_event().connect(
      [this](GdkEventKey* Key) {
        // Enters the toplevel again with the same event while its first dispatch is still running.
        gtk_propagate_event(GTK_WIDGET(Window.gobj()), reinterpret_cast<GdkEvent*>(Key));
        return false;
      },
      false);
  Fake->grab_focus();
  SendKey(Window, GDK_KEY_F5);
  EXPECT_EQ(Fired, 0);
  // How often the key comes round to the page is left open; it must have arrived at least once.
  EXPECT_GE(Fake->KeysPressed.size(), 1u);
  // The same key from another widget must count as new, so the guard cannot go by the key value
  // alone.
  Entry.grab_focus();
  SendKey(Window, GDK_KEY_F5);
  EXPECT_EQ(Fired, 1) << "the guard lets other keys through";
}

TEST_F(KeyRoutingWindow, KeysHandedBackLateAfterLaterKeysDoNotFireTheShortcut) {
  // The real view answers from its web process: a key comes back after later keys were
  // routed already.
  auto* Fake = dynamic_cast<TFakeWindow*>(&EngineB().Window());
  // Owns copies, since GTK's events do not outlast their dispatch; the loop below frees each one.
  std::vector<GdkEvent*> Pending;
  Fake->signal_key_press_event().connect(
      [&](GdkEventKey* Key) {
        // SendKey's events carry send_event, and the loop below clears it before handing them
        // back. Without this test a key handed back would be appended to Pending while the loop
        // walks it.
        if (Key->send_event)
          Pending.push_back(gdk_event_copy(reinterpret_cast<GdkEvent*>(Key)));
        return false;
      },
      false);
  Fake->grab_focus();
  SendKey(Window, GDK_KEY_F5);
  SendKey(Window, GDK_KEY_a);
  SendKey(Window, GDK_KEY_b);
  ASSERT_EQ(Pending.size(), 3u);
  for (GdkEvent* Event : Pending) {
    Event->key.send_event = FALSE;
    gtk_propagate_event(GTK_WIDGET(Window.gobj()), Event);
    gdk_event_free(Event);
  }
  EXPECT_EQ(Fired, 0);
  EXPECT_EQ(Fake->KeysPressed, (std::vector<unsigned>{GDK_KEY_F5, GDK_KEY_a, GDK_KEY_b, GDK_KEY_F5,
                                                      GDK_KEY_a, GDK_KEY_b}))
      << "each key handed back goes to the page once more";
}

} // namespace
