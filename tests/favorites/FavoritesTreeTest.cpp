// The favourites tree filled from real folders: the order and states of the nodes, the
// lines of FavoriteUrls, and folders and shortcut files as other programs and systems
// leave them, broken ones included.
#include "favorites/FavoritesTree.h"
#include "tests/support/Display.h"
#include "tests/support/Environment.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

using namespace Quorvel;
using namespace QuorvelTest;
namespace fs = std::filesystem;

namespace {

// Puts the same address under BASEURL and URL, so a test using this text cannot tell which key was
// read. AddressesAsOtherProgramsWriteThem tries the keys apart.
std::string Shortcut(const std::string& Address) {
  return "[DEFAULT]\r\nBASEURL=" + Address + "\r\n[InternetShortcut]\r\nURL=" + Address + "\r\n";
}

class FavoritesTreeTest : public testing::Test {
protected:
  void SetUp() override { QUORVEL_REQUIRE_DISPLAY(); }
  // With -1 as the parent, what lies directly in the folder becomes top-level nodes. Each test has
  // its own fixture, so the tree and the list start out empty.
  void Load() { LoadFavoritesFolder(Tree, Urls, Temp.Path().string(), -1); }
  // Each node as its outline line and its state index.
  std::vector<std::string> Shown() {
    std::vector<std::string> Result;
    Result.reserve(static_cast<std::size_t>(Tree.Count()));
    const std::vector<std::string> Lines = Tree.Lines();
    // One index serves both Lines and Item, so there must be one line per node, in node order. In
    // "\tx 3" the tab is the depth and 3 the state of a link; a folder has 1, or 2 once expanded.
    for (int I = 0; I < Tree.Count(); ++I)
      Result.push_back(Lines[static_cast<std::size_t>(I)] + " " +
                       std::to_string(Tree.Item(I)->StateIndex()));
    return Result;
  }
  std::vector<std::string> UrlLines() const {
    std::vector<std::string> Result;
    Result.reserve(static_cast<std::size_t>(Urls.Count()));
    for (int I = 0; I < Urls.Count(); ++I)
      Result.push_back(Urls.Strings(I));
    return Result;
  }
  TTempFolder Temp;
  TTreeView Tree;
  THashedStringList Urls;
};

// y.url is written first, yet the folder must lead. The nodes are A 0, x 1 and y 2, and a line of
// Urls is named by the index of its node, so nothing is listed for 0.
TEST_F(FavoritesTreeTest, FolderWithItsContentFirstThenTheLinks) {
  Temp.Write("y.url", Shortcut("http://y.example/"));
  Temp.Write("A/x.url", Shortcut("http://x.example/"));
  Load();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"A 1", "\tx 3", "y 3"}));
  EXPECT_EQ(UrlLines(), (std::vector<std::string>{"1=http://x.example/", "2=http://y.example/"}));
}

TEST_F(FavoritesTreeTest, WhatIsShownOfFoldersAndFilesOfEveryKind) {
  Temp.Write("News.old.url", Shortcut("http://news.example/?a=1&b=2=3"));
  Temp.Write(".hidden.url", Shortcut("http://hidden.example/"));
  Temp.Write("notes.txt", "not a shortcut");
  Temp.Write("Locked/inner.url", Shortcut("http://locked.example/"));
  // Without write permission the folder counts as read-only, and it stays out of the tree with its
  // content. This has to come after inner.url is written, since that needs the permission.
  fs::permissions(Temp.Path() / "Locked", fs::perms::owner_read | fs::perms::owner_exec);
  fs::create_directories(Temp.Path() / "list.url" / "Empty");
  fs::create_directory_symlink(Temp.Path(), Temp.Path() / "list.url" / "loop");
  fs::create_symlink(Temp.Path() / "News.old.url", Temp.Path() / "linked.url");
  // Opening a pipe for reading blocks while it has no writer, so a loader that tried to read this
  // one would hang.
  ASSERT_EQ(mkfifo((Temp.Path() / "pipe.url").c_str(), 0644), 0);
  Load();
  const std::vector<std::string> Nodes = Shown();
  // The slices below step two nodes in, so a wrong count has to end the test here.
  ASSERT_EQ(Nodes.size(), 4u) << testing::PrintToString(Nodes);
  EXPECT_EQ(std::vector<std::string>(Nodes.begin(), Nodes.begin() + 2),
            (std::vector<std::string>{"list.url 1", "\tEmpty 1"}))
      << "a folder named like a link is a folder only; the looping link is left out";
  // The two links are compared as a set because their order among themselves is left open.
  EXPECT_EQ(std::set<std::string>(Nodes.begin() + 2, Nodes.end()),
            (std::set<std::string>{"News.old 3", "linked 3"}));
  // Either link may be the last node, but linked.url leads to News.old.url, so the address is the
  // same. The value keeps its own "=" signs: only the first one in a line ends the name.
  EXPECT_EQ(Urls.Values(std::to_string(Tree.Count() - 1)), "http://news.example/?a=1&b=2=3");
  EXPECT_FALSE(Tree.Item(1)->HasChildren());
}

