#include "platform/CleanText.h"

#include "platform/WideString.h"

namespace Quorvel {

namespace {

bool IsHigh(char16_t C) {
  return C >= 0xD800 && C <= 0xDBFF;
}
bool IsLow(char16_t C) {
  return C >= 0xDC00 && C <= 0xDFFF;
}

// Writes the clean units of Text to Out, which has room for all of Text; answers the end.
char16_t* WriteClean(std::u16string_view Text, char16_t* Out) {
  const std::size_t Size = Text.size();
  for (std::size_t I = 0; I < Size; ++I) {
    const char16_t C = Text[I];
    if (C > u' ' && !IsHigh(C) && !IsLow(C)) {
      *Out++ = C;
      continue;
    }
    if (C == u'\t' || C == u'\r' || C == u'\n' || C == u' ')
      continue;
    if (IsHigh(C) && I + 1 < Size && IsLow(Text[I + 1])) {
      *Out++ = C;
      *Out++ = Text[++I];
    } else {
      *Out++ = IsHigh(C) || IsLow(C) ? u'?' : C;
    }
  }
  return Out;
}

} // namespace

TCleanText MakeCleanText(std::u16string_view Text) {
  TCleanText Clean;
  Clean.Units.resize(Text.size());
  char16_t* const Begin = Clean.Units.data();
  Clean.Units.resize(static_cast<std::size_t>(WriteClean(Text, Begin) - Begin));
  Clean.Utf8 = Utf16ToUtf8(Clean.Units);
  return Clean;
}

} // namespace Quorvel
