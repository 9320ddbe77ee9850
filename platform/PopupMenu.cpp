#include "platform/PopupMenu.h"

#include <gtk/gtk.h>
#include <gtkmm/menu.h>

namespace Quorvel {

namespace {
constexpr const char* NoAutoPopupData = "quorvel-no-autopopup";
}

bool AutoPopup(Gtk::Menu& Menu) {
  return g_object_get_data(G_OBJECT(Menu.gobj()), NoAutoPopupData) == nullptr;
}

void SetAutoPopup(Gtk::Menu& Menu, bool Value) {
  g_object_set_data(G_OBJECT(Menu.gobj()), NoAutoPopupData, Value ? nullptr : GINT_TO_POINTER(1));
}

void PopupAtScreenPoint(Gtk::Menu& Menu, int X, int Y) {
  GdkWindow* Root = gdk_get_default_root_window();
  if (Root == nullptr)
    return;
  const GdkRectangle Point{X, Y, 1, 1};
  // The event that asked for the menu lets GTK grab the pointer for it; a menu asked for
  // later, when that event is gone, gets one made for the pointer now.
  GdkEvent* Trigger = gtk_get_current_event();
  if (Trigger == nullptr) {
    Trigger = gdk_event_new(GDK_BUTTON_PRESS);
    Trigger->button.window = GDK_WINDOW(g_object_ref(Root));
    Trigger->button.time = GDK_CURRENT_TIME;
    Trigger->button.button = GDK_BUTTON_SECONDARY;
    GdkSeat* Seat = gdk_display_get_default_seat(gdk_window_get_display(Root));
    gdk_event_set_device(Trigger, gdk_seat_get_pointer(Seat));
  }
  gtk_menu_popup_at_rect(Menu.gobj(), Root, &Point, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                         Trigger);
  gdk_event_free(Trigger);
}

} // namespace Quorvel
