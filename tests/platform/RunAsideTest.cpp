#include "platform/RunAside.h"
#include "platform/OleError.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace Quorvel {
namespace {

// The loop's handlers run while the work goes on: the work ends only once a handler of the
// loop has run, so a wait that blocked the loop would never end.
TEST(RunAsideTest, TheLoopGoesOnWhileTheWorksRun) {
  std::atomic<bool> HandlerRan = false;
  g_timeout_add(
      5,
      [](gpointer Data) {
        static_cast<std::atomic<bool>*>(Data)->store(true);
        return G_SOURCE_REMOVE;
      },
      &HandlerRan);
  int Ended = 0;
  const auto Failures = RunAside({
      [&] {
        while (!HandlerRan.load())
          g_usleep(1000);
      },
      [&] { ++Ended; },
  });
  EXPECT_TRUE(HandlerRan.load());
  EXPECT_EQ(Ended, 1);
  EXPECT_FALSE(Failures[0]);
  EXPECT_FALSE(Failures[1]);
}

TEST(RunAsideTest, AnswersEachFailureAndRaisesTheOneOfASingleWork) {
  const auto Failures = RunAside({
      [] {},
      [] { throw EOleError(E_FAIL, "読めません"); },
  });
  EXPECT_FALSE(Failures[0]);
  ASSERT_TRUE(Failures[1]);
  EXPECT_THROW(std::rethrow_exception(Failures[1]), EOleError);
  EXPECT_THROW(RunAside([] { throw std::runtime_error("x"); }), std::runtime_error);
}

} // namespace
} // namespace Quorvel
