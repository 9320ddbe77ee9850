/*
 * Feeds synthetic key presses into GDK's event queue and lets the application's message path
 * handle them. A global test environment points Application().OnMessage at one shared
 * TEarlierHandler before the tests run, so a message hook installed later finds that handler in
 * place.
 */
#include "tests/browser/KeyRouting.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace QuorvelTest {

using namespace Quorvel;

TEarlierHandler& EarlierHandler() {
  static TEarlierHandler Handler;
  return Handler;
}

namespace {

class TEarlierEnvironment : public testing::Environment {
public:
  void SetUp() override {
    Application().OnMessage =
        TApplication::TMessageEvent::Of<&TEarlierHandler::Handle>(&EarlierHandler());
  }
};

[[maybe_unused]] testing::Environment* const Environment =
    testing::AddGlobalTestEnvironment(new TEarlierEnvironment);

void PutKey(GdkWindow* Target, GdkEventType Type, unsigned KeyVal, unsigned State, guint32 Time) {
  GdkDisplay* Display = gdk_window_get_display(Target);
  GdkEvent* Event = gdk_event_new(Type);
  Event->key.window = GDK_WINDOW(g_object_ref(Target));
  // Lets a test tell a key sent from here from one that a view hands back with the flag cleared.
  Event->key.send_event = TRUE;
  Event->key.time = Time;
  Event->key.state = State;
  Event->key.keyval = KeyVal;
  GdkKeymapKey* Keys = nullptr;
  gint Count = 0;
  // A keyval without a keymap entry leaves keycode and group at zero.
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(Display), KeyVal, &Keys,
                                        &Count) &&
      Count > 0) {
    Event->key.hardware_keycode = static_cast<guint16>(Keys[0].keycode);
    Event->key.group = static_cast<guint8>(Keys[0].group);
  }
  g_free(Keys);
  gdk_event_set_device(Event, gdk_seat_get_keyboard(gdk_display_get_default_seat(Display)));
  // The queue takes a copy; freeing this one also drops its window reference.
  gdk_display_put_event(Display, Event);
  gdk_event_free(Event);
}

} // namespace

void SendKey(Gtk::Window& Window, unsigned KeyVal, unsigned State) {
  GdkWindow* Target = gtk_widget_get_window(GTK_WIDGET(Window.gobj()));
  ASSERT_NE(Target, nullptr) << "the window must be realized";
  static guint32 Time = 1000;
  // Times keep rising across calls: 1010 and 1011, then 1020 and 1021.
  Time += 10;
  PutKey(Target, GDK_KEY_PRESS, KeyVal, State, Time);
  PutKey(Target, GDK_KEY_RELEASE, KeyVal, State, Time + 1);
  Application().ProcessMessages();
}

} // namespace QuorvelTest
