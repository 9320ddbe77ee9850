/*
 * Runs RunAnalysis on a test document and checks the tree and the report it leaves after a
 * success, a failure and a second run. The fixture puts old lines into both outputs first, so that
 * a test can tell untouched output from rebuilt output. TReadWatch wraps the document, and in turn
 * the objects read from it, to show whether reads overlap.
 */
#include "analysis/AnalyzeCommand.h"
#include "platform/OleError.h"
#include "tests/support/TestDocument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Passes every read on to a model and counts how many threads read it at the same moment;
// each read lingers a little, so that two threads reading at once would meet.
class TReadWatch : public IDispatch {
public:
  // One count is shared by a watch and the watches it makes, so that reads on different objects of
  // the same model also count as overlapping. Now is the number of reads under way, Most the
  // highest number seen.
  struct TCount {
    std::atomic<int> Now = 0, Most = 0;
  };
  TReadWatch(DispatchPtr Object, std::shared_ptr<TCount> Count)
      : FObject(std::move(Object)), FCount(std::move(Count)) {}
  Variant GetProperty(std::u16string_view Name) override {
    return Watched([&] { return FObject->GetProperty(Name); });
  }
  Variant CallMethod(std::u16string_view Name, std::span<const Variant> Args) override {
    return Watched([&] { return FObject->CallMethod(Name, Args); });
  }

private:
  template <typename F> Variant Watched(F Read) {
    const int Now = ++FCount->Now;
    FCount->Most = std::max(FCount->Most.load(), Now);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    // Counts the read out when Watched is left, also when Read throws.
    struct TLeave {
      std::atomic<int>& Now;
      ~TLeave() { --Now; }
    } Leave{FCount->Now};
    Variant Value = Read();
    if (Value.VarType() != VT_DISPATCH)
      return Value;
    // Without this wrapping, only reads on the outermost object would be counted.
    return DispatchPtr(std::make_shared<TReadWatch>(std::move(Value).AsDispatch(), FCount));
  }
  DispatchPtr FObject;
  std::shared_ptr<TCount> FCount;
};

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
  // Five header lines, the meta heading, its space line and the next heading take indexes 0 to 7;
  // the blank inside the body text is gone.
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
  // The frame's error has to reach the caller before either output is touched.
  Doc.Fail(Doc.AddFrame(Doc.Document()), u"document");
  EXPECT_THROW(RunAnalysis(Doc.Dispatch(), Tree, Memo), EOleError);
  EXPECT_EQ(Tree.Lines(), std::vector<std::string>{"previous tree"});
  EXPECT_EQ(Memo.Lines, std::vector<std::string>{"previous report"});
}

TEST_F(RunAnalysisTest, FailingHeaderKeepsTheNewTreeAndThePartialReport) {
  Doc.Fail(Doc.Document(), u"title");
  EXPECT_THROW(RunAnalysis(Doc.Dispatch(), Tree, Memo), EOleError);
  EXPECT_EQ(Tree.Lines(), std::vector<std::string>{"<H1>"});
  // The tree is already replaced when the report begins, and the title is read after the URL line
  // is written.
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

// A model that does not say it never changes may not be made for reads from two threads.
TEST_F(RunAnalysisTest, AModelOfUnknownKindIsReadByOneThreadAtATime) {
  for (int I = 0; I < 20; ++I)
    Doc.Add(Doc.Body(), u"B", {{u"innerText", u"語"}});
  const auto Count = std::make_shared<TReadWatch::TCount>();
  RunAnalysis(std::make_shared<TReadWatch>(Doc.Dispatch(), Count), Tree, Memo);
  // The fixture's H1 and the twenty B elements.
  EXPECT_EQ(Tree.Lines().size(), 21u);
  // Exactly 1 also proves that the reads went through the watch at all.
  EXPECT_EQ(Count->Most, 1);
}

} // namespace
