#include "tools/FavoriteTargets.h"

#include "platform/StrUtils.h"
#include "platform/WideString.h"

#include <glib.h>

#include <fstream>

namespace Quorvel {

namespace {

bool EqualsNoCase(std::string_view A, std::string_view B) {
  return A.size() == B.size() && g_ascii_strncasecmp(A.data(), B.data(), A.size()) == 0;
}

std::vector<std::string> Entries(const std::string& Folder) {
  std::vector<std::string> Names;
  if (GDir* Dir = g_dir_open(Folder.c_str(), 0, nullptr)) {
    while (const gchar* Name = g_dir_read_name(Dir))
      if (Name[0] != '.')
        Names.emplace_back(Name);
    g_dir_close(Dir);
  }
  return Names;
}

void Walk(const std::string& Folder, const std::string& Prefix,
          std::vector<TFavoriteTarget>& Targets) {
  const std::vector<std::string> Names = Entries(Folder);
  for (const std::string& Name : Names) {
    const std::string Path = Folder + "/" + Name;
    if (g_file_test(Path.c_str(), G_FILE_TEST_IS_DIR))
      Walk(Path, Prefix + MakeValidUtf8(Name) + "/", Targets);
  }
  for (const std::string& Name : Names) {
    const std::string Path = Folder + "/" + Name;
    const bool Shortcut = Name.size() > 4 && EqualsNoCase(Name.substr(Name.size() - 4), ".url");
    if (Shortcut && g_file_test(Path.c_str(), G_FILE_TEST_IS_REGULAR))
      Targets.push_back(
          {Prefix + MakeValidUtf8(Name.substr(0, Name.size() - 4)), ShortcutAddress(Path)});
  }
}

} // namespace

std::string ShortcutAddress(const std::string& File) {
  std::ifstream In(File, std::ios::binary);
  bool InDefault = false;
  for (std::string Line; std::getline(In, Line);) {
    const std::string Text = Trim(Line);
    if (Text.starts_with('[')) {
      InDefault = EqualsNoCase(Trim(Text.substr(1, Text.find(']') - 1)), "DEFAULT");
      continue;
    }
    const std::size_t Equals = Text.find('=');
    if (InDefault && Equals != std::string::npos &&
        EqualsNoCase(Trim(Text.substr(0, Equals)), "BASEURL"))
      return Trim(Text.substr(Equals + 1));
  }
  return {};
}

std::vector<TFavoriteTarget> FavoriteTargets(const std::string& Folder) {
  std::vector<TFavoriteTarget> Targets;
  Walk(Folder, "", Targets);
  return Targets;
}

} // namespace Quorvel
