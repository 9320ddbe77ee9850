/*
 * Reads modifier keys, mouse buttons and the pointer position from the pointer device of GDK's
 * default seat. The device is looked up anew at each call, and its absence leaves the result as it
 * was initialised.
 */
#include "platform/Input.h"

#include "platform/Messages.h"

#include <gdk/gdk.h>

namespace Quorvel {

namespace {

GdkDevice* Pointer() {
  GdkDisplay* Display = gdk_display_get_default();
  return Display != nullptr ? gdk_seat_get_pointer(gdk_display_get_default_seat(Display)) : nullptr;
}

} // namespace

void GetKeyboardState(TKeyboardState& State) {
  State.fill(0);
  GdkDevice* Device = Pointer();
  if (Device == nullptr)
    return;
  GdkModifierType Mask{};
  gdk_window_get_device_position(gdk_get_default_root_window(), Device, nullptr, nullptr, &Mask);
  // GDK counts the middle button as 2 and the right one as 3. Shift held with the left button
  // gives 0x80 at 0x10 and 0x01.
  const struct {
    std::uint16_t Key;
    unsigned Bit;
  } Keys[] = {{VK_SHIFT, GDK_SHIFT_MASK},     {VK_CONTROL, GDK_CONTROL_MASK},
              {VK_MENU, GDK_MOD1_MASK},       {VK_LBUTTON, GDK_BUTTON1_MASK},
              {VK_RBUTTON, GDK_BUTTON3_MASK}, {VK_MBUTTON, GDK_BUTTON2_MASK}};
  for (const auto& K : Keys)
    if ((Mask & K.Bit) != 0)
      State[K.Key] = 0x80;
}

TPoint GetCursorPos() {
  TPoint P;
  if (GdkDevice* Device = Pointer())
    gdk_device_get_position(Device, nullptr, &P.x, &P.y);
  return P;
}

} // namespace Quorvel
