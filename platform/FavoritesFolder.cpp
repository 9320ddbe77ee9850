/*
 * Builds the path as text from the environment, falling back from XDG_DATA_HOME to HOME and then
 * to the password database, and passes an empty string up when none of them gives an absolute
 * path.
 */
#include "platform/FavoritesFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace Quorvel {

namespace {

std::string HomeFolder() {
  if (const char* Home = std::getenv("HOME"); Home != nullptr && Home[0] == '/')
    return Home;
  if (const passwd* Entry = getpwuid(getuid());
      Entry != nullptr && Entry->pw_dir != nullptr && Entry->pw_dir[0] == '/')
    return Entry->pw_dir;
  return {};
}

std::string DataHome() {
  if (const char* Data = std::getenv("XDG_DATA_HOME"); Data != nullptr && Data[0] == '/')
    return Data;
  std::string Home = HomeFolder();
  if (Home.empty())
    return {};
  // A home of "/" thus gives "/.local/share", without a doubled slash.
  if (Home.back() != '/')
    Home += '/';
  return Home + ".local/share";
}

} // namespace

std::string FavoritesFolder() {
  std::string Data = DataHome();
  if (Data.empty())
    return {};
  if (Data.back() != '/')
    Data += '/';
  return Data + "quorvel/Favorites";
}

} // namespace Quorvel
