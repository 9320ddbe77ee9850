/*
 * Reads a shortcut's address as an INI value and makes its node text from the file name.
 */
#include "favorites/InternetShortcut.h"

#include "platform/IniFile.h"
#include "platform/LegacyText.h"

namespace Quorvel {

std::string ShortcutAddress(const std::string& FileName) {
  const TIniFile Shortcut(FileName);
  if (std::string Address = Shortcut.ReadString("DEFAULT", "BASEURL", ""); !Address.empty())
    return Address;
  return Shortcut.ReadString("InternetShortcut", "URL", "");
}

std::string LinkText(const std::string& FileName) {
  // Without a dot, rfind gives npos and substr keeps the whole name.
  return LegacyTextToUtf8(FileName.substr(0, FileName.rfind('.')));
}

} // namespace Quorvel
