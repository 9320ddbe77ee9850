/*
 * Checks VisibleLine and VisibleLines side by side on one table: both turn C0 controls into their
 * Unicode pictures and each undecodable byte into '?', but VisibleLines leaves tab, CR and LF as
 * they are.
 */
#include "platform/VisibleText.h"

#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

TEST(VisibleText, ShowsEveryC0ControlAsItsPictureAndKeepsTheRest) {
  const struct {
    std::string In, Line, Lines;
  } Cases[] = {
      {std::string("a\0b", 3), "a\u2400b", "a\u2400b"},
      {"\x01\x07\x1b\x1f", "\u2401\u2407\u241b\u241f", "\u2401\u2407\u241b\u241f"},
      {"a\tb\r\nc", "a\u2409b\u240d\u240ac", "a\tb\r\nc"},
      {"\x0b\x0c", "\u240b\u240c", "\u240b\u240c"},
      {"\x7f \u3000\u2400", "\x7f \u3000\u2400", "\x7f \u3000\u2400"},
      {"bad \xff\xc3", "bad ??", "bad ??"},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"", "", ""},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(VisibleLine(Case.In), Case.Line) << testing::PrintToString(Case.In);
    EXPECT_EQ(VisibleLines(Case.In), Case.Lines) << testing::PrintToString(Case.In);
  }
  std::string All;
  for (int C = 0; C < 32; ++C)
    All += static_cast<char>(C);
  const std::string Shown = VisibleLine(All);
  // A picture, U+2400 plus the control's code, takes three bytes in UTF-8, so the one for 31
  // starts at byte 93.
  ASSERT_EQ(Shown.size(), 32u * 3);
  EXPECT_EQ(Shown.find('\0'), std::string::npos);
  EXPECT_EQ(Shown.substr(31 * 3), "\u241f");
}

} // namespace
