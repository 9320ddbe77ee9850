#pragma once

#include "platform/WideString.h"

#include <string>

namespace Quorvel {

// A string WebKit hands out, which may be null, as UTF-16 ("" for null).
inline std::u16string Utf16(const char* Text) {
  return Text != nullptr ? Utf8ToUtf16(Text) : u"";
}

} // namespace Quorvel
