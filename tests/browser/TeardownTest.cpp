/*
 * Runs the shared teardown paths with a fake engine, whose sink, site, reference count and window
 * show whether the control has let go of everything, leaving the test as the engine's only owner.
 */
#include "tests/browser/Teardown.h"
#include "tests/support/FakeEngine.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

using Teardown = TTeardownTest;

TEST_P(Teardown, IsFreeOfGtkCriticalsAndDetachesTheEngine) {
  auto Engine = std::make_shared<TFakeEngine>();
  RunQuietly(FactoryOf(Engine), *Engine);
  EXPECT_EQ(Engine->Sink, nullptr);
  EXPECT_EQ(Engine->Site, nullptr);
  EXPECT_EQ(Engine->RefCount, 0u);
  EXPECT_EQ(Engine.use_count(), 1) << "the control no longer holds the engine";
  EXPECT_EQ(Engine->Window().get_parent(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryPath, Teardown, EveryTeardownPath(), TeardownPathName);

} // namespace
