/*
 * Keeps the lines in order beside a map from each name to the index of its first line; the indexes
 * stay right because lines are only appended or cleared all together.
 */
#include "platform/HashedStringList.h"

namespace Quorvel {

void THashedStringList::Clear() {
  FLines.clear();
  FFirst.clear();
}

void THashedStringList::Add(std::string Line) {
  // A repeated name keeps its earlier index. Count() is the index the new line will get, so this
  // must come before push_back.
  if (const std::size_t Equals = Line.find('='); Equals != std::string::npos)
    FFirst.try_emplace(Line.substr(0, Equals), Count());
  FLines.push_back(std::move(Line));
}

int THashedStringList::IndexOfName(std::string_view Name) const {
  const auto Found = FFirst.find(Name);
  return Found == FFirst.end() ? -1 : Found->second;
}

std::string THashedStringList::Values(std::string_view Name) const {
  const int Index = IndexOfName(Name);
  if (Index < 0)
    return {};
  const std::string& Line = FLines[static_cast<std::size_t>(Index)];
  return Line.substr(Line.find('=') + 1);
}

} // namespace Quorvel
