/*
 * Drives TakeDocumentSnapshot into waits and pages that cannot answer, and checks that it ends
 * with an EOleError instead of a document. The code or message tells a timeout, a closed view and
 * a page barred from scripting apart. GoogleTest builds a new fixture per test, so a view whose
 * web process was killed is not reused.
 */
#include "tests/engine/snapshot/SnapshotTestView.h"

#include "engine/snapshot/DocumentSnapshot.h"
#include "platform/OleError.h"
#include "tests/support/Display.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace Quorvel;
using namespace QuorvelTest;
using namespace std::chrono_literals;
using testing::HasSubstr;

class SnapshotFailureTest : public testing::Test {
protected:
  void SetUp() override { QUORVEL_REQUIRE_DISPLAY(); }
  TTestView FView;
};

TEST_F(SnapshotFailureTest, APageThatNeverYieldsGivesAClearErrorInTime) {
  ASSERT_TRUE(FView.Load(FileUrl(SnapshotFixture("busy.html"))));
  IterateFor(500ms);
  const auto Start = std::chrono::steady_clock::now();
  try {
    TakeDocumentSnapshot(FView.View(), 1500ms);
    ADD_FAILURE() << "the snapshot of a hung page came back";
  } catch (const EOleError& E) {
    EXPECT_EQ(E.ErrorCode(), E_TIMEOUT);
    EXPECT_THAT(E.what(), HasSubstr("1.5 秒以内に応答しない"));
  }
  // The slack above the 1.5 s limit allows for a slow machine while still catching a wait that
  // ignores the limit.
  EXPECT_LT(std::chrono::steady_clock::now() - Start, 5s);
  webkit_web_view_terminate_web_process(FView.View());
}

TEST_F(SnapshotFailureTest, TheViewGoingAwayDuringTheWaitEndsIt) {
  ASSERT_TRUE(FView.Load(FileUrl(SnapshotFixture("busy.html"))));
  IterateFor(500ms);
  // The one-shot timer fires 200 ms later from the main loop, so the snapshot's wait has to keep
  // that loop running. With 20 s allowed, E_ABORT shows that the closing ended the wait.
  g_timeout_add(
      200,
      [](gpointer Data) -> gboolean {
        auto& View = *static_cast<TTestView*>(Data);
        webkit_web_view_terminate_web_process(View.View());
        View.Destroy();
        return G_SOURCE_REMOVE;
      },
      &FView);
  try {
    TakeDocumentSnapshot(FView.View(), 20s);
    ADD_FAILURE() << "the snapshot of a closed page came back";
  } catch (const EOleError& E) {
    EXPECT_EQ(E.ErrorCode(), E_ABORT);
    EXPECT_THAT(E.what(), HasSubstr("閉じられました"));
  }
}

TEST_F(SnapshotFailureTest, APageWhereNoScriptMayRunGivesAClearError) {
  TLoopbackServer Site;
  // A sandbox policy without allow-scripts forbids scripts.
  Site.Route("/sandbox.html", "<!DOCTYPE html><title>sandbox</title><p>text</p>", "text/html",
             {"Content-Security-Policy: sandbox"});
  ASSERT_TRUE(FView.Load(Site.Url("/sandbox.html")));
  try {
    TakeDocumentSnapshot(FView.View(), 10s);
    ADD_FAILURE() << "a sandboxed page ran the snapshot";
  } catch (const EOleError& E) {
    EXPECT_THAT(E.what(), HasSubstr("スクリプトを実行できない"));
  }
}

} // namespace
