#include "platform/Memo.h"
#include "tests/support/Display.h"

#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

TEST(MemoLinesTest, AnUpdateChangesTheTextOnceWithWhatWasWritten) {
  QUORVEL_REQUIRE_DISPLAY();
  TMemo Memo;
  Memo.Lines().Add("old");
  int Changes = 0;
  Memo.View().get_buffer()->signal_changed().connect([&] { ++Changes; });
  Memo.Lines().BeginUpdate();
  Memo.Lines().Clear();
  for (int I = 0; I < 1000; ++I)
    Memo.Lines().Add("line " + std::to_string(I));
  EXPECT_EQ(Memo.Text(), "old\n") << "nothing shows before the update ends";
  Memo.Lines().EndUpdate();
  EXPECT_LE(Changes, 2);
  EXPECT_EQ(Memo.Lines().Count(), 1000);
  EXPECT_EQ(Memo.Text().substr(0, 14), "line 0\nline 1\n");

  Memo.Lines().BeginUpdate();
  Memo.Lines().EndUpdate();
  EXPECT_EQ(Memo.Lines().Count(), 1000) << "an update without Clear keeps the text";
  Memo.SetText("bad \xFF byte");
  EXPECT_EQ(Memo.Text(), "bad ? byte");
}

} // namespace
