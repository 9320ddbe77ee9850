/*
 * Checks three small translations: a set of download options into a 32-bit flag word, a locale
 * name into a locale ID, and environment variables into the path of the favourites folder. Tests
 * that depend on the environment set the variables through objects that live for one block or
 * test.
 */
#include "browser/HostSite.h"
#include "platform/FavoritesFolder.h"
#include "platform/Locale.h"
#include "tests/support/Environment.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

TEST(DownloadControlFlagsTest, DefaultAllAndEachElement) {
  // The default three options combine as 0x10 + 0x20 + 0x40 = 0x70.
  EXPECT_EQ(DownloadControlFlags(TDownLoadControl_{CS_Images, CS_Videos, CS_BGSounds}), 0x70u);
  EXPECT_EQ(DownloadControlFlags({}), 0u);
  EXPECT_EQ(DownloadControlFlags(TDownLoadControl_::FromBits(0x7FFF)), 0xF0007FF0u);
  EXPECT_EQ(static_cast<std::int32_t>(DownloadControlFlags(TDownLoadControl_::FromBits(0x7FFF))),
            -268402704);
  // The flags are listed singly because no common shift leads to them: CS_Images is bit 0 of the
  // set and gives 0x10, CS_OffLine is bit 14 and gives 0x80000000.
  const struct {
    TDownLoadControlElement Element;
    std::uint32_t Flag;
  } Cases[] = {{CS_Images, 0x10},
               {CS_Videos, 0x20},
               {CS_BGSounds, 0x40},
               {CS_NoScripts, 0x80},
               {CS_NoJava, 0x100},
               {CS_NoActiveXRun, 0x200},
               {cs_NoActiveXDownLoad, 0x400},
               {CS_DownLoadOnly, 0x800},
               {CS_ReSynchronize, 0x2000},
               {CS_NoCash, 0x4000},
               {CS_NoFrame, 0x1000},
               {CS_ForceOffLine, 0x10000000},
               {CS_NoClientPull, 0x20000000},
               {CS_Silent, 0x40000000},
               {CS_OffLine, 0x80000000}};
  for (const auto& Case : Cases)
    EXPECT_EQ(DownloadControlFlags(TDownLoadControl_{Case.Element}), Case.Flag)
        << "element " << int(Case.Element);
}

TEST(DownloadControlSetTest, HeldAsSixteenBitsWithBitNForElementN) {
  TDownLoadControl_ Set{CS_Images, CS_OffLine};
  EXPECT_EQ(sizeof(TDownLoadControl_), 2u);
  // Bit 0 and bit 14 together: 0x0001 + 0x4000.
  EXPECT_EQ(Set.Bits(), 0x4001);
  Set.Exclude(CS_Images);
  EXPECT_FALSE(Set.Contains(CS_Images));
  EXPECT_TRUE(Set.Contains(CS_OffLine));
}

TEST(LocaleTest, NamesToLocaleIds) {
  EXPECT_EQ(LocaleIdOf("ja_JP.UTF-8"), 0x0411u);
  EXPECT_EQ(LocaleIdOf("en_US.utf8"), 0x0409u);
  // The low ten bits hold the language and the bits above them the variant: 0x0809 is English
  // (0x09) with variant 2 (0x0800).
  EXPECT_EQ(LocaleIdOf("en_GB"), 0x0809u);
  EXPECT_EQ(LocaleIdOf("de"), 0x0407u);
  EXPECT_EQ(LocaleIdOf("C"), 0x0409u);
  EXPECT_EQ(LocaleIdOf("C.UTF-8"), 0x0409u);
  EXPECT_EQ(LocaleIdOf("xx_YY"), LOCALE_USER_DEFAULT);
  EXPECT_EQ(LocaleIdOf(""), LOCALE_USER_DEFAULT);
}

TEST(LocaleTest, UserDefaultFollowsTheEnvironment) {
  // LC_ALL takes precedence over the other locale variables, so the settings of the machine do not
  // matter.
  TEnvironment All("LC_ALL", "ja_JP.UTF-8");
  EXPECT_EQ(GetUserDefaultLCID(), 0x0411u);
}

TEST(FavoritesFolderTest, UnderXdgDataHomeOrTheHomeFolder) {
  {
    TEnvironment Data("XDG_DATA_HOME", "/tmp/data");
    EXPECT_EQ(FavoritesFolder(), "/tmp/data/quorvel/Favorites");
  }
  {
    TEnvironment Data("XDG_DATA_HOME", nullptr);
    TEnvironment Home("HOME", "/home/u");
    EXPECT_EQ(FavoritesFolder(), "/home/u/.local/share/quorvel/Favorites");
  }
  {
    // A relative XDG_DATA_HOME is ignored in favour of HOME, whose trailing slash must not be
    // doubled in the result.
    TEnvironment Data("XDG_DATA_HOME", "relative/data");
    TEnvironment Home("HOME", "/home/u/");
    EXPECT_EQ(FavoritesFolder(), "/home/u/.local/share/quorvel/Favorites");
  }
}

} // namespace
