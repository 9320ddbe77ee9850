#include "tests/browser/Teardown.h"
#include "tests/support/Display.h"
#include "tests/support/FakeEngine.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

class Teardown : public testing::TestWithParam<std::tuple<TTeardownCase, bool>> {
protected:
  void SetUp() override { QUORVEL_REQUIRE_DISPLAY(); }
};

TEST_P(Teardown, IsFreeOfGtkCriticalsAndDetachesTheEngine) {
  const auto& [Case, EngineWindowFirst] = GetParam();
  auto Engine = std::make_shared<TFakeEngine>();
  {
    TLogWatch Watch;
    Case.Run(FactoryOf(Engine), EngineWindowFirst, *Engine);
    EXPECT_TRUE(Watch.Messages.empty()) << testing::PrintToString(Watch.Messages);
  }
  EXPECT_EQ(Engine->Sink, nullptr);
  EXPECT_EQ(Engine->Site, nullptr);
  EXPECT_EQ(Engine->RefCount, 0u);
  EXPECT_EQ(Engine.use_count(), 1) << "the control no longer holds the engine";
  EXPECT_EQ(Engine->Window().get_parent(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryPath, Teardown,
                         testing::Combine(testing::ValuesIn(TeardownCases), testing::Bool()),
                         [](const testing::TestParamInfo<Teardown::ParamType>& Info) {
                           return std::string(std::get<0>(Info.param).Name) +
                                  (std::get<1>(Info.param) ? "_EngineWindowDestroyedFirst" : "");
                         });

} // namespace
