/*
 * Exercises the code behind the dialog without any window: it turns a name, an address and a
 * chosen folder into a shortcut file below a favourites root. The question about replacing a file
 * is a callback, so a test passes in a fixed answer and counts how often it was asked. An empty
 * returned path means that nothing was written by choice, while a failure arrives as EOleError.
 * Further tests cover the cleaning of names, the text of the shortcut and the list of sub-folders.
 */
#include "browser/AddFavoriteDialog.h"
#include "platform/OleError.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

using namespace Quorvel;
using namespace QuorvelTest;
namespace fs = std::filesystem;

namespace {

class FavoriteWriter : public testing::Test {
protected:
  // Counts the direct entries, folders included, and throws if the folder does not exist.
  std::size_t FileCount(const fs::path& Folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(Folder), {}));
  }
  // Members are initialised in the order of declaration, and Temp and Root are each built from the
  // one before, so this order must stay.
  TTempFolder Scratch;
  fs::path Temp = Scratch.Path();
  std::string Root = (Temp / "share" / "quorvel" / "Favorites").string();
  int Asked = 0;
  TConfirmReplace Answer(bool Consent) {
    // Consent is captured by value because the parameter is gone when the callback runs; this is
    // captured for the counter, so the callback must not outlive the test.
    return [this, Consent](const std::string&) {
      ++Asked;
      return Consent;
    };
  }
};

TEST_F(FavoriteWriter, WritesTheShortcutAndCreatesTheMissingFolder) {
  const std::string Path =
      WriteFavorite(Root, "", "Example", "http://example.com/a?b=1", Answer(false));
  EXPECT_EQ(Path, Root + "/Example.url");
  EXPECT_EQ(ReadFile(Path),
            "[DEFAULT]\r\nBASEURL=http://example.com/a?b=1\r\n[InternetShortcut]\r\n"
            "URL=http://example.com/a?b=1\r\n");
  // No file was there before, so the question is never put and the refusing answer has no effect.
  EXPECT_EQ(Asked, 0);
  EXPECT_EQ(FileCount(Root), 1u) << "no temporary file left behind";
}

TEST_F(FavoriteWriter, WritesIntoAChosenSubFolder) {
  fs::create_directories(fs::path(Root) / "ニュース" / "国内");
  const std::string Path =
      WriteFavorite(Root, "ニュース/国内", "記事", "http://example.jp/", Answer(false));
  EXPECT_EQ(Path, Root + "/ニュース/国内/記事.url");
  EXPECT_TRUE(fs::is_regular_file(Path));
}

TEST_F(FavoriteWriter, RefusesFoldersOutsideTheFavorites) {
  // "a//b" and "./a" would stay below the root but are refused as well: the form of the path is
  // judged, not just where it leads.
  for (const char* Folder : {"..", "a/../..", "/tmp", "a//b", "./a"}) {
    try {
      WriteFavorite(Root, Folder, "x", "http://x/", Answer(true));
      // Reached when nothing was thrown; it records the failure and lets the loop go on to the
      // next folder.
      ADD_FAILURE() << Folder;
    } catch (const EOleError& E) {
      EXPECT_EQ(E.ErrorCode(), E_INVALIDARG) << Folder;
    }
  }
}

TEST_F(FavoriteWriter, ExistingFileKeptOnRefusalAndReplacedOnConsent) {
  fs::create_directories(Root);
  { std::ofstream(fs::path(Root) / "Page.url") << "old"; }
  EXPECT_EQ(WriteFavorite(Root, "", "Page", "http://new/", Answer(false)), "");
  EXPECT_EQ(Asked, 1);
  EXPECT_EQ(ReadFile(fs::path(Root) / "Page.url"), "old");
  EXPECT_EQ(FileCount(Root), 1u);

  EXPECT_EQ(WriteFavorite(Root, "", "Page", "http://new/", Answer(true)), Root + "/Page.url");
  // The counter runs on from the refused call, so 2 means one question for each call.
  EXPECT_EQ(Asked, 2);
  EXPECT_NE(ReadFile(fs::path(Root) / "Page.url").find("URL=http://new/"), std::string::npos);
  EXPECT_EQ(FileCount(Root), 1u);
}

TEST_F(FavoriteWriter, AFolderInTheWayIsAnError) {
  fs::create_directories(fs::path(Root) / "Page.url");
  // Consent covers replacing a file; a folder of that name is an error and stays in place.
  EXPECT_THROW(WriteFavorite(Root, "", "Page", "http://x/", Answer(true)), EOleError);
  EXPECT_TRUE(fs::is_directory(fs::path(Root) / "Page.url"));
  EXPECT_EQ(FileCount(Root), 1u);
}

TEST_F(FavoriteWriter, UnwritableFolderIsAnErrorTheCallerReceives) {
  // Nobody, root included, can make folders there.
  EXPECT_THROW(WriteFavorite("/proc/quorvel/Favorites", "", "x", "http://x/", Answer(true)),
               EOleError);
}

