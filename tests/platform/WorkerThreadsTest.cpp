#include "platform/WorkerThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Quorvel {
namespace {

TEST(WorkerThreadsTest, ALaterResultGivesTheWorksValueOrWhatItRaised) {
  EXPECT_EQ(StartLater([] { return 42; }).Get(), 42);
  TLater<int> Failing = StartLater([]() -> int { throw std::runtime_error("x"); });
  EXPECT_THROW(Failing.Get(), std::runtime_error);
  EXPECT_FALSE(Failing.Valid());
}

// A result let go untaken still waits for its work, which may touch what goes with it.
TEST(WorkerThreadsTest, ALaterResultWaitsForItsWorkAsItGoes) {
  std::atomic<bool> Ended = false;
  {
    const TLater<void> Later = StartLater([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      Ended = true;
    });
  }
  EXPECT_TRUE(Ended);
}

// Each work has a thread at once: works that wait on the works they start, more of them than
// the machine has cores, all end.
TEST(WorkerThreadsTest, WorksThatWaitOnTheirOwnWorksAllEnd) {
  std::atomic<int> Inner = 0;
  std::vector<TLater<void>> Outer;
  Outer.reserve(16);
  for (int I = 0; I < 16; ++I)
    Outer.push_back(StartLater([&] {
      std::vector<TLater<void>> Mine;
      Mine.reserve(8);
      for (int J = 0; J < 8; ++J)
        Mine.push_back(StartLater([&] { ++Inner; }));
      for (TLater<void>& Later : Mine)
        Later.Get();
    }));
  for (TLater<void>& Later : Outer)
    Later.Get();
  EXPECT_EQ(Inner, 16 * 8);
}

TEST(WorkerThreadsTest, AThreadServesTheWorksThatComeAfterItsOwn) {
  std::set<std::thread::id> Threads;
  for (int I = 0; I < 20; ++I) {
    Threads.insert(StartLater([] { return std::this_thread::get_id(); }).Get());
    // The worker offers itself again just after the result is given.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_LT(Threads.size(), 5u);
}

} // namespace
} // namespace Quorvel
