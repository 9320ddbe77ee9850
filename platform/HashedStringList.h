#pragma once

#include "platform/StrUtils.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Quorvel {

// Lines of the form name=value with a hash of the name parts: Values finds the first line
// of a name without looking at the others. The name is everything before the first "=",
// compared exactly; a line without "=" has no name.
class THashedStringList : public TStrings {
public:
  void Clear() override;
  void Add(std::string Line) override;
  int Count() const { return static_cast<int>(FLines.size()); }
  const std::string& Strings(int Index) const { return FLines.at(static_cast<std::size_t>(Index)); }
  // The index of the first line named Name, or -1.
  int IndexOfName(std::string_view Name) const;
  // The value (everything after the first "=") of the first line named Name, or "".
  std::string Values(std::string_view Name) const;

private:
  struct THash {
    using is_transparent = void;
    std::size_t operator()(std::string_view S) const { return std::hash<std::string_view>()(S); }
  };
  std::vector<std::string> FLines;
  std::unordered_map<std::string, int, THash, std::equal_to<>> FFirst;
};

} // namespace Quorvel
