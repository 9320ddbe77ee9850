#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Quorvel {

// The text without its leading and trailing characters of code 0 to 32.
std::string Trim(std::string_view Text);

// An ordered list of lines, as a memo's lines are: emptied by Clear, appended to by Add.
class TStrings {
public:
  virtual ~TStrings() = default;
  virtual void Clear() = 0;
  virtual void Add(std::string Line) = 0;
};

// Lines kept in memory.
class TStringList : public TStrings {
public:
  void Clear() override { Lines.clear(); }
  void Add(std::string Line) override { Lines.push_back(std::move(Line)); }
  std::vector<std::string> Lines;
};

} // namespace Quorvel
