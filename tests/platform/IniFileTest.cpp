// The profile reader on real files: what the favourites rely on (sections and keys without
// regard to case, the 2,047-character value, the empty string for anything missing) and
// shortcut files broken in the ways files from other systems and programs are.
#include "platform/IniFile.h"
#include "platform/LegacyText.h"
#include "platform/WideString.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Writes the text to x.url and reads one key back through a new reader. The default is "none", so
// a key found with an empty value, which gives "", can be told from a key that was not found.
std::string ReadBaseUrl(const TTempFolder& Temp, const std::string& Text) {
  return TIniFile(Temp.Write("x.url", Text).string()).ReadString("DEFAULT", "BASEURL", "none");
}

// Blanks around names and values are dropped, only the first "=" splits a line, and the first
// match in file order wins. A second [DEFAULT] is still searched when the first one lacks the key,
// while a key before any section or in another section does not count.
TEST(IniFileTest, FindsTheKeyAsTheProfileFunctionsDo) {
  const struct {
    const char* Text;
    const char* Expected;
  } Cases[] = {
      {"[DEFAULT]\r\nBASEURL=http://a.example/\r\n", "http://a.example/"},
      {"[default]\nbaseurl = http://a.example/ \n", "http://a.example/"},
      {"  [ Default ]\r  BaseUrl\t=\thttp://a.example/\r", "http://a.example/"},
      {"\xEF\xBB\xBF[DEFAULT]\r\nBASEURL=http://bom.example/\r\n", "http://bom.example/"},
      {"[DEFAULT]\r\nBASEURL=http://q.example/?a=1&b=2=3\r\n", "http://q.example/?a=1&b=2=3"},
      {"[DEFAULT]\r\nBASEURL=first\r\nBASEURL=second\r\n", "first"},
      {"[DEFAULT]\r\n[Other]\r\n[DEFAULT]\r\nBASEURL=later section\r\n", "later section"},
      {"[DEFAULT]\r\nBASEURL=\r\n", ""},
      {"[InternetShortcut]\r\nBASEURL=elsewhere\r\n", "none"},
      {"BASEURL=before any section\r\n", "none"},
      {"no sections at all, just text", "none"},
      {"[DEFAULT]\r\nBASEURLX=near miss\r\nBASE URL=near miss\r\n", "none"},
      {"", "none"},
  };
  TTempFolder Temp;
  for (const auto& Case : Cases)
    EXPECT_EQ(ReadBaseUrl(Temp, Case.Text), Case.Expected) << Case.Text;
  // The length is passed because a plain literal would end at the NUL: 11 bytes of section line, 8
  // of "BASEURL=" and 8 of value make 27, so the file also ends without a line break. The value
  // stops at the NUL.
  EXPECT_EQ(ReadBaseUrl(Temp, std::string("[DEFAULT]\r\nBASEURL=cut\0here\r\n", 27)), "cut");
}

TEST(IniFileTest, ReadsAtMost2047CharactersOfAValue) {
  TTempFolder Temp;
  EXPECT_EQ(ReadBaseUrl(Temp, "[DEFAULT]\nBASEURL=" + std::string(5000, 'a') + "\n"),
            std::string(2047, 'a'));
  EXPECT_EQ(ReadBaseUrl(Temp, "[DEFAULT]\nBASEURL=" + std::string(2047, 'b') + "\n"),
            std::string(2047, 'b'));
  std::string Japanese;
  // Each 日 is three bytes in UTF-8 but one unit in UTF-16, so a limit counted in bytes would stop
  // after 682 characters.
  for (int I = 0; I < 3000; ++I)
    Japanese += "日";
  const std::string Read = ReadBaseUrl(Temp, "[DEFAULT]\nBASEURL=" + Japanese + "\n");
  EXPECT_EQ(Utf8ToUtf16(Read).size(), 2047u) << "characters are counted, not bytes";
}

TEST(IniFileTest, LegacyJapaneseValuesAreReadAsCp932) {
  TTempFolder Temp;
  // "http://例.jp/日本" in CP932.
  EXPECT_EQ(ReadBaseUrl(Temp, "[DEFAULT]\r\nBASEURL=http://\x97\xe1.jp/\x93\xfa\x96\x7b\r\n"),
            "http://例.jp/日本");
  EXPECT_EQ(ReadBaseUrl(Temp, "[DEFAULT]\r\nBASEURL=http://例.jp/\r\n"), "http://例.jp/")
      << "UTF-8 stays as it is";
  // The literal is in two pieces because "b" is a hex digit and would be taken into the \xff
  // escape. 0x81 opens a two-byte character in CP932, so as the last byte it has no partner and
  // becomes "?".
  EXPECT_EQ(LegacyTextToUtf8("a\xff"
                             "b\x81"),
            "a?b?")
      << "bytes that are no character";
}

TEST(IniFileTest, MissingAndOddFilesGiveTheDefault) {
  TTempFolder Temp;
  const std::string Folder = Temp.Path().string();
  EXPECT_EQ(TIniFile(Folder + "/missing.url").ReadString("DEFAULT", "BASEURL", "d"), "d");
  EXPECT_EQ(TIniFile(Folder).ReadString("DEFAULT", "BASEURL", "d"), "d");
  const std::string Pipe = Folder + "/pipe.url";
  // Opening a pipe for reading normally waits until a writer opens it, and here none does, so the
  // reader has to give the default without blocking.
  ASSERT_EQ(mkfifo(Pipe.c_str(), 0644), 0);
  const auto Start = std::chrono::steady_clock::now();
  EXPECT_EQ(TIniFile(Pipe).ReadString("DEFAULT", "BASEURL", "d"), "d");
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(5)) << "no wait";
}

TEST(IniFileTest, HugeLinesAndGarbageCostBoundedWorkAndNoCrash) {
  TTempFolder Temp;
  const std::string Megabyte(1 << 20, 'x');
  EXPECT_EQ(ReadBaseUrl(Temp, Megabyte + "\r\n[DEFAULT]\r\nBASEURL=http://after/\r\n"),
            "http://after/");
  EXPECT_EQ(ReadBaseUrl(Temp, "[DEFAULT]\r\nBASEURL=" + Megabyte + "\r\n"), std::string(2047, 'x'));
  EXPECT_EQ(ReadBaseUrl(Temp, "[" + Megabyte + "]\r\nBASEURL=x\r\n"), "none");
  // The fixed seed gives the same garbage on each run.
  std::mt19937 Random(7);
  for (int Round = 0; Round < 20; ++Round) {
    std::string Garbage(4096, '\0');
    for (char& C : Garbage)
      C = static_cast<char>(Random());
    const std::string Read = ReadBaseUrl(Temp, "[DEFAULT]\nBASEURL=" + Garbage);
    // A text that comes back unchanged had nothing to replace.
    EXPECT_EQ(MakeValidUtf8(Read), Read) << "always valid UTF-8";
  }
}

TEST(IniFileTest, OnlyTheFirst16MegabytesAreRead) {
  TTempFolder Temp;
  const std::filesystem::path File = Temp.Write("big.url", "[DEFAULT]\r\n");
  // Fills the file with zero bytes up to exactly the limit, so the key appended next lies wholly
  // beyond it. The line break in front gives that key a line of its own.
  std::filesystem::resize_file(File, TIniFile::MaxFileBytes);
  std::ofstream(File, std::ios::app) << "\r\nBASEURL=too far\r\n";
  EXPECT_EQ(TIniFile(File.string()).ReadString("DEFAULT", "BASEURL", "d"), "d");
}

} // namespace
