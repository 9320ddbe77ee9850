#pragma once

#include "platform/SmallSet.h"

#include <cstdint>

namespace Quorvel {

// The modifier keys and mouse buttons held with a key or mouse message.
enum TShiftStateElement : std::uint8_t {
  ssShift,
  ssAlt,
  ssCtrl,
  ssLeft,
  ssRight,
  ssMiddle,
  ssDouble
};
using TShiftState = TSmallSet<TShiftStateElement, std::uint8_t>;

} // namespace Quorvel
