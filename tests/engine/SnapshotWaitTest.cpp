/*
 * Checks what happens when other code runs while reading the document property waits. That wait
 * runs the main loop, so a timer set beforehand fires inside it and takes a second snapshot,
 * closes the tab, ends the web process or hides the window. The order is fixed: HoldThePage,
 * DuringTheWait, then Snapshot at once. Handlers capture the test's locals by reference, so they
 * must have run before the test returns.
 */
#include "browser/DocumentModel.h"
#include "platform/OleError.h"
#include "tests/engine/EngineHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace Quorvel;
using namespace QuorvelTest;

// The engine's snapshot while other handlers run inside its wait, on a page whose own script
// keeps the snapshot waiting for a second.
class SnapshotWaitTest : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    Load("/slow.html");
  }

  // Starts the page's script without waiting for it; the snapshot's script comes after it.
  void HoldThePage() {
    webkit_web_view_evaluate_javascript(Engine->View(), "hold(1000)", -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  }

  // Runs Handler from the main loop a moment after the snapshot has begun to wait.
  static void DuringTheWait(std::function<void()> Handler) {
    // 200 ms lies inside the 1000 asked of hold, provided the snapshot is started right after this
    // call.
    g_timeout_add(
        200,
        [](gpointer Data) -> gboolean {
          // Owns the heap copy of the handler and frees it after its single run.
          std::unique_ptr<std::function<void()>> Held(static_cast<std::function<void()>*>(Data));
          (*Held)();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(Handler)));
  }

  DispatchPtr Snapshot() { return Engine->GetProperty(u"document").AsDispatch(); }
};

TEST_F(SnapshotWaitTest, ASecondSnapshotDuringTheWaitComesBackFirstWithThePage) {
  HoldThePage();
  bool OuterBack = false;
  std::optional<bool> InnerBeforeOuter;
  DispatchPtr Inner;
  DuringTheWait([&] {
    // An exception must not leave through the C frames of the main loop, so it becomes a test
    // failure here.
    try {
      Inner = Snapshot();
    } catch (const EOleError& E) {
      ADD_FAILURE() << E.what();
    }
    // Stays empty if the handler never ran, so the comparison with true fails in that case too.
    InnerBeforeOuter = !OuterBack;
  });
  const DispatchPtr Outer = Snapshot();
  OuterBack = true;
  ASSERT_NE(Outer, nullptr);
  ASSERT_NE(Inner, nullptr);
  EXPECT_EQ(InnerBeforeOuter, true);
  EXPECT_EQ(ReadText(Outer, u"title"), u"slow");
  EXPECT_EQ(ReadText(Inner, u"title"), u"slow");
}

TEST_F(SnapshotWaitTest, ClosingTheTabDuringTheWaitEndsItWithAnError) {
  HoldThePage();
  DuringTheWait([&] { gtk_widget_destroy(Engine->Window().gobj()); });
  try {
    Snapshot();
    ADD_FAILURE() << "the snapshot of a closed tab came back";
  } catch (const EOleError& E) {
    EXPECT_EQ(E.ErrorCode(), E_ABORT);
  }
  // The engine object outlives its widget, as the fixture still holds it, and has to answer calls
  // without a view.
  EXPECT_EQ(Engine->View(), nullptr);
  EXPECT_TRUE(Engine->GetProperty(u"document").IsEmpty());
  EXPECT_EQ(Engine->GoHome(), E_UNEXPECTED);
}

TEST_F(SnapshotWaitTest, AWebProcessEndedDuringTheWaitGivesAClearMessageAndTheNoticeNamesThePage) {
  HoldThePage();
  DuringTheWait([&] { webkit_web_view_terminate_web_process(Engine->View()); });
  try {
    Snapshot();
    ADD_FAILURE() << "the snapshot of an ended page came back";
  } catch (const EOleError& E) {
    EXPECT_STREQ(E.what(),
                 "ページを表示していたプロセスが終了したため、文書を読み取れませんでした");
  }
  // The notice is a page that appears after the error, so its title is awaited before its text is
  // read.
  ASSERT_TRUE(WaitFor([&] { return Title() == "ページを表示できません"; }, 10)) << Title();
  EXPECT_NE(Eval("document.body.innerText").find(Server->Url("/slow.html")), std::string::npos)
      << Eval("document.body.innerText");
}

TEST_F(SnapshotWaitTest, ClosingTheWindowDuringTheWaitLetsItFinish) {
  HoldThePage();
  bool Hidden = false;
  DuringTheWait([&] {
    // Hiding leaves the widgets alive, unlike the destroy in the tab test, so the snapshot can
    // complete.
    Window->hide();
    Hidden = true;
  });
  const DispatchPtr Document = Snapshot();
  EXPECT_TRUE(Hidden);
  ASSERT_NE(Document, nullptr);
  EXPECT_EQ(ReadText(Document, u"title"), u"slow");
}

} // namespace