TEST_F(FavoriteWriter, ParentThatIsAFileIsAnError) {
  fs::create_directories(Temp / "share");
  std::ofstream(Temp / "share" / "quorvel") << "file";
  // "share" can be used but "quorvel" below it is a file, so the root cannot be created.
  EXPECT_THROW(WriteFavorite(Root, "", "x", "http://x/", Answer(true)), EOleError);
}

TEST_F(FavoriteWriter, WithoutAFavoritesFolderNothingIsWritten) {
  EXPECT_THROW(WriteFavorite("", "", "Example", "http://example.com/", Answer(true)), EOleError);
}

TEST_F(FavoriteWriter, CancelWritesNothing) {
  TAddFavoriteChoices Choices{false, "Name", ""};
  EXPECT_EQ(CompleteAddFavorite(Choices, Root, "http://x/", Answer(true)), "");
  EXPECT_FALSE(fs::exists(Root));
  // The same choices now lead to a file, so the flag alone made the difference.
  Choices.Accepted = true;
  EXPECT_EQ(CompleteAddFavorite(Choices, Root, "http://x/", Answer(true)), Root + "/Name.url");
}

TEST(SafeFavoriteNameTest, NamesMadeSafe) {
  const struct {
    const char* Name;
    const char* Address;
    const char* Expected;
  } Cases[] = {
      {"Plain", "http://h/", "Plain"},
      {"a/b/c", "http://h/", "a_b_c"},
      {"line\none\ttab", "http://h/", "line one tab"},
      {"  spaced  ", "http://h/", "spaced"},
      {".", "http://host.example:8080/x", "host.example"},
      {"..", "http://user@h.example/", "h.example"},
      {".hidden", "http://h/", "hidden"},
      {"", "http://[::1]:80/", "::1"},
      {"", "file:///tmp/x.html", "無題"},
      {"\x01\x02", "about:blank", "無題"},
      {"bad\xff utf8", "http://h/", "bad? utf8"},
      {"c1\xc2\x85"
       "control",
       "http://h/", "c1 control"},
      {"日本語のタイトル", "http://h/", "日本語のタイトル"},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(SafeFavoriteName(Case.Name, Case.Address), Case.Expected) << Case.Name;
}

TEST(SafeFavoriteNameTest, LongNamesCutAtACharacterBoundary) {
  std::string Long;
  for (int I = 0; I < 200; ++I)
    Long += "あ";
  const std::string Safe = SafeFavoriteName(Long, "http://h/");
  // 200 characters of 3 bytes make 600; with 4 bytes for ".url" the file name must fit the usual
  // limit of 255.
  EXPECT_LE(Safe.size() + 4, 255u);
  // Each character takes 3 bytes, so a remainder would mean that the cut went through one.
  EXPECT_EQ(Safe.size() % 3, 0u);
}

TEST(InternetShortcutTextTest, AddressCannotAddLines) {
  // The line breaks are dropped, so "[Other]" and "A=1" remain part of the address instead of
  // starting a section.
  EXPECT_EQ(InternetShortcutText("http://x/\r\n[Other]\r\nA=1"),
            "[DEFAULT]\r\nBASEURL=http://x/[Other]A=1\r\n[InternetShortcut]\r\n"
            "URL=http://x/[Other]A=1\r\n");
}

TEST_F(FavoriteWriter, SubFoldersAsTheTreeShowsThem) {
  const fs::path R(Root);
  fs::create_directories(R / "b" / "inner");
  fs::create_directories(R / "a");
  fs::create_directories(R / ".hidden" / "x");
  fs::create_directories(R / "locked" / "y");
  // The folder can still be read but not written to, and neither it nor "y" is expected in the
  // list.
  fs::permissions(R / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  fs::create_directory_symlink(R / "b", R / "link");
  std::ofstream(R / "file.url") << "x";
  const std::vector<std::string> Folders = FavoriteSubFolders(Root);
  // The set below would hide a duplicate, so the number is checked first.
  ASSERT_EQ(Folders.size(), 3u);
  EXPECT_EQ(std::set<std::string>(Folders.begin(), Folders.end()),
            (std::set<std::string>{"a", "b", "b/inner"}));
  const auto B = std::find(Folders.begin(), Folders.end(), "b");
  ASSERT_NE(B, Folders.end());
  EXPECT_EQ(*(B + 1), "b/inner") << "a folder comes with its sub-folders right after it";
  // Without write permission "y" could not be deleted when the scratch folder is cleared away.
  fs::permissions(R / "locked", fs::perms::owner_all);
  EXPECT_TRUE(FavoriteSubFolders((Temp / "missing").string()).empty());
  EXPECT_TRUE(FavoriteSubFolders("").empty());
}

} // namespace
