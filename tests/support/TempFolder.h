#pragma once

#include "tests/support/Environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace QuorvelTest {

// A fresh folder under the system's temporary folder, removed with all it holds (even what
// a test made unwritable) when it goes.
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
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }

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
