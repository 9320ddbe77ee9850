#include "tests/support/Display.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ReadFile.h"

#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string_view>

namespace {

using namespace QuorvelTest;
using testing::HasSubstr;

struct TRun {
  std::string Out, Err;
  int Status = -1;
};

TRun RunTool(std::vector<std::string> Args) {
  Args.insert(Args.begin(), QUORVEL_ANALYZE);
  std::vector<char*> Argv;
  for (std::string& Arg : Args)
    Argv.push_back(Arg.data());
  Argv.push_back(nullptr);
  gchar *Out = nullptr, *Err = nullptr;
  gint Wait = 0;
  GError* Error = nullptr;
  TRun Run;
  if (g_spawn_sync(nullptr, Argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &Out, &Err,
                   &Wait, &Error)) {
    Run.Out = Out ? Out : "";
    Run.Err = Err ? Err : "";
    Run.Status = WIFEXITED(Wait) ? WEXITSTATUS(Wait) : -1;
  } else {
    ADD_FAILURE() << Error->message;
    g_clear_error(&Error);
  }
  g_free(Out);
  g_free(Err);
  return Run;
}

bool IsModificationTime(std::string_view Text) {
  constexpr std::string_view Shape = "00/00/0000 00:00:00";
  for (std::size_t I = 0; I < Shape.size(); ++I)
    if (I >= Text.size() ||
        (Shape[I] == '0' ? !(Text[I] >= '0' && Text[I] <= '9') : Text[I] != Shape[I]))
      return false;
  return true;
}

// The output with the parts that differ between machines and runs made constant: the
// folder the pages came from and the modification time WebKit reports (the current time).
std::string Normalized(std::string Out, const std::string& Base) {
  for (std::size_t At; (At = Out.find(Base)) != std::string::npos;)
    Out.replace(At, Base.size(), "@BASE@");
  const std::string Label = "LastModified:";
  for (std::size_t At = Out.find(Label); At != std::string::npos; At = Out.find(Label, At + 1))
    if (IsModificationTime(std::string_view(Out).substr(At + Label.size())))
      Out.replace(At + Label.size(), 19, "@NOW@");
  return Out;
}

class AnalyzeToolTest : public testing::TestWithParam<std::pair<std::string, int>> {
protected:
  void SetUp() override { QUORVEL_REQUIRE_DISPLAY(); }
};

TEST_P(AnalyzeToolTest, JsonMatchesTheExpectedFile) {
  const auto [Page, Status] = GetParam();
  const TRun Run = RunTool({"--json", FixtureFile("tools/" + Page + ".html").string()});
  EXPECT_EQ(Run.Status, Status) << Run.Err;
  EXPECT_EQ(Normalized(Run.Out, FixtureUrl("tools/")),
            ReadFile(FixtureFile("tools/" + Page + ".expected.json")));
}

INSTANTIATE_TEST_SUITE_P(Pages, AnalyzeToolTest,
                         testing::Values(std::pair<std::string, int>{"report", 0},
                                         std::pair<std::string, int>{"empty", 0},
                                         std::pair<std::string, int>{"frame", 1}),
                         [](const auto& Info) { return Info.param.first; });

TEST(AnalyzeToolCommandTest, AFailingHeaderReadKeepsTheOutlineAndTheLinesSoFar) {
  QUORVEL_REQUIRE_DISPLAY();
  TLoopbackServer Site(FixturesDir() / "tools");
  Site.Route("/sandboxed.html", ReadFile(FixtureFile("tools/empty.html")),
             "text/html; charset=utf-8", {"Content-Security-Policy: sandbox allow-scripts"});
  const TRun Run = RunTool({"--json", Site.Url("/sandboxed.html")});
  EXPECT_EQ(Run.Status, 1);
  EXPECT_EQ(Normalized(Run.Out, Site.Url("/")),
            ReadFile(FixtureFile("tools/sandboxed.expected.json")));
}

TEST(AnalyzeToolCommandTest, TextOutputAndSeveralTargets) {
  QUORVEL_REQUIRE_DISPLAY();
  const TRun Run =
      RunTool({"--size", "800x600", "--timeout", "20", FixtureFile("tools/empty.html").string(),
               FixtureFile("tools/frame.html").string()});
  EXPECT_EQ(Run.Status, 1);
  EXPECT_THAT(Run.Out, testing::StartsWith("\nURL:" + FixtureUrl("tools/empty.html") + "\n"));
  EXPECT_THAT(Run.Err, HasSubstr("frame.html: SecurityError"));
}

TEST(AnalyzeToolCommandTest, LoadErrorsExitWithTwo) {
  QUORVEL_REQUIRE_DISPLAY();
  for (const std::string& Target :
       {FixtureFile("tools/no-such-page.html").string(), std::string("http://127.0.0.1:1/")}) {
    const TRun Run = RunTool({"--json", Target});
    EXPECT_EQ(Run.Status, 2) << Target;
    EXPECT_THAT(Run.Out, HasSubstr("\"outline\":null,\"report\":null,\"error\":\"")) << Target;
  }
}

TEST(AnalyzeToolCommandTest, UsageErrorsExitWithTwo) {
  const std::vector<std::vector<std::string>> Cases = {
      {"--bogus"},         {"--timeout"},     {"--timeout", "0"}, {"--timeout", "x"},
      {"--timeout", "-1"}, {"--size", "100"}, {"--size", "0x10"}, {"--size", "10x"},
      {"--size", "axb"},   {"--size"},
  };
  for (const auto& Args : Cases) {
    const TRun Run = RunTool(Args);
    EXPECT_EQ(Run.Status, 2) << Args[0];
    EXPECT_THAT(Run.Err, HasSubstr("使い方: quorvel-analyze")) << Args[0];
    EXPECT_EQ(Run.Out, "");
  }
}

} // namespace
