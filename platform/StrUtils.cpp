/*
 * Trims text, and turns a list of lines into one text and back, so that AddJoined undoes JoinLines
 * for lines that hold no line feed themselves.
 */
#include "platform/StrUtils.h"

#include <algorithm>

namespace Quorvel {

std::string Trim(std::string_view Text) {
  // Where char is signed, bytes from 128 up, as in UTF-8 text, would be negative and count as
  // blank without the cast.
  const auto Blank = [](char C) { return static_cast<unsigned char>(C) <= 32; };
  std::size_t First = 0, Last = Text.size();
  while (First < Last && Blank(Text[First]))
    ++First;
  while (Last > First && Blank(Text[Last - 1]))
    --Last;
  return std::string(Text.substr(First, Last - First));
}

std::string JoinLines(const std::vector<std::string>& Lines) {
  std::size_t Size = 0;
  for (const std::string& Line : Lines)
    Size += Line.size() + 1;
  std::string Text;
  Text.reserve(Size);
  for (const std::string& Line : Lines) {
    Text += Line;
    Text += '\n';
  }
  return Text;
}

// By value, as the lists that keep one text take it over.
void TStrings::AddJoined(std::string Lines) { // NOLINT(performance-unnecessary-value-param)
  std::size_t Start = 0;
  while (Start < Lines.size()) {
    // A last line without a line feed still counts: "a\n\nb" adds a, an empty line and b.
    const std::size_t End = std::min(Lines.find('\n', Start), Lines.size());
    Add(Lines.substr(Start, End - Start));
    Start = End + 1;
  }
}

} // namespace Quorvel
