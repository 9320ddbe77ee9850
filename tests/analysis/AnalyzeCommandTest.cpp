#include "analysis/AnalyzeCommand.h"
#include "platform/OleError.h"
#include "tests/support/TestDocument.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

class RunAnalysisTest : public testing::Test {
protected:
  RunAnalysisTest() {
    Doc.Set(Doc.Document(), u"URL", u"http://page.test/");
    Doc.Set(Doc.Body(), u"innerText", u"本文 です");
    Doc.Add(Doc.Body(), u"H1", {{u"innerText", u"題"}});
    Tree.LoadFromOutline({{0, "previous tree"}});
    Memo.Add("previous report");
  }
  TTestDocument Doc;
  TOutlineTree Tree;
  TStringList Memo;
};

TEST_F(RunAnalysisTest, RebuildsTreeAndReport) {
  RunAnalysis(Doc.Dispatch(), Tree, Memo);
  EXPECT_EQ(Tree.Lines(), std::vector<std::string>{"<H1>"});
  EXPECT_TRUE(Tree.Expanded());
  ASSERT_GT(Memo.Lines.size(), 12u);
  EXPECT_EQ(Memo.Lines[0], "URL:http://page.test/");
  EXPECT_EQ(Memo.Lines[8], "本文です");
  EXPECT_EQ(Memo.Lines[11], "本文です");
}

TEST_F(RunAnalysisTest, UnreadableBodyChangesNothing) {
  Doc.Fail(Doc.Body(), u"innerText");
  EXPECT_THROW(RunAnalysis(Doc.Dispatch(), Tree, Memo), EOleError);
  EXPECT_EQ(Tree.Lines(), std::vector<std::string>{"previous tree"});
  EXPECT_EQ(Memo.Lines, std::vector<std::string>{"previous report"});
}

TEST_F(RunAnalysisTest, RefusedFrameDocumentKeepsTreeAndReport) {
  Doc.Fail(Doc.AddFrame(Doc.Document()), u"document");
  EXPECT_THROW(RunAnalysis(Doc.Dispatch(), Tree, Memo), EOleError);
  EXPECT_EQ(Tree.Lines(), std::vector<std::string>{"previous tree"});
  EXPECT_EQ(Memo.Lines, std::vector<std::string>{"previous report"});
}

TEST_F(RunAnalysisTest, FailingHeaderKeepsTheNewTreeAndThePartialReport) {
  Doc.Fail(Doc.Document(), u"title");
  EXPECT_THROW(RunAnalysis(Doc.Dispatch(), Tree, Memo), EOleError);
  EXPECT_EQ(Tree.Lines(), std::vector<std::string>{"<H1>"});
  EXPECT_EQ(Memo.Lines, std::vector<std::string>{"URL:http://page.test/"});
}

TEST_F(RunAnalysisTest, TwiceGivesTheSame) {
  RunAnalysis(Doc.Dispatch(), Tree, Memo);
  const auto FirstTree = Tree.Lines();
  const auto FirstMemo = Memo.Lines;
  RunAnalysis(Doc.Dispatch(), Tree, Memo);
  EXPECT_EQ(Tree.Lines(), FirstTree);
  EXPECT_EQ(Memo.Lines, FirstMemo);
}

} // namespace
