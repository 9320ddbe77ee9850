#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Quorvel {

// The text without its leading and trailing characters of code 0 to 32.
std::string Trim(std::string_view Text);

// The lines, each ended by a line feed, as one text.
std::string JoinLines(const std::vector<std::string>& Lines);

// An ordered list of lines, as a memo's lines are: emptied by Clear, appended to by Add.
class TStrings {
public:
  virtual ~TStrings() = default;
  virtual void Clear() = 0;
  virtual void Add(std::string Line) = 0;
  // Whether the lines end up as one text (a memo's): a writer of many lines may then join
  // them itself, off the main thread, and add them with AddJoined.
  virtual bool KeepsText() const { return false; }
  // Adds Lines joined by JoinLines, as if each line had been added.
  virtual void AddJoined(std::string Lines);
};

// Lines kept in memory.
class TStringList : public TStrings {
public:
  void Clear() override { Lines.clear(); }
  void Add(std::string Line) override { Lines.push_back(std::move(Line)); }
  std::vector<std::string> Lines;
};

} // namespace Quorvel
