/*
 * Turns GDK events and posted messages into TMsg records and runs both through one filter before
 * they reach their receivers. Initialize puts EventHandler in front of GTK, so GTK sees an event
 * only when OnMessage lets it pass. Posted messages wait in FPosted until an idle callback or
 * ProcessMessages delivers them in order to the WndProc of targets that still exist. Exceptions
 * caught on the way end in HandleException, which gives them to OnException or reports them
 * itself.
 */
#include "platform/Application.h"

#include "platform/DestroyWatch.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/exceptionhandler.h>
#include <gtk/gtk.h>
#include <gtkmm/messagedialog.h>

#include <iostream>

namespace Quorvel {

struct TApplication::TPosted {
  explicit TPosted(const TMsg& M) : Msg(M), Target(M.hwnd) {}
  TMsg Msg;
  // A destroyed control receives nothing more.
  TDestroyWatch Target;
};

TApplication::TApplication() = default;

// The idle source and GDK's event handler both hold this object as a bare pointer, so both are
// detached here; later events go straight to GTK.
TApplication::~TApplication() {
  if (FIdleSource != 0)
    g_source_remove(FIdleSource);
  for (auto& P : FPosted)
    P->Target.Release();
  if (FInitialized)
    gdk_event_handler_set([](GdkEvent* Event, void*) { gtk_main_do_event(Event); }, nullptr,
                          nullptr);
}

TApplication& Application() {
  static TApplication Instance;
  return Instance;
}

void TApplication::Initialize() {
  // A repeated call would register the exception handler a second time.
  if (FInitialized)
    return;
  FInitialized = true;
  gdk_event_handler_set(&TApplication::EventHandler, this, nullptr);
  Glib::add_exception_handler([this] { HandleCurrentException(); });
}

void TApplication::EventHandler(GdkEvent* Event, void* Data) {
  auto* Self = static_cast<TApplication*>(Data);
  TMsg Msg = MessageFromEvent(Event);
  if (Self->Filter(Msg))
    gtk_main_do_event(Event);
}

// Answers whether the message goes on to its receiver. OnMessage can stop it by setting Handled or
// by changing the message to WM_NULL. An exception is reported here, so it does not unwind through
// GDK's C code, and Handled counts as it stood at the throw.
bool TApplication::Filter(TMsg& Msg) {
  bool Handled = false;
  if (OnMessage) {
    try {
      OnMessage(Msg, Handled);
    } catch (...) {
      HandleCurrentException();
    }
  }
  return !Handled && Msg.message != WM_NULL;
}

void TApplication::PostMessage(Gtk::Widget* Target, std::uint32_t Message, std::uintptr_t wParam,
                               std::intptr_t lParam) {
  auto Posted = std::make_shared<TPosted>(TMsg{Target, Message, wParam, lParam, nullptr});
  FPosted.push_back(std::move(Posted));
  // One idle source serves the whole queue, however many messages are posted before it runs.
  if (FIdleSource == 0) {
    FIdleSource = g_idle_add(
        [](void* Data) -> gboolean {
          auto* Self = static_cast<TApplication*>(Data);
          // Cleared before delivery, so that a message posted from a handler can set up a new
          // source, and the destructor does not remove one that is already ending.
          Self->FIdleSource = 0;
          Self->DeliverPosted();
          return G_SOURCE_REMOVE;
        },
        this);
  }
}

void TApplication::DeliverPosted() {
  while (!FPosted.empty()) {
    // The entry leaves the queue before any handler runs: a handler may post more or call
    // ProcessMessages, and must not meet the same message again. The local pointer keeps it alive
    // meanwhile.
    auto Posted = FPosted.front();
    FPosted.pop_front();
    if (Posted->Target.Gone())
      continue;
    // OnMessage may have destroyed the target, so it is checked again after the filter.
    const bool Deliver = Filter(Posted->Msg) && !Posted->Target.Gone();
    Posted->Target.Release();
    if (!Deliver)
      continue;
    // A widget that is not a TMessageTarget, or a null target, gets nothing.
    if (auto* Target = dynamic_cast<TMessageTarget*>(Posted->Msg.hwnd))
      Guard([&] { Target->WndProc(Posted->Msg); });
  }
}

void TApplication::ProcessMessages() {
  // FALSE keeps the iteration from blocking when no event is left; messages still queued
  // afterwards are delivered directly.
  while (gtk_events_pending())
    gtk_main_iteration_do(FALSE);
  DeliverPosted();
}

void TApplication::HandleCurrentException() {
  try {
    // Rethrows the exception being handled to sort it by type, so this may be called only while
    // one is being handled; otherwise the program terminates.
    throw;
  } catch (const std::exception& E) {
    HandleException(E);
  } catch (const Glib::Exception& E) {
    HandleException(std::runtime_error(E.what()));
  } catch (...) {
    HandleException(std::runtime_error("不明なエラーが発生しました"));
  }
}

void TApplication::HandleException(const std::exception& E) {
  if (OnException) {
    OnException(nullptr, E);
    return;
  }
  // Without a display no message box can be shown, so the text goes to the error stream.
  if (gdk_display_get_default() == nullptr) {
    std::cerr << Title << ": " << E.what() << '\n';
    return;
  }
  Gtk::MessageDialog Box(E.what(), false, Gtk::MESSAGE_ERROR, Gtk::BUTTONS_OK, true);
  Box.set_title(Title);
  Box.run();
}

namespace {

Gtk::Widget* WidgetOf(GtkWidget* W) {
  return W != nullptr ? Glib::wrap(W) : nullptr;
}

// Keyboard messages go to the focus control of the window the key arrived at.
Gtk::Widget* KeyTarget(GdkEvent* Event) {
  GtkWidget* Window = gtk_get_event_widget(Event);
  if (Window == nullptr)
    return nullptr;
  GtkWidget* Top = gtk_widget_get_toplevel(Window);
  if (GTK_IS_WINDOW(Top)) {
    // With no focus widget, the key goes to the widget that received the event.
    if (GtkWidget* Focus = gtk_window_get_focus(GTK_WINDOW(Top)))
      return WidgetOf(Focus);
  }
  return WidgetOf(Window);
}

// Packs X into the low and Y into the high 16 bits, dropping fractions: (10, 3) gives 0x0003000A.
// A negative coordinate keeps its low 16 bits, so -1 becomes 0xFFFF.
std::intptr_t PointParam(double X, double Y) {
  const auto Low = static_cast<std::uint16_t>(static_cast<int>(X));
  const auto High = static_cast<std::uint16_t>(static_cast<int>(Y));
  return static_cast<std::intptr_t>((std::uint32_t(High) << 16) | Low);
}

std::uint32_t ButtonMessage(const GdkEventButton& B) {
  // A double press counts as down, so the right and middle buttons report it as another
  // button-down; only the left has a double-click message.
  const bool Down = B.type != GDK_BUTTON_RELEASE;
  switch (B.button) {
  case 1:
    return B.type == GDK_2BUTTON_PRESS ? WM_LBUTTONDBLCLK : Down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
  case 3:
    return Down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
  case 2:
    return Down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
  default:
    return WM_GDKEVENT;
  }
}

} // namespace

TMsg TApplication::MessageFromEvent(GdkEvent* Event) {
  TMsg Msg;
  Msg.Event = Event;
  // Events without a translation below keep this value and still pass through the filter.
  Msg.message = WM_GDKEVENT;
  switch (Event->type) {
  case GDK_KEY_PRESS:
  case GDK_KEY_RELEASE: {
    const GdkEventKey& K = Event->key;
    const bool Alt = (K.state & GDK_MOD1_MASK) != 0;
    if (K.type == GDK_KEY_PRESS)
      Msg.message = Alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    else
      Msg.message = Alt ? WM_SYSKEYUP : WM_KEYUP;
    Msg.wParam = VirtualKeyOf(K.keyval);
    Msg.lParam = K.hardware_keycode;
    Msg.hwnd = KeyTarget(Event);
    // Returns early, as the common ending would replace the focus widget with the event's own.
    return Msg;
  }
  case GDK_BUTTON_PRESS:
  case GDK_2BUTTON_PRESS:
  case GDK_BUTTON_RELEASE:
    Msg.message = ButtonMessage(Event->button);
    Msg.lParam = PointParam(Event->button.x, Event->button.y);
    break;
  case GDK_MOTION_NOTIFY:
    Msg.message = WM_MOUSEMOVE;
    Msg.lParam = PointParam(Event->motion.x, Event->motion.y);
    break;
  case GDK_SCROLL:
    Msg.message = WM_MOUSEWHEEL;
    break;
  default:
    break;
  }
  Msg.hwnd = WidgetOf(gtk_get_event_widget(Event));
  return Msg;
}

// Both cases of a letter give the upper-case code, so 'x' and 'X' are one key; F5 gives 0x74. Keys
// without a mapping give 0.
std::uint16_t VirtualKeyOf(unsigned KeyVal) {
  if (KeyVal >= GDK_KEY_a && KeyVal <= GDK_KEY_z)
    return static_cast<std::uint16_t>('A' + (KeyVal - GDK_KEY_a));
  if (KeyVal >= GDK_KEY_A && KeyVal <= GDK_KEY_Z)
    return static_cast<std::uint16_t>('A' + (KeyVal - GDK_KEY_A));
  if (KeyVal >= GDK_KEY_0 && KeyVal <= GDK_KEY_9)
    return static_cast<std::uint16_t>('0' + (KeyVal - GDK_KEY_0));
  if (KeyVal >= GDK_KEY_F1 && KeyVal <= GDK_KEY_F24)
    return static_cast<std::uint16_t>(0x70 + (KeyVal - GDK_KEY_F1));
  switch (KeyVal) {
  case GDK_KEY_BackSpace:
    return VK_BACK;
  case GDK_KEY_Tab:
  case GDK_KEY_ISO_Left_Tab:
    return VK_TAB;
  case GDK_KEY_Return:
  case GDK_KEY_KP_Enter:
    return VK_RETURN;
  case GDK_KEY_Shift_L:
  case GDK_KEY_Shift_R:
    return VK_SHIFT;
  case GDK_KEY_Control_L:
  case GDK_KEY_Control_R:
    return VK_CONTROL;
  case GDK_KEY_Alt_L:
  case GDK_KEY_Alt_R:
    return VK_MENU;
  case GDK_KEY_Escape:
    return VK_ESCAPE;
  case GDK_KEY_space:
    return 0x20;
  case GDK_KEY_Page_Up:
    return 0x21;
  case GDK_KEY_Page_Down:
    return 0x22;
  case GDK_KEY_End:
    return 0x23;
  case GDK_KEY_Home:
    return 0x24;
  case GDK_KEY_Left:
    return VK_LEFT;
  case GDK_KEY_Up:
    return VK_UP;
  case GDK_KEY_Right:
    return VK_RIGHT;
  case GDK_KEY_Down:
    return VK_DOWN;
  case GDK_KEY_Insert:
    return 0x2D;
  case GDK_KEY_Delete:
    return 0x2E;
  default:
    return 0;
  }
}

bool IsKeyDown(std::uint16_t VirtualKey) {
  GdkDisplay* Display = gdk_display_get_default();
  if (Display == nullptr)
    return false;
  // Reads the keymap's current modifier state, not that of an event; keys other than Shift, Ctrl
  // and Alt therefore answer false.
  const guint State = gdk_keymap_get_modifier_state(gdk_keymap_get_for_display(Display));
  switch (VirtualKey) {
  case VK_SHIFT:
    return (State & GDK_SHIFT_MASK) != 0;
  case VK_CONTROL:
    return (State & GDK_CONTROL_MASK) != 0;
  case VK_MENU:
    return (State & GDK_MOD1_MASK) != 0;
  default:
    return false;
  }
}

} // namespace Quorvel
