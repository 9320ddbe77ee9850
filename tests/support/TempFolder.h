#pragma once

#include "tests/support/Environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace QuorvelTest {

// A fresh folder under the system's temporary folder, removed with all it holds (even what
// a test made unwritable, or made too deep for one path) when it goes.
class TTempFolder {
public:
  TTempFolder() {
    std::string Template = (std::filesystem::temp_directory_path() / "quorvel-XXXXXX").string();
    if (mkdtemp(Template.data()) == nullptr)
      ADD_FAILURE() << "no temporary folder";
    FPath = Template;
  }
  ~TTempFolder() {
    namespace fs = std::filesystem;
    std::error_code Ignored;
    for (auto It = fs::recursive_directory_iterator(FPath, Ignored);
         It != fs::recursive_directory_iterator(); It.increment(Ignored))
      fs::permissions(It->path(), fs::perms::owner_all, fs::perm_options::add, Ignored);
    fs::permissions(FPath, fs::perms::owner_all, fs::perm_options::add, Ignored);
    fs::remove_all(FPath, Ignored);
    // Paths longer than the system allows stop remove_all; rm walks them folder by folder.
    if (fs::exists(FPath, Ignored))
      std::system(
          ("chmod -R u+rwx '" + FPath.string() + "'; rm -rf '" + FPath.string() + "'").c_str());
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  // Writes Text into the file Relative, making the folders on the way.
  std::filesystem::path Write(const std::string& Relative, const std::string& Text) const {
    std::filesystem::path File = FPath / Relative;
    std::filesystem::create_directories(File.parent_path());
    std::ofstream(File, std::ios::binary) << Text;
    return File;
  }

private:
  std::filesystem::path FPath;
};

// A temporary folder that is the user's data folder (XDG_DATA_HOME) while it lives.
class TDataHome : public TTempFolder {
public:
  TDataHome() : FData("XDG_DATA_HOME", Path().c_str()) {}

private:
  TEnvironment FData;
};

} // namespace QuorvelTest
