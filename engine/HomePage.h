#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Quorvel {

// The program's own pages, served from memory under their own scheme.
constexpr const char* BuiltInScheme = "quorvel";
constexpr const char* HomePageUrl = "quorvel://home/";

// The page at a built-in address (UTF-8 HTML), none for an address that names none.
std::optional<std::string> BuiltInPage(std::string_view Uri);

// Text made safe inside HTML text and attribute values.
std::string HtmlEscape(std::string_view Text);

} // namespace Quorvel
