#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Quorvel {

// Text shown and written by the program is UTF-8; text from the engine is UTF-16.
// Both directions put the default character "?" where a character cannot be converted:
// an unpaired surrogate in UTF-16, an invalid sequence in UTF-8.
std::string Utf16ToUtf8(std::u16string_view Text);
// The same, appended to Out.
void AppendUtf8(std::string& Out, std::u16string_view Text);
std::u16string Utf8ToUtf16(std::string_view Text);

// Decodes the UTF-8 character at Pos into C; answers its length in bytes, or 0 when the bytes
// there are no valid character (overlong, a surrogate, beyond U+10FFFF, cut short).
std::size_t DecodeUtf8(std::string_view Text, std::size_t Pos, char32_t& C);

// Writes the UTF-16 of the UTF-8 character at From, which is not ASCII, to P ("?" for an
// invalid sequence, which takes one byte); answers where the next character begins.
const char* PutUtf16(const char* From, const char* End, char16_t*& P);

// The text with every invalid UTF-8 sequence replaced by "?".
std::string MakeValidUtf8(std::string_view Text);

inline bool IsHighSurrogate(char16_t C) {
  return C >= 0xD800 && C <= 0xDBFF;
}
inline bool IsLowSurrogate(char16_t C) {
  return C >= 0xDC00 && C <= 0xDFFF;
}

// Replaces every unpaired surrogate of Text by "?", as the conversions do.
void MakeWellFormed(std::u16string& Text);

} // namespace Quorvel
