/*
 * Turns tab-indented text into lines with a depth, and back, and loads them into a tree. The
 * number of leading tabs is the depth, and a line may be at most one level deeper than the line
 * before it. Whole text, pieces and streams must all parse alike, and an outline that breaks the
 * depth rule is refused before the tree's old nodes are touched.
 */
#include "platform/TreeOutline.h"
#include "platform/OleError.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

using TLines = std::vector<TOutlineLine>;

struct TParseCase {
  const char* Name;
  std::string Text;
  TLines Lines;
};

class ParseOutlineTest : public testing::TestWithParam<TParseCase> {};

// Pieces of one to three bytes let a CR LF or a run of tabs fall across two Feed calls, so the
// parser has to carry its state from piece to piece. Finish is called once, after the last piece,
// and closes a line that has no break.
TEST_P(ParseOutlineTest, WholeAndInPieces) {
  const TParseCase& Case = GetParam();
  EXPECT_EQ(ParseOutline(Case.Text), Case.Lines);
  for (std::size_t Piece = 1; Piece <= 3; ++Piece) {
    TOutlineParser Parser;
    for (std::size_t Pos = 0; Pos < Case.Text.size(); Pos += Piece)
      Parser.Feed(std::string_view(Case.Text).substr(Pos, Piece));
    EXPECT_EQ(Parser.Finish(), Case.Lines) << "pieces of " << Piece;
  }
  std::istringstream Stream(Case.Text);
  EXPECT_EQ(ParseOutline(Stream), Case.Lines);
}

// CR LF is one break, while LF CR is two with an empty line between. A break at the very end opens
// no further line, but a last line holding only a tab counts as an empty line at depth 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseOutlineTest,
    testing::Values(
        TParseCase{"Empty", "", {}},
        TParseCase{"CrLf", "<DIV>\r\n\t<P>\r\n<A>\r\n", {{0, "<DIV>"}, {1, "<P>"}, {0, "<A>"}}},
        TParseCase{"NoFinalBreak", "a\r\n\tb", {{0, "a"}, {1, "b"}}},
        TParseCase{"LoneCrAndLf", "a\rb\nc", {{0, "a"}, {0, "b"}, {0, "c"}}},
        TParseCase{"LfCrIsTwoBreaks", "a\n\rb", {{0, "a"}, {0, ""}, {0, "b"}}},
        TParseCase{"EmptyLines", "\r\n\r\n", {{0, ""}, {0, ""}}},
        TParseCase{"BackUpSeveralLevels",
                   "a\n\tb\n\t\tc\n\t\t\td\n\te",
                   {{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}, {1, "e"}}},
        TParseCase{"InnerTabsStayInText", "a\n\tb\tc\t", {{0, "a"}, {1, "b\tc\t"}}},
        TParseCase{"TabsOnlyLine", "a\n\t", {{0, "a"}, {1, ""}}},
        TParseCase{"InvalidUtf8", "<\xff>", {{0, "<?>"}}}),
    CaseName);

// The first line has to be at depth 0; the others jump from 0 to 2 and from 1 to 3. A failure is
// noted without leaving the loop, so the remaining texts are still tried.
TEST(ParseOutline, RejectsAJumpOfMoreThanOneLevel) {
  for (const char* Text : {"\ta", "a\r\n\t\tb", "a\n\tb\n\t\t\tc"}) {
    try {
      ParseOutline(Text);
      ADD_FAILURE() << "accepted " << testing::PrintToString(Text);
    } catch (const EOleError& E) {
      EXPECT_EQ(E.ErrorCode(), E_INVALIDARG);
    }
  }
}

TEST(CheckOutline, SameRuleForSplitLines) {
  EXPECT_NO_THROW(CheckOutline({{0, "a"}, {1, "b"}, {0, "c"}}));
  EXPECT_THROW(CheckOutline({{1, "a"}}), EOleError);
  EXPECT_THROW(CheckOutline({{0, "a"}, {2, "b"}}), EOleError);
  // A negative depth cannot come from counting tabs, only from lines built in code, so it is
  // checked here.
  EXPECT_THROW(CheckOutline({{0, "a"}, {-1, "b"}}), EOleError);
}

TEST(OutlineText, TabsTextAndCrLf) {
  // Even an empty line keeps its tabs, and the last line ends with CR LF like the others.
  EXPECT_EQ(OutlineText({{0, "<A>"}, {1, "<B>"}, {2, ""}}), "<A>\r\n\t<B>\r\n\t\t\r\n");
  EXPECT_EQ(OutlineText({}), "");
}

TEST(TOutlineTree, LoadReplacesEveryNodeAndFullExpandExpandsAll) {
  TOutlineTree Tree;
  std::istringstream First("old\r\n\tchild\r\n");
  Tree.LoadFromStream(First);
  Tree.FullExpand();
  std::istringstream Second("a\r\n\tb\r\nc\r\n");
  Tree.LoadFromStream(Second);
  EXPECT_EQ(Tree.Lines(), (std::vector<std::string>{"a", "\tb", "c"}));
  // The tree was expanded before this load, so loading also resets that state.
  EXPECT_FALSE(Tree.Expanded());
  Tree.FullExpand();
  EXPECT_TRUE(Tree.Expanded());
}

TEST(TOutlineTree, InvalidOutlineKeepsThePreviousNodes) {
  TOutlineTree Tree;
  Tree.LoadFromOutline({{0, "keep"}, {1, "me"}});
  std::istringstream Bad("a\r\n\t\tb\r\n");
  EXPECT_THROW(Tree.LoadFromStream(Bad), EOleError);
  EXPECT_THROW(Tree.LoadFromOutline({{0, "a"}, {2, "b"}}), EOleError);
  EXPECT_EQ(Tree.Lines(), (std::vector<std::string>{"keep", "\tme"}));
}

} // namespace
