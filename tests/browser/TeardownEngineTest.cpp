#include "engine/WebKitEngine.h"
#include "tests/browser/Teardown.h"
#include "tests/support/Display.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

class EngineTeardown : public testing::TestWithParam<std::tuple<TTeardownCase, bool>> {
protected:
  void SetUp() override { QUORVEL_REQUIRE_DISPLAY(); }
};

TEST_P(EngineTeardown, IsFreeOfGtkCriticalsAndKeepsTheEngineWindowItsOwn) {
  const auto& [Case, EngineWindowFirst] = GetParam();
  std::shared_ptr<WebKitEngine> Engine = WebKitEngine::Create();
  {
    TLogWatch Watch;
    Case.Run([Engine] { return Engine; }, EngineWindowFirst, *Engine);
    EXPECT_TRUE(Watch.Messages.empty()) << testing::PrintToString(Watch.Messages);
  }
  EXPECT_EQ(Engine.use_count(), 1) << "the control no longer holds the engine";
  EXPECT_EQ(Engine->Window().get_parent(), nullptr);
  EXPECT_EQ(Engine->View() != nullptr, !EngineWindowFirst)
      << "the view lives as long as the engine's window";
  TLogWatch Watch;
  Engine.reset();
  EXPECT_TRUE(Watch.Messages.empty()) << testing::PrintToString(Watch.Messages);
}

INSTANTIATE_TEST_SUITE_P(EveryPath, EngineTeardown,
                         testing::Combine(testing::ValuesIn(TeardownCases), testing::Bool()),
                         [](const testing::TestParamInfo<EngineTeardown::ParamType>& Info) {
                           return std::string(std::get<0>(Info.param).Name) +
                                  (std::get<1>(Info.param) ? "_EngineWindowDestroyedFirst" : "");
                         });

} // namespace
