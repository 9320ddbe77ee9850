#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Quorvel {

struct TOutlineLine {
  int Depth = 0;
  std::string Text;
};

// Splits an outline into its lines (separated by CR LF, or by a lone CR or LF): the depth
// of a line is its count of leading TABs, its text the rest, made valid UTF-8. A line more
// than one level below the line before (the first line: below level 0) raises an EOleError.
std::vector<TOutlineLine> ParseOutline(std::string_view Text);

} // namespace Quorvel
