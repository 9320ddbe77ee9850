/*
 * Converts between UTF-8 and UTF-16 and repairs malformed text. Towards UTF-8 the length is
 * measured first and the bytes are then written into a string of that size, so Utf8Length and
 * WriteUtf8 must agree on every character. Towards UTF-16 the buffer starts at one unit per byte
 * and is cut at the end. DecodeUtf8 holds the strict rules for UTF-8 input, and long UTF-16 texts
 * are converted in two halves on two threads.
 */
#include "platform/WideString.h"

#include "platform/WorkerThreads.h"

#include <cstdint>

namespace Quorvel {

namespace {

constexpr char DefaultChar = '?';

// Writes C at P, which has room for four bytes; returns the end of what it wrote.
char* PutUtf8(char* P, char32_t C) {
  if (C < 0x80) {
    *P++ = static_cast<char>(C);
  } else if (C < 0x800) {
    *P++ = static_cast<char>(0xC0 | (C >> 6));
    *P++ = static_cast<char>(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    *P++ = static_cast<char>(0xE0 | (C >> 12));
    *P++ = static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    *P++ = static_cast<char>(0x80 | (C & 0x3F));
  } else {
    *P++ = static_cast<char>(0xF0 | (C >> 18));
    *P++ = static_cast<char>(0x80 | ((C >> 12) & 0x3F));
    *P++ = static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    *P++ = static_cast<char>(0x80 | (C & 0x3F));
  }
  return P;
}

// A well-formed three-byte sequence at P that is no surrogate.
bool ThreeByteUnit(const char* P, const char* End, char16_t& Unit) {
  if (End - P < 3)
    return false;
  const auto B0 = static_cast<unsigned char>(P[0]);
  const auto B1 = static_cast<unsigned char>(P[1]);
  const auto B2 = static_cast<unsigned char>(P[2]);
  if ((B0 & 0xF0) != 0xE0 || (B1 & 0xC0) != 0x80 || (B2 & 0xC0) != 0x80)
    return false;
  Unit = static_cast<char16_t>(((B0 & 0x0F) << 12) | ((B1 & 0x3F) << 6) | (B2 & 0x3F));
  // A value below 0x800 is an overlong form. False is not yet an error: PutUtf16 then asks
  // DecodeUtf8, which handles the other lengths and decides what is invalid.
  return Unit >= 0x800 && !IsHighSurrogate(Unit) && !IsLowSurrogate(Unit);
}

} // namespace

// Pos must lie inside Text, as the lead byte is read unchecked. On an answer of 0, C may be unset
// or half built, so callers must test the length before they use it.
std::size_t DecodeUtf8(std::string_view Text, std::size_t Pos, char32_t& C) {
  const auto Byte = [&](std::size_t I) { return static_cast<std::uint8_t>(Text[I]); };
  const std::uint8_t Lead = Byte(Pos);
  if (Lead < 0x80) {
    C = Lead;
    return 1;
  }
  std::size_t Length;
  // The smallest code point that needs this length. C0 80 decodes to 0, which is below 0x80, and
  // is refused as overlong.
  char32_t Min;
  if ((Lead & 0xE0) == 0xC0) {
    Length = 2, C = Lead & 0x1F, Min = 0x80;
  } else if ((Lead & 0xF0) == 0xE0) {
    Length = 3, C = Lead & 0x0F, Min = 0x800;
  } else if ((Lead & 0xF8) == 0xF0) {
    Length = 4, C = Lead & 0x07, Min = 0x10000;
  } else {
    return 0;
  }
  if (Pos + Length > Text.size())
    return 0;
  for (std::size_t I = 1; I < Length; ++I) {
    if ((Byte(Pos + I) & 0xC0) != 0x80)
      return 0;
    // Each continuation byte adds six bits: E3 81 82 starts as 3, becomes 0xC1 and ends as 0x3042.
    C = (C << 6) | (Byte(Pos + I) & 0x3F);
  }
  if (C < Min || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF))
    return 0;
  return Length;
}

namespace {

// The UTF-8 length of the text, a pair counted as four bytes and a lone surrogate as one.
std::size_t Utf8Length(std::u16string_view Text) {
  // Starts at one byte per unit and adds only the surplus: a pair has two units and gets two more,
  // and a lone surrogate gets none, which leaves room for its one question mark.
  std::size_t Length = Text.size();
  for (std::size_t I = 0; I < Text.size(); ++I) {
    const char16_t C = Text[I];
    if (C < 0x80)
      continue;
    if (IsHighSurrogate(C) && I + 1 < Text.size() && IsLowSurrogate(Text[I + 1])) {
      Length += 2;
      ++I;
    } else if (!IsHighSurrogate(C) && !IsLowSurrogate(C)) {
      Length += C < 0x800 ? 1 : 2;
    }
  }
  return Length;
}

// Writes the UTF-8 of Text at P, which has room for Utf8Length(Text) bytes.
void WriteUtf8(std::u16string_view Text, char* P) {
  const std::size_t Size = Text.size();
  for (std::size_t I = 0; I < Size; ++I) {
    const char16_t C = Text[I];
    if (C < 0x80) {
      *P++ = static_cast<char>(C);
    } else if (C < 0x800) {
      *P++ = static_cast<char>(0xC0 | (C >> 6));
      *P++ = static_cast<char>(0x80 | (C & 0x3F));
    } else if (!IsHighSurrogate(C) && !IsLowSurrogate(C)) {
      *P++ = static_cast<char>(0xE0 | (C >> 12));
      *P++ = static_cast<char>(0x80 | ((C >> 6) & 0x3F));
      *P++ = static_cast<char>(0x80 | (C & 0x3F));
    } else if (IsHighSurrogate(C) && I + 1 < Size && IsLowSurrogate(Text[I + 1])) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
      P = PutUtf8(P, 0x10000 + ((char32_t(C) - 0xD800) << 10) + (Text[I + 1] - 0xDC00));
      ++I;
    } else {
      *P++ = DefaultChar;
    }
  }
}

// From this many units, a text is converted in two halves at once.
constexpr std::size_t HalvesFrom = 1 << 18;

} // namespace

