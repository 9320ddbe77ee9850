/*
 * Copies text for display in one pass: runs of plain ASCII are appended whole, control codes are
 * replaced or kept, and everything from 0x80 up has to pass DecodeUtf8. The two public functions
 * differ only in whether tabs and line breaks stay.
 */
#include "platform/VisibleText.h"

#include "platform/WideString.h"

namespace Quorvel {

namespace {

bool KeptInLines(char C) {
  return C == '\t' || C == '\n' || C == '\r';
}

// U+2400 + Code in UTF-8: E2 90 80+Code for every C0 code.
void AppendControlPicture(std::string& Out, unsigned char Code) {
  Out += '\xE2';
  Out += '\x90';
  // For LF, 0x80 + 0x0A gives 8A, the last byte of U+240A.
  Out += static_cast<char>(0x80 + Code);
}

bool Plain(char C) {
  const auto Byte = static_cast<unsigned char>(C);
  return Byte >= 0x20 && Byte < 0x80;
}

std::string Visible(std::string_view Text, bool KeepLineBreaks) {
  std::string Out;
  Out.reserve(Text.size());
  for (std::size_t I = 0; I < Text.size();) {
    std::size_t End = I;
    while (End < Text.size() && Plain(Text[End]))
      ++End;
    Out.append(Text.substr(I, End - I));
    if ((I = End) == Text.size())
      break;
    const auto Byte = static_cast<unsigned char>(Text[I]);
    if (Byte < 0x20) {
      if (KeepLineBreaks && KeptInLines(Text[I]))
        Out += Text[I];
      else
        AppendControlPicture(Out, Byte);
      ++I;
      continue;
    }
    char32_t C;
    const std::size_t Length = DecodeUtf8(Text, I, C);
    if (Length == 0) {
      Out += '?';
      // Skips one byte only, so a broken sequence may give several question marks, but a valid
      // character right after it is still found.
      ++I;
      continue;
    }
    Out.append(Text.substr(I, Length));
    I += Length;
  }
  return Out;
}

} // namespace

std::string VisibleLine(std::string_view Text) {
  return Visible(Text, false);
}

std::string VisibleLines(std::string_view Text) {
  return Visible(Text, true);
}

} // namespace Quorvel
