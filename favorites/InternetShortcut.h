#pragma once

#include <string>

namespace Quorvel {

// The address a shortcut file holds: BASEURL of section DEFAULT; when that is missing or
// empty, URL of section InternetShortcut, as most programs write only that.
std::string ShortcutAddress(const std::string& FileName);

// The node text for a shortcut file: its name without the last extension, made readable
// when it is not UTF-8.
std::string LinkText(const std::string& FileName);

} // namespace Quorvel
