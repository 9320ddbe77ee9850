#pragma once

#include <string>
#include <vector>

namespace Quorvel {

// The lines of a unified diff from Old to New: hunks of "@@ -a,b +c,d @@" with their
// lines marked " ", "-" or "+", three lines of context. Empty when they are equal.
std::vector<std::string> UnifiedDiff(const std::vector<std::string>& Old,
                                     const std::vector<std::string>& New);

// The lines of New not in Old, and the other way round, each line counted as often as it
// occurs.
struct TLineChanges {
  std::vector<std::string> Added, Removed;
  bool Empty() const { return Added.empty() && Removed.empty(); }
};
TLineChanges LineChanges(const std::vector<std::string>& Old, const std::vector<std::string>& New);

} // namespace Quorvel
