#pragma once

#include <string>
#include <string_view>

namespace Quorvel {

// Text that may come from an older Japanese system: unchanged when it is valid UTF-8, else
// read as the legacy code page CP932 (Shift-JIS with the Windows extensions), where a byte
// that starts no CP932 character becomes "?". The result is always valid UTF-8.
std::string LegacyTextToUtf8(std::string_view Text);

} // namespace Quorvel
