/*
 * Loads a page that tries the built-in scheme by fetch, script and xhr and reports in its title,
 * then sends the same engine to its home page.
 */
#include "tests/engine/EngineHarness.h"
#include "tests/support/ReadFile.h"

#include <gtest/gtest.h>

namespace {

using namespace QuorvelTest;
using namespace Quorvel;

// A web page reaches none of the built-in pages; the program itself still does.
TEST_F(EngineTest, AWebPageCannotReadTheBuiltInScheme) {
  Server->Route("/peek.html", ReadFile(FixtureFile("tools/peek-builtin.html")),
                "text/html; charset=utf-8");
  Load("/peek.html");
  EXPECT_TRUE(WaitFor([&] { return Title().find(',') != std::string::npos; }));
  EXPECT_EQ(Title(), "fetch blocked,script blocked,xhr blocked");
  // Counted before GoHome, so that completions already logged cannot end the wait.
  const std::size_t Before = Log.Count(DISPID_DOCUMENTCOMPLETE);
  ASSERT_EQ(Engine->GoHome(), S_OK);
  ASSERT_TRUE(WaitFor([&] { return Log.Count(DISPID_DOCUMENTCOMPLETE) > Before; }));
  WaitIdle();
  EXPECT_EQ(Title(), "Quorvel へようこそ");
}

} // namespace
