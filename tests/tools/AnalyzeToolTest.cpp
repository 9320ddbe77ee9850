/*
 * Checks the analyzer on single pages and on bad command lines through its exit status, standard
 * output and standard error. The parameterized test compares the JSON for a stored page with an
 * expected file, after Normalized has removed what depends on the machine. The other tests cover a
 * page whose analysis fails halfway, text output, targets that do not load and options that do not
 * parse. Tests that load a page ask for a display first; the usage test does without one.
 */
#include "tests/support/Display.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ReadFile.h"
#include "tests/tools/ToolRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace QuorvelTest;
using testing::HasSubstr;

// The parameter is the name of a page in the fixtures and the exit status expected for it.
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

// The page's name becomes the end of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Pages, AnalyzeToolTest,
                         testing::Values(std::pair<std::string, int>{"report", 0},
                                         std::pair<std::string, int>{"empty", 0},
                                         std::pair<std::string, int>{"frame", 1}),
                         [](const auto& Info) { return Info.param.first; });

TEST(AnalyzeToolCommandTest, AFailingHeaderReadKeepsTheOutlineAndTheLinesSoFar) {
  QUORVEL_REQUIRE_DISPLAY();
  TLoopbackServer Site(FixturesDir() / "tools");
  // A sandbox without allow-same-origin gives the page an opaque origin while its scripts still
  // run, so reading something tied to the origin, such as cookies, throws. The result is status 1,
  // a failed analysis, and not 2, as the page itself did load.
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
  // The empty page has no outline lines, so the blank line that separates outline and report comes
  // first, followed at once by the report.
  EXPECT_THAT(Run.Out, testing::StartsWith("\nURL:" + FixtureUrl("tools/empty.html") + "\n"));
  EXPECT_THAT(Run.Err, HasSubstr("frame.html: SecurityError"));
}

TEST(AnalyzeToolCommandTest, LoadErrorsExitWithTwo) {
  QUORVEL_REQUIRE_DISPLAY();
  // One target is a path to a file that does not exist, the other an address on a local port where
  // normally nothing listens. Both must still give a JSON line, with null for the parts that need
  // a page.
  for (const std::string& Target :
       {FixtureFile("tools/no-such-page.html").string(), std::string("http://127.0.0.1:1/")}) {
    const TRun Run = RunTool({"--json", Target});
    EXPECT_EQ(Run.Status, 2) << Target;
    EXPECT_THAT(Run.Out, HasSubstr("\"outline\":null,\"report\":null,\"error\":\"")) << Target;
  }
}

TEST(AnalyzeToolCommandTest, UsageErrorsExitWithTwo) {
  // "0x10" is split at the x into width 0 and height 10 and fails on the width, not as a
  // hexadecimal number. "-1" is taken as the value of --timeout despite its dash and is then
  // refused as not positive.
  const std::vector<std::vector<std::string>> Cases = {
      {"--bogus"},         {"--timeout"},     {"--timeout", "0"}, {"--timeout", "x"},
      {"--timeout", "-1"}, {"--size", "100"}, {"--size", "0x10"}, {"--size", "10x"},
      {"--size", "axb"},   {"--size"},
  };
  for (const auto& Args : Cases) {
    const TRun Run = RunTool(Args);
    EXPECT_EQ(Run.Status, 2) << Args[0];
    EXPECT_THAT(Run.Err, HasSubstr("使い方: quorvel-analyze")) << Args[0];
    // The usage text goes to standard error, so a program that reads the results never finds it
    // among them.
    EXPECT_EQ(Run.Out, "");
  }
}

} // namespace
