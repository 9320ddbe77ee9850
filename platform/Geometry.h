#pragma once

#include <cstdint>

namespace Quorvel {

struct TPoint {
  std::int32_t x = 0, y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TRect {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TRect&) const = default;
};

// Left <= x < Right and Top <= y < Bottom.
inline bool PtInRect(const TRect& R, TPoint P) {
  return R.Left <= P.x && P.x < R.Right && R.Top <= P.y && P.y < R.Bottom;
}

} // namespace Quorvel
