// The file search and the folder walk on real folders: the attributes each kind of entry
// gets, which entries a search reports, and walks over folders that loop or go very deep.
#include "platform/FileSearch.h"
#include "platform/FolderWalk.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

using namespace Quorvel;
using namespace QuorvelTest;
namespace fs = std::filesystem;

namespace {

// Maps each name found to its attributes. A result other than 0 ends the loop, whether nothing
// matched at first or the entries ran out, and FindClose is called in both cases.
std::map<std::string, int> Search(const fs::path& Folder, const std::string& Mask, int Attr) {
  std::map<std::string, int> Found;
  TSearchRec F;
  for (int R = FindFirst((Folder / Mask).string(), Attr, F); R == 0; R = FindNext(F))
    Found[F.Name] = F.Attr;
  FindClose(F);
  return Found;
}

class FileSearchTest : public testing::Test {
protected:
  void SetUp() override {
    const fs::path R = Temp.Path();
    fs::create_directory(R / "dir");
    fs::create_directory(R / "locked");
    // Read and execute permission remain, so the folder can still be listed; the missing write
    // permission is what makes it faReadOnly.
    fs::permissions(R / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    fs::create_directory(R / "list.url");
    Temp.Write("a.url", "x");
    Temp.Write("B.URL", "x");
    Temp.Write("a.urlx", "x");
    Temp.Write(".hidden.url", "x");
    Temp.Write("readonly.url", "x");
    fs::permissions(R / "readonly.url", fs::perms::owner_read);
    fs::create_directory_symlink(R / "dir", R / "dirlink");
    fs::create_symlink(R / "a.url", R / "filelink.url");
    // The target does not exist, so there is nothing to tell whether the link means a file or a
    // folder. It is reported as a system entry.
    fs::create_symlink(R / "nowhere", R / "dangling.url");
    ASSERT_EQ(mkfifo((R / "pipe.url").c_str(), 0644), 0);
  }
  TTempFolder Temp;
};

TEST_F(FileSearchTest, EachKindOfEntryGetsItsAttributes) {
  // Read-only entries and links are not asked for here but are expected all the same: those
  // attributes are reported and do not filter.
  const auto All = Search(Temp.Path(), "*", faDirectory | faHidden | faSysFile);
  const std::map<std::string, int> Expected = {
      {".", faDirectory | faHidden},
      {"..", faDirectory | faHidden},
      {"dir", faDirectory},
      {"locked", faDirectory | faReadOnly},
      {"list.url", faDirectory},
      {"a.url", 0},
      {"B.URL", 0},
      {"a.urlx", 0},
      {".hidden.url", faHidden},
      {"readonly.url", faReadOnly},
      {"dirlink", faDirectory | faReparsePoint},
      {"filelink.url", faReparsePoint},
      {"dangling.url", faReparsePoint | faSysFile},
      {"pipe.url", faSysFile},
  };
  for (const auto& [Name, Attr] : Expected) {
    // Stops before at(), which would throw for a missing name.
    ASSERT_TRUE(All.count(Name)) << Name;
    EXPECT_EQ(All.at(Name), Attr) << Name;
  }
  // The loop finds only missing or wrong entries; the size also catches extra ones.
  EXPECT_EQ(All.size(), Expected.size());
}

TEST_F(FileSearchTest, HiddenSystemAndDirectoriesOnlyWhenAsked) {
  // With no attributes asked for, the folder list.url, the hidden file, the pipe and the dangling
  // link drop out. B.URL stays, as the mask ignores case.
  const auto Links = Search(Temp.Path(), "*.url", 0);
  EXPECT_EQ((std::set<std::string>{"a.url", "B.URL", "readonly.url", "filelink.url"}), [&] {
    std::set<std::string> Names;
    for (const auto& Entry : Links)
      Names.insert(Entry.first);
    return Names;
  }());
  // faDirectory adds folders to the plain files rather than replacing them, so a.url is still
  // found. "." and ".." count as hidden and stay out.
  const auto Folders = Search(Temp.Path(), "*", faDirectory);
  EXPECT_TRUE(Folders.count("dir") && Folders.count("list.url") && Folders.count("a.url"));
  EXPECT_FALSE(Folders.count(".") || Folders.count(".hidden.url") || Folders.count("pipe.url"));
  std::set<std::string> Directories;
  TSearchRec F;
  // The last argument leaves plain files out, but a link is kept even if it leads to a file, as
  // filelink.url does. A caller that wants folders only has to check links itself.
  for (int R = FindFirst((Temp.Path() / "*").string(), faDirectory, F, true); R == 0;
       R = FindNext(F))
    Directories.insert(F.Name);
  EXPECT_EQ(Directories,
            (std::set<std::string>{"dir", "locked", "list.url", "dirlink", "filelink.url"}))
      << "files are left out, links looked at (the dangling one is a system entry)";
  EXPECT_NE(FindFirst((Temp.Path() / "missing" / "*").string(), 0, F), 0);
  // After a failed FindFirst, FindNext must report the end as well instead of going on with the
  // earlier search.
  EXPECT_NE(FindNext(F), 0);
}

// A star may stand for nothing, as in ".url", while "?" needs exactly one character, so "ac" fails
// "a?c". The 5000 letters would take a matcher that retries every star against every other an
// extremely long time.
TEST(MatchesMaskTest, WildcardsAndCase) {
  const struct {
    std::string Name;
    const char* Mask;
    bool Matches;
  } Cases[] = {
      {"a.url", "*.url", true},
      {"A.URL", "*.url", true},
      {"a.url.url", "*.url", true},
      {"a.urlx", "*.url", false},
      {".url", "*.url", true},
      {"a", "*", true},
      {"", "*", true},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"aXbXc", "a*b*c", true},
      {"aXbX", "a*b*c", false},
      {"News.old.url", "*.url", true},
      {std::string(5000, 'a'), "*a*a*a*b", false},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(MatchesMask(Case.Name, Case.Mask), Case.Matches) << Case.Name << " " << Case.Mask;
}

// Notes the walk as lines: "+path" entering, "-path" leaving.
class TWalkLog : public TFolderWalk {
public:
  explicit TWalkLog(const fs::path& Root) : FRoot(Root.string()) {}
  // The number returned is the folder's own: the walk hands it back as Parent for the folders
  // inside and as Self on leaving.
  int EnterFolder(const std::string& Path, const std::string& Name, int Parent) override {
    EXPECT_EQ(Path.substr(Path.rfind('/') + 1), Name);
    Log.push_back("+" + Path.substr(FRoot.size()) + " in " + std::to_string(Parent));
    return ++Entered;
  }
  void LeaveFolder(const std::string& Path, int Self) override {
    ++Left;
    // Very long paths are counted but not logged, which keeps the log of a deep walk smaller.
    if (Path.size() < 300)
      Log.push_back("-" + Path.substr(FRoot.size()) + " " + std::to_string(Self));
  }
  std::vector<std::string> Log;
  int Entered = 0, Left = 0;

private:
  std::string FRoot;
};

TEST(FolderWalkTest, SubFoldersWithTheirContentFirstAndNothingButPlainFolders) {
  TTempFolder Temp;
  const fs::path& R = Temp.Path();
  fs::create_directories(R / "a" / "b");
  fs::create_directory(R / "a" / "loop");
  fs::remove(R / "a" / "loop");
  fs::create_directory_symlink(R, R / "a" / "loop");
  fs::create_directories(R / ".hidden" / "x");
  fs::create_directories(R / "locked" / "y");
  fs::permissions(R / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  TWalkLog Log(R);
  WalkFolders(R.string(), -1, Log);
  // a gets number 1 and b, inside it, number 2. The root is never entered, only left, last of all
  // and with the -1 the walk was started with. Hidden and read-only folders and the link back to
  // the root do not appear.
  EXPECT_EQ(Log.Log,
            (std::vector<std::string>{"+/a in -1", "+/a/b in 1", "-/a/b 2", "-/a 1", "- -1"}));
  TWalkLog None(R);
  // An empty root gives no call at all, so the single line expected below comes from the missing
  // folder.
  WalkFolders("", -1, None);
  WalkFolders((R / "missing").string(), -1, None);
  EXPECT_EQ(None.Log, (std::vector<std::string>{"-/missing -1"}))
      << "a missing root is left at once";
}

TEST(FolderWalkTest, ThousandsOfLevelsNeedNoStack) {
  TTempFolder Temp;
  int Folder = open(Temp.Path().c_str(), O_DIRECTORY | O_RDONLY);
  constexpr int Levels = 3000;
  for (int I = 0; I < Levels; ++I) {
    ASSERT_EQ(mkdirat(Folder, "d", 0755), 0);
    // Going down by descriptor gets past the length limit for paths, which the finished tree
    // exceeds.
    const int Inner = openat(Folder, "d", O_DIRECTORY | O_RDONLY);
    close(Folder);
    Folder = Inner;
  }
  close(Folder);
  TWalkLog Log(Temp.Path());
  WalkFolders(Temp.Path().string(), -1, Log);
  // Each level adds the two characters "/d", so a limit of 4096 is reached after roughly 2000
  // levels, between the two bounds.
  EXPECT_GT(Log.Entered, 1500) << "as deep as a path can reach";
  EXPECT_LT(Log.Entered, Levels);
  // The one extra call is for the root, which is left without having been entered.
  EXPECT_EQ(Log.Left, Log.Entered + 1);
}

} // namespace
