#pragma once

#include "platform/Canvas.h"

#include <array>
#include <cstdint>

namespace Quorvel {

constexpr std::uint16_t VK_LBUTTON = 0x01;
constexpr std::uint16_t VK_RBUTTON = 0x02;
constexpr std::uint16_t VK_MBUTTON = 0x04;

// One byte per virtual key; the top bit is set while the key is down.
using TKeyboardState = std::array<std::uint8_t, 256>;

// The state of the modifier keys (Shift, Control, Alt) and the mouse buttons at this
// moment; every other key reads as up.
void GetKeyboardState(TKeyboardState& State);

// The pointer position in screen coordinates; (0, 0) without a display.
TPoint GetCursorPos();

} // namespace Quorvel
