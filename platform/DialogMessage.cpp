#include "platform/DialogMessage.h"

#include "platform/Application.h"

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <algorithm>
#include <deque>

namespace Quorvel {

namespace {

// The keys last delivered past the window's shortcuts. A view that leaves a key unhandled
// hands the same event back to its toplevel later, where the shortcuts would fire; the
// guard recognises it and gives it to the focus widget once more instead. Swallowing it
// alone would lose the next key typed into the page. Several keys are remembered, since
// the view answers after the next keys may have been routed already. A key that moved the
// focus out of the view (Tab past its last field) is not given to the control that has the
// focus now: it has done its work, and given again it would move the focus once more.
struct TRoutedKey {
  guint32 Time = 0;
  guint KeyVal = 0;
  guint16 KeyCode = 0;
  GdkEventType Type = GDK_NOTHING;
  // Compared only, never followed: the control may be gone.
  const GtkWidget* Target = nullptr;
  bool Returned = false;

  bool Matches(const GdkEventKey& Key) const {
    return Key.type == Type && Key.time == Time && Key.keyval == KeyVal &&
           Key.hardware_keycode == KeyCode;
  }
};

constexpr std::size_t RememberedKeys = 32;
std::deque<TRoutedKey> RoutedKeys;

void Remember(const GdkEventKey& Key, const GtkWidget* Target) {
  if (RoutedKeys.size() == RememberedKeys)
    RoutedKeys.pop_front();
  RoutedKeys.push_back({Key.time, Key.keyval, Key.hardware_keycode, Key.type, Target, false});
}

bool FocusStaysAt(GtkWidget* Window, const GtkWidget* Target) {
  GtkWidget* Focus = gtk_window_get_focus(GTK_WINDOW(Window));
  for (GtkWidget* W = Focus; W != nullptr; W = gtk_widget_get_parent(W))
    if (W == Target)
      return true;
  return false;
}

GtkWidget* FirstMenuBar(GtkWidget* Widget) {
  if (GTK_IS_MENU_BAR(Widget))
    return gtk_widget_is_drawable(Widget) ? Widget : nullptr;
  if (!GTK_IS_CONTAINER(Widget))
    return nullptr;
  GList* Children = gtk_container_get_children(GTK_CONTAINER(Widget));
  GtkWidget* Found = nullptr;
  for (GList* C = Children; C != nullptr && Found == nullptr; C = C->next)
    Found = FirstMenuBar(GTK_WIDGET(C->data));
  g_list_free(Children);
  return Found;
}

// The menu bar's key (F10 unless the settings say otherwise) opens the first menu.
bool ActivateMenuBar(GtkWindow* Window, const GdkEventKey& Key) {
  gchar* Accel = nullptr;
  g_object_get(gtk_widget_get_settings(GTK_WIDGET(Window)), "gtk-menu-bar-accel", &Accel, nullptr);
  guint KeyVal = 0;
  GdkModifierType Mods{};
  if (Accel != nullptr)
    gtk_accelerator_parse(Accel, &KeyVal, &Mods);
  g_free(Accel);
  const guint Mask = gtk_accelerator_get_default_mod_mask();
  if (KeyVal == 0 || Key.keyval != KeyVal || (Key.state & Mask) != (Mods & Mask))
    return false;
  GtkWidget* Bar = FirstMenuBar(GTK_WIDGET(Window));
  GList* Items = Bar != nullptr ? gtk_container_get_children(GTK_CONTAINER(Bar)) : nullptr;
  const bool Opened =
      Items != nullptr && gtk_widget_mnemonic_activate(GTK_WIDGET(Items->data), FALSE);
  g_list_free(Items);
  return Opened;
}

// What the window does with a key its target left unhandled, as a dialog does: Return and
// Enter press the default button, Space the focused one, the mnemonics and the menu bar's
// key open the menus. The window's shortcuts are not among them.
bool DialogKey(GtkWindow* Window, const GdkEventKey& Key) {
  if (Key.type != GDK_KEY_PRESS)
    return false;
  const guint Mask = gtk_accelerator_get_default_mod_mask();
  const guint Mods = Key.state & Mask;
  switch (Key.keyval) {
  case GDK_KEY_Return:
  case GDK_KEY_KP_Enter:
  case GDK_KEY_ISO_Enter:
    if (Mods == 0) {
      GtkWidget* Default = gtk_window_get_default_widget(Window);
      if (Default != nullptr && gtk_widget_is_sensitive(Default))
        return gtk_widget_activate(Default);
      return gtk_window_activate_focus(Window);
    }
    break;
  case GDK_KEY_space:
  case GDK_KEY_KP_Space:
    if (Mods == 0)
      return gtk_window_activate_focus(Window);
    break;
  default:
    break;
  }
  if (gtk_window_mnemonic_activate(Window, Key.keyval, static_cast<GdkModifierType>(Mods)))
    return true;
  return ActivateMenuBar(Window, Key);
}

gboolean GuardKey(GtkWidget* Window, GdkEventKey* Key, gpointer) {
  auto Routed = std::find_if(RoutedKeys.rbegin(), RoutedKeys.rend(),
                             [&](const TRoutedKey& R) { return R.Matches(*Key); });
  if (Routed == RoutedKeys.rend())
    return FALSE;
  if (!Routed->Returned && FocusStaysAt(Window, Routed->Target)) {
    Routed->Returned = true;
    Application().Guard([&] {
      if (!gtk_window_propagate_key_event(GTK_WINDOW(Window), Key))
        DialogKey(GTK_WINDOW(Window), *Key);
    });
  }
  return TRUE;
}

constexpr const char* GuardKeyData = "quorvel-key-guard";

void InstallGuard(GtkWindow* Window) {
  if (g_object_get_data(G_OBJECT(Window), GuardKeyData) != nullptr)
    return;
  g_object_set_data(G_OBJECT(Window), GuardKeyData, GINT_TO_POINTER(1));
  g_signal_connect(Window, "key-press-event", G_CALLBACK(GuardKey), nullptr);
  g_signal_connect(Window, "key-release-event", G_CALLBACK(GuardKey), nullptr);
}

void DeliverKey(GtkWidget* Target, GdkEventKey& Key) {
  GtkWidget* Top = gtk_widget_get_toplevel(Target);
  if (!GTK_IS_WINDOW(Top)) {
    gtk_main_do_event(reinterpret_cast<GdkEvent*>(&Key));
    return;
  }
  InstallGuard(GTK_WINDOW(Top));
  Remember(Key, Target);
  if (!gtk_window_propagate_key_event(GTK_WINDOW(Top), &Key))
    DialogKey(GTK_WINDOW(Top), Key);
}

bool Inside(Gtk::Widget* Target, Gtk::Widget* Window) {
  return Target == Window || gtk_widget_is_ancestor(Target->gobj(), Window->gobj());
}

} // namespace

int IsDialogMessageA(Gtk::Widget* Window, TMsg& Msg) {
  if (Window == nullptr || Msg.hwnd == nullptr || Window->gobj() == nullptr ||
      Msg.hwnd->gobj() == nullptr || !Inside(Msg.hwnd, Window))
    return 0;
  GdkEvent* Event = Msg.Event;
  if (Event == nullptr) {
    if (auto* Target = dynamic_cast<TMessageTarget*>(Msg.hwnd))
      Target->WndProc(Msg);
  } else if (Event->type == GDK_KEY_PRESS || Event->type == GDK_KEY_RELEASE) {
    DeliverKey(Msg.hwnd->gobj(), Event->key);
  } else {
    gtk_main_do_event(Event);
  }
  return 1;
}

} // namespace Quorvel
