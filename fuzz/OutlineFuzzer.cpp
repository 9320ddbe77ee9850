// Feeds arbitrary bytes to the outline parser, whole and in pieces, and checks that both
// give the same result, that every result is a valid outline of valid single lines, and that
// writing it out and reading it back gives it again.
#include "platform/OleError.h"
#include "platform/TreeOutline.h"
#include "platform/WideString.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace {

using Quorvel::TOutlineLine;

std::optional<std::vector<TOutlineLine>> Parse(std::string_view Text, std::size_t Piece) {
  try {
    Quorvel::TOutlineParser Parser;
    for (std::size_t Pos = 0; Pos < Text.size(); Pos += Piece)
      Parser.Feed(Text.substr(Pos, Piece));
    return Parser.Finish();
  } catch (const Quorvel::EOleError&) {
    return std::nullopt;
  }
}

void Require(bool Condition) {
  if (!Condition)
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0)
    return 0;
  const std::size_t Piece = Data[0] % 16 + 1;
  const std::string_view Text(reinterpret_cast<const char*>(Data) + 1, Size - 1);

  const auto Whole = Parse(Text, Text.size() + 1);
  const auto Pieces = Parse(Text, Piece);
  Require(Whole.has_value() == Pieces.has_value());
  if (!Whole)
    return 0;
  Require(*Whole == *Pieces);

  int Previous = -1;
  for (const TOutlineLine& Line : *Whole) {
    Require(Line.Depth >= 0 && Line.Depth <= Previous + 1);
    Require(Line.Text.find_first_of("\r\n") == std::string::npos);
    Require(Line.Text.empty() || Line.Text[0] != '\t');
    Require(Quorvel::MakeValidUtf8(Line.Text) == Line.Text);
    Previous = Line.Depth;
  }
  Quorvel::CheckOutline(*Whole);
  const auto Again = Parse(Quorvel::OutlineText(*Whole), Piece);
  Require(Again.has_value() && *Again == *Whole);
  return 0;
}