// Measured first and then written, so that the string takes just the room it needs. The
// halves of a long text are cut between characters, never within a pair.
std::string Utf16ToUtf8(std::u16string_view Text) {
  if (Text.size() < HalvesFrom) {
    std::string Out(Utf8Length(Text), '\0');
    WriteUtf8(Text, Out.data());
    return Out;
  }
  std::size_t Half = Text.size() / 2;
  // If the middle falls inside a pair, the cut moves one unit on; otherwise each half would see a
  // lone surrogate and write a question mark.
  if (IsHighSurrogate(Text[Half - 1]) && IsLowSurrogate(Text[Half]))
    ++Half;
  const std::u16string_view First = Text.substr(0, Half), Second = Text.substr(Half);
  auto SecondLength = StartLater([Second] { return Utf8Length(Second); });
  const std::size_t FirstLength = Utf8Length(First);
  const std::size_t Length = FirstLength + SecondLength.Get();
  std::string Out;
  Out.resize(Length);
  // The two writes touch separate ranges of Out. SecondWritten is declared after Out and so is
  // destroyed first: should this thread throw, its wait ends the work before the buffer goes.
  auto SecondWritten =
      StartLater([Second, To = Out.data() + FirstLength] { WriteUtf8(Second, To); });
  WriteUtf8(First, Out.data());
  // Waits until the second half is in place and passes on anything the work raised.
  SecondWritten.Get();
  return Out;
}

void AppendUtf8(std::string& Out, std::u16string_view Text) {
  const std::size_t At = Out.size();
  Out.resize(At + Utf8Length(Text));
  // The address is taken after the resize, since growing may move the buffer.
  WriteUtf8(Text, Out.data() + At);
}

void MakeWellFormed(std::u16string& Text) {
  const std::size_t Size = Text.size();
  for (std::size_t I = 0; I < Size; ++I) {
    if (!IsHighSurrogate(Text[I]) && !IsLowSurrogate(Text[I]))
      continue;
    if (IsHighSurrogate(Text[I]) && I + 1 < Size && IsLowSurrogate(Text[I + 1]))
      ++I;
    else
      Text[I] = DefaultChar;
  }
}

// The three-byte sequences of most CJK text take the short way.
const char* PutUtf16(const char* From, const char* End, char16_t*& P) {
  if (char16_t Unit; ThreeByteUnit(From, End, Unit)) {
    *P++ = Unit;
    return From + 3;
  }
  char32_t Code;
  const std::size_t Length =
      DecodeUtf8(std::string_view(From, static_cast<std::size_t>(End - From)), 0, Code);
  if (Length == 0) {
    *P++ = static_cast<char16_t>(DefaultChar);
    return From + 1;
  }
  // U+1F600 less 0x10000 is 0xF600; its upper ten bits give D83D and its lower ten DE00.
  if (Code >= 0x10000) {
    *P++ = static_cast<char16_t>(0xD800 + ((Code - 0x10000) >> 10));
    *P++ = static_cast<char16_t>(0xDC00 + ((Code - 0x10000) & 0x3FF));
  } else {
    *P++ = static_cast<char16_t>(Code);
  }
  return From + Length;
}

// No character takes more units than bytes.
std::u16string Utf8ToUtf16(std::string_view Text) {
  std::u16string Out(Text.size(), u'\0');
  char16_t* P = Out.data();
  const char* From = Text.data();
  const char* const End = From + Text.size();
  while (From != End) {
    if (static_cast<unsigned char>(*From) < 0x80)
      *P++ = static_cast<char16_t>(*From++);
    else
      From = PutUtf16(From, End, P);
  }
  // Cuts the unused units: a three-byte character filled one of the three reserved for it.
  Out.resize(static_cast<std::size_t>(P - Out.data()));
  return Out;
}

std::string MakeValidUtf8(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (std::size_t I = 0; I < Text.size();) {
    char32_t C;
    const std::size_t Length = DecodeUtf8(Text, I, C);
    if (Length == 0) {
      Out += DefaultChar;
      ++I;
    } else {
      Out.append(Text.substr(I, Length));
      I += Length;
    }
  }
  return Out;
}

} // namespace Quorvel
