/*
 * Runs the teardown paths with a real WebKitEngine and checks that it outlives the control, with
 * its page closed and its window unparented.
 */
#include "engine/WebKitEngine.h"
#include "tests/browser/Teardown.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

using EngineTeardown = TTeardownTest;

TEST_P(EngineTeardown, IsFreeOfGtkCriticalsAndKeepsTheEngineWindowItsOwn) {
  std::shared_ptr<WebKitEngine> Engine = WebKitEngine::Create();
  RunQuietly([Engine] { return Engine; }, *Engine);
  EXPECT_EQ(Engine.use_count(), 1) << "the control no longer holds the engine";
  EXPECT_EQ(Engine->Window().get_parent(), nullptr);
  EXPECT_EQ(Engine->View(), nullptr) << "the control closed the engine's page as it let go";
  // The watch inside RunQuietly has ended, so the engine's own destruction needs a new one.
  TLogWatch Watch;
  Engine.reset();
  EXPECT_TRUE(Watch.Messages.empty()) << testing::PrintToString(Watch.Messages);
}

INSTANTIATE_TEST_SUITE_P(EveryPath, EngineTeardown, EveryTeardownPath(), TeardownPathName);

} // namespace