TEST_F(FavoritesTreeTest, AddressesAsOtherProgramsWriteThem) {
  // Text is a std::string because the garbage case holds a zero byte, which would cut a C string
  // short.
  const struct {
    const char* File;
    std::string Text;
    const char* Address;
  } Cases[] = {
      {"a ours.url", Shortcut("http://ours.example/"), "http://ours.example/"},
      {"b browser.url", "[InternetShortcut]\r\nURL=http://other.example/\r\nIconIndex=0\r\n",
       "http://other.example/"},
      {"c empty base.url",
       "[DEFAULT]\r\nBASEURL=\r\n[InternetShortcut]\r\nURL=http://f.example/\r\n",
       "http://f.example/"},
      {"d lf.url", "[InternetShortcut]\nURL=http://lf.example/\n", "http://lf.example/"},
      {"e elsewhere.url", "[Other]\r\nBASEURL=http://no.example/\r\n", ""},
      {"f no sections.url", "BASEURL=http://no.example/\r\n", ""},
      {"g garbage.url", std::string("\x00\xff\xfe[\x01=\x02\n\x80", 9), ""},
      {"h cp932.url", "[DEFAULT]\r\nBASEURL=http://\x97\xe1.jp/\r\n", "http://例.jp/"},
      {"i huge line.url", std::string(1 << 20, 'z') + "\n" + Shortcut("http://huge.example/"),
       "http://huge.example/"},
  };
  for (const auto& Case : Cases)
    Temp.Write(Case.File, Case.Text);
  Load();
  ASSERT_EQ(Tree.Count(), static_cast<int>(std::size(Cases)));
  for (int I = 0; I < Tree.Count(); ++I) {
    const std::string Text = Tree.Item(I)->Text();
    // Nodes are matched to cases by their shown text, so the order in which the folder lists its
    // files does not matter.
    for (const auto& Case : Cases)
      if (LinkText(Case.File) == Text) {
        EXPECT_EQ(Urls.Values(std::to_string(I)), Case.Address) << Case.File;
      }
  }
  // Values answers "" for a missing name as well as for an empty value, so only the count proves
  // that links without an address have a line too.
  EXPECT_EQ(Urls.Count(), Tree.Count()) << "every link has its line, with an address or not";
}

TEST_F(FavoritesTreeTest, ALegacyFileNameIsShownReadablyAndItsFileStillRead) {
  // "日本語" in CP932, as a copy from a Japanese Windows system names it.
  Temp.Write("\x93\xfa\x96\x7b\x8c\xea.url", Shortcut("http://jp.example/"));
  // These bytes form no readable text, and each one is shown as a question mark.
  Temp.Write("\xff\xfe.url", Shortcut("http://odd.example/"));
  Load();
  ASSERT_EQ(Tree.Count(), 2);
  std::set<std::string> Texts{Tree.Item(0)->Text(), Tree.Item(1)->Text()};
  EXPECT_EQ(Texts, (std::set<std::string>{"日本語", "??"}));
  EXPECT_EQ((std::set<std::string>{Urls.Values("0"), Urls.Values("1")}),
            (std::set<std::string>{"http://jp.example/", "http://odd.example/"}));
}

