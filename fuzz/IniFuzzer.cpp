// Feeds arbitrary bytes to the profile reader's scanner, whole and in pieces, and checks that
// both find the same value, that the value handed out is valid UTF-8 of at most 2,047
// characters, and that no value is longer than the scanner keeps of a line.
#include "platform/IniFile.h"
#include "platform/WideString.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::optional<std::string> Scan(std::string_view Text, std::string_view Section,
                                std::string_view Ident, std::size_t Piece) {
  Quorvel::TIniScanner Scanner(Section, Ident);
  for (std::size_t Pos = 0; Pos < Text.size(); Pos += Piece)
    if (Scanner.Feed(Text.substr(Pos, Piece)))
      break;
  return Scanner.Finish();
}

void Require(bool Condition) {
  if (!Condition)
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  const std::size_t Piece = Size > 0 ? 1 + Data[0] % 17 : 1;
  for (const auto& [Section, Ident] :
       {std::pair{"DEFAULT", "BASEURL"}, std::pair{"InternetShortcut", "URL"}}) {
    const std::optional<std::string> Whole = Scan(Text, Section, Ident, Size + 1);
    Require(Whole == Scan(Text, Section, Ident, Piece));
    if (!Whole)
      continue;
    Require(Whole->size() < Quorvel::TIniScanner::LineLimit);
    const std::string Value = Quorvel::ProfileValue(*Whole, Quorvel::TIniFile::BufferSize);
    Require(Quorvel::MakeValidUtf8(Value) == Value);
    std::size_t Characters = 0;
    for (const char C : Value)
      Characters += (static_cast<unsigned char>(C) & 0xC0) != 0x80;
    Require(Characters <= Quorvel::TIniFile::BufferSize - 1);
    Require(Value.find('\0') == std::string::npos);
  }
  return 0;
}
