/*
 * Checks the trimming of control codes and blanks at the ends of a string, and that a list filled
 * from joined text equals one filled line by line.
 */
#include "platform/StrUtils.h"

#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

// DEL and the ideographic space lie above 32 and stay, as do line breaks inside the text.
TEST(Trim, RemovesCodesUpTo32AtBothEndsOnly) {
  const struct {
    std::string In, Out;
  } Cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {std::string("\0\x1f a b \x01", 8), "a b"},
      {"\x7f"
       "a",
       "\x7f"
       "a"},
      {"\u3000x\u3000", "\u3000x\u3000"},
      {" line1\r\nline2 ", "line1\r\nline2"},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(Trim(Case.In), Case.Out) << testing::PrintToString(Case.In);
}

TEST(TStringList, ClearAndAdd) {
  TStringList List;
  List.Add("a");
  List.Add("");
  EXPECT_EQ(List.Lines, (std::vector<std::string>{"a", ""}));
  List.Clear();
  EXPECT_TRUE(List.Lines.empty());
}

// Joined lines added at once are the lines added one by one, empty ones included.
TEST(TStringList, JoinedLinesAreTheLinesThemselves) {
  const std::vector<std::string> Lines = {"a", "", "b c", ""};
  // Each line carries its own break, the last one too, so a final empty line is not lost.
  EXPECT_EQ(JoinLines(Lines), "a\n\nb c\n\n");
  TStringList List;
  List.Add("first");
  List.AddJoined(JoinLines(Lines));
  // An empty text holds no line, whereas Add("") adds one.
  List.AddJoined("");
  EXPECT_EQ(List.Lines, (std::vector<std::string>{"first", "a", "", "b c", ""}));
}

} // namespace