TEST_F(FavoritesTreeTest, UnreadableMissingAndEmptyPlaces) {
  Temp.Write("Closed/inside.url", Shortcut("http://inside.example/"));
  // Without read permission the folder can be entered but not listed. Root is not held back by
  // this and may see inside.url, so the exact count is checked for other users only.
  fs::permissions(Temp.Path() / "Closed", fs::perms::owner_write | fs::perms::owner_exec);
  Load();
  ASSERT_GE(Tree.Count(), 1);
  EXPECT_EQ(Tree.Item(0)->Text(), "Closed");
  if (geteuid() != 0) {
    EXPECT_EQ(Tree.Count(), 1) << "a folder that cannot be listed shows empty";
  }
  TTreeView Other;
  THashedStringList OtherUrls;
  LoadFavoritesFolder(Other, OtherUrls, (Temp.Path() / "missing").string(), -1);
  LoadFavoritesFolder(Other, OtherUrls, "", -1);
  EXPECT_EQ(Other.Count(), 0);
  EXPECT_EQ(OtherUrls.Count(), 0);
}

TEST_F(FavoritesTreeTest, TheFolderLiesUnderTheDataHome) {
  {
    TEnvironment Data("XDG_DATA_HOME", Temp.Path().c_str());
    EXPECT_EQ(GetFavoritesFolder(), Temp.Path().string() + "/quorvel/Favorites");
  }
  // A relative XDG_DATA_HOME is passed over, and the folder is then built from HOME.
  TEnvironment Relative("XDG_DATA_HOME", "relative/ignored");
  TEnvironment Home("HOME", Temp.Path().c_str());
  EXPECT_EQ(GetFavoritesFolder(), Temp.Path().string() + "/.local/share/quorvel/Favorites");
}

TEST_F(FavoritesTreeTest, AFolderTreeThousandsDeepLoadsWithoutRecursion) {
  // 3000 levels of "/d" make 6000 characters, more than the 4096 Linux allows in one path. Each
  // level is therefore made relative to the descriptor of the one above.
  int Folder = open(Temp.Path().c_str(), O_DIRECTORY | O_RDONLY);
  for (int I = 0; I < 3000; ++I) {
    ASSERT_EQ(mkdirat(Folder, "d", 0755), 0);
    const int Link = openat(Folder, "l.url", O_CREAT | O_WRONLY, 0644);
    ASSERT_EQ(write(Link, "[DEFAULT]\nBASEURL=u\n", 20), 20);
    close(Link);
    const int Inner = openat(Folder, "d", O_DIRECTORY | O_RDONLY);
    // Closing the outer folder at each step keeps the test from running out of descriptors.
    close(Folder);
    Folder = Inner;
  }
  close(Folder);
  Load();
  // Each level gives a folder and a link, so more than 3000 nodes means more than 1500 levels were
  // read.
  EXPECT_GT(Tree.Count(), 3000) << "folders and links as deep as paths reach";
  EXPECT_EQ(Urls.Count() * 2, Tree.Count());
  // Links come after the folders beside them, so the last node is the link at the very top, added
  // after the whole descent.
  EXPECT_EQ(Urls.Values(std::to_string(Tree.Count() - 1)), "u");
}

TEST_F(FavoritesTreeTest, FolderImagesFollowExpandAndCollapse) {
  Temp.Write("A/x.url", Shortcut("http://x.example/"));
  Load();
  TTreeNode* A = Tree.Item(0);
  TTreeNode* X = Tree.Item(1);
  // The handlers are called directly, for a folder and for a link. Only the folder may change,
  // from 1 to 2 and back; the link keeps 3.
  TreeView2Expanded(A);
  TreeView2Expanded(X);
  EXPECT_EQ(A->StateIndex(), 2);
  EXPECT_EQ(X->StateIndex(), 3);
  TreeView2Collapsed(A);
  TreeView2Collapsed(X);
  EXPECT_EQ(A->StateIndex(), 1);
  EXPECT_EQ(X->StateIndex(), 3);
}

} // namespace
