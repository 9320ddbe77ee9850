#include "platform/CleanText.h"

#include "platform/WideString.h"

namespace Quorvel {

// The text is cleaned where it stands, as no character kept takes more room than it had.
TCleanText MakeCleanText(std::u16string Text) {
  const std::size_t Size = Text.size();
  char16_t* Out = Text.data();
  for (std::size_t I = 0; I < Size; ++I) {
    const char16_t C = Text[I];
    const bool High = IsHighSurrogate(C), Low = IsLowSurrogate(C);
    if (C > u' ' && !High && !Low) {
      *Out++ = C;
      continue;
    }
    if (C == u'\t' || C == u'\r' || C == u'\n' || C == u' ')
      continue;
    if (High && I + 1 < Size && IsLowSurrogate(Text[I + 1])) {
      *Out++ = C;
      *Out++ = Text[++I];
    } else {
      *Out++ = High || Low ? u'?' : C;
    }
  }
  Text.resize(static_cast<std::size_t>(Out - Text.data()));
  TCleanText Clean{std::move(Text), {}};
  Clean.Utf8 = Utf16ToUtf8(Clean.Units);
  return Clean;
}

} // namespace Quorvel
