/*
 * Runs the analysis tool on hostile, broken and slow input and checks its exit status, its output
 * and its messages. The fixture starts a loopback server with one good page; a test adds the
 * routes it needs, passes their addresses to RunTool and looks for the expected text in the
 * result. The isolation tests compare the good page's report after a troublesome target with its
 * report from a run of its own. The argument tests at the end use no server, just files in a
 * temporary folder and a changed environment.
 */
#include "tests/support/Display.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/ToolRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <sstream>

namespace {

using namespace QuorvelTest;
using testing::HasSubstr;
using testing::Not;

// The isolation tests take its report from a run without other targets and compare later reports
// with that, so they hold no copy of the expected text.
constexpr const char* GoodPage =
    "<!DOCTYPE html><html><head><title>good</title></head>"
    "<body><h1>ok</h1><p><a href='/x'>x</a> <b>bold</b></p></body></html>";

// Never answered within a test: the server's shutdown ends the wait.
constexpr int Forever = 600000;

// Adds Content-Length itself, so Headers must not hold one, and its entries carry no line ends. A
// "302 Found" with "Location: /loop" and no body ends in "Content-Length: 0" and a blank line.
std::string Http(const std::string& Status, const std::vector<std::string>& Headers,
                 const std::string& Body) {
  std::string Response = "HTTP/1.0 " + Status + "\r\n";
  for (const std::string& Header : Headers)
    Response += Header + "\r\n";
  return Response + "Content-Length: " + std::to_string(Body.size()) + "\r\n\r\n" + Body;
}

class AnalyzeToolBadInputTest : public testing::Test {
protected:
  void SetUp() override {
    QUORVEL_REQUIRE_DISPLAY();
    Site.Route("/good.html", GoodPage, "text/html; charset=utf-8");
  }
  // The route is in place before the address is returned, so the result can go straight into an
  // argument list.
  std::string Page(const std::string& Path, const std::string& Html) {
    Site.Route(Path, Html, "text/html; charset=utf-8");
    return Site.Url(Path);
  }
  // Targets that fail, hang or leave something behind, each named for what it does.
  std::vector<std::pair<std::string, std::string>> FirstTargets() {
    Site.RouteRaw("/reset", "");
    // The redirect leads back to its own path, so following it never reaches a page.
    Site.RouteRaw("/loop", Http("302 Found", {"Location: /loop"}, ""));
    // The same empty response as /reset, but due after 600000 ms, ten minutes; a run with a
    // timeout of 5 seconds has given up long before.
    Site.RouteRaw("/hang", "", Forever);
    Site.RouteRaw("/auth", Http("401 Unauthorized", {"WWW-Authenticate: Basic realm=\"r\""}, ""));
    // The first string of a pair is printed when a check fails, and
    // AFailedLoadIsAnErrorNotTheEnginesErrorPage picks targets by it, so a label has to be changed
    // in both places.
    return {
        {"connection reset", Site.Url("/reset")},
        {"unknown host", "http://no-such-host.invalid/"},
        {"redirect loop", Site.Url("/loop")},
        {"no answer", Site.Url("/hang")},
        {"script loop while parsing", Page("/spin.html", "<script>for (;;) {}</script>")},
        {"script loop after the load",
         Page("/spin-later.html", "<script>onload = () => setTimeout(() => { for (;;) {} })"
                                  "</script>")},
        {"script loop when left",
         Page("/spin-leaving.html", "<script>onpagehide = () => { for (;;) {} }</script>")},
        {"alert kept open", Page("/alert.html", "<body onload=\"alert('open')\">")},
        {"credentials", Site.Url("/auth")},
        {"unload trap", Page("/trap.html", "<script>onbeforeunload = e => { e.preventDefault(); "
                                           "return 'stay'; };</script>")},
        {"navigates itself later",
         Page("/later.html", "<script>setTimeout(() => location = '/hang', 300)</script>")},
    };
  }
  // GoogleTest builds a new fixture for each test, so routes and the request log never carry over
  // from one test to the next.
  TLoopbackServer Site;
};

// Whatever the first target did, the second is reported as if it had been alone.
TEST_F(AnalyzeToolBadInputTest, ATargetNeverInheritsTheOneBeforeIt) {
  const std::vector<std::pair<std::string, std::string>> Firsts = FirstTargets();
  const std::string Good = Site.Url("/good.html");
  const TRun Alone = RunTool({"--json", Good});
  ASSERT_EQ(Alone.Status, 0) << Alone.Err;
  // A few pairs at a time: each run's good page has the same few seconds as when alone.
  std::vector<std::future<TRun>> Runs;
  // Of the eleven targets, 0 to 3 start at once on threads of their own. The other seven are
  // deferred: each runs inside its get() below, one at a time, after those four have been
  // collected. If an assertion returns early, the futures of the started runs still wait for them
  // to end, and the deferred ones never run.
  for (std::size_t I = 0; I < Firsts.size(); ++I)
    Runs.push_back(std::async(I < 4 ? std::launch::async : std::launch::deferred,
                              [First = Firsts[I].second, Good] {
                                return RunTool({"--json", "--timeout", "5", First, Good});
                              }));
  for (std::size_t I = 0; I < Firsts.size(); ++I) {
    const TRun Pair = Runs[I].get();
    const std::vector<std::string> Out = Lines(Pair.Out);
    // One line per target, in the order given, so Out[1] is the good page. The exit status is not
    // checked, as the first target may well fail.
    ASSERT_EQ(Out.size(), 2u) << Firsts[I].first << "\n" << Pair.Out << Pair.Err;
    // Lines takes off the line end that Alone.Out still has, so it is put back before comparing.
    EXPECT_EQ(Normalized(Out[1], Good) + "\n", Normalized(Alone.Out, Good)) << Firsts[I].first;
    EXPECT_TRUE(OnlyOwnMessages(Pair.Err)) << Firsts[I].first << "\n" << Pair.Err;
  }
}

// The same targets one after another in one view: whether the view was cleared and kept or
// replaced after each, every good target is reported as if it had been alone.
TEST_F(AnalyzeToolBadInputTest, TargetsInOneViewInheritNothing) {
  const std::vector<std::pair<std::string, std::string>> Firsts = FirstTargets();
  const std::string Good = Site.Url("/good.html");
  const TRun Alone = RunTool({"--json", Good});
  // A single job makes all targets pass through one after another; with more, a good page could be
  // loaded beside the target before it instead of after it.
  std::vector<std::string> Args = {"--json", "--jobs", "1", "--timeout", "5"};
  for (const auto& First : Firsts)
    Args.insert(Args.end(), {First.second, Good});
  const TRun Run = RunTool(Args);
  const std::vector<std::string> Out = Lines(Run.Out);
  ASSERT_EQ(Out.size(), 2 * Firsts.size()) << Run.Out << Run.Err;
  // Good follows each first target, so eleven of them give 22 lines with the good reports at 1, 3
  // and so on up to 21.
  for (std::size_t I = 0; I < Firsts.size(); ++I)
    EXPECT_EQ(Normalized(Out[2 * I + 1], Good) + "\n", Normalized(Alone.Out, Good))
        << "after " << Firsts[I].first;
  EXPECT_TRUE(OnlyOwnMessages(Run.Err)) << Run.Err;
}

// A load that fails on the way is reported as the failure, never as the engine's error page
// analysed in its place.
TEST_F(AnalyzeToolBadInputTest, AFailedLoadIsAnErrorNotTheEnginesErrorPage) {
  const std::vector<std::pair<std::string, std::string>> Firsts = FirstTargets();
  const std::vector<std::string> Failing = {"connection reset", "unknown host", "redirect loop"};
  std::vector<std::string> Args = {"--format", "csv", "--jobs", "1"};
  for (const auto& First : Firsts)
    if (std::find(Failing.begin(), Failing.end(), First.first) != Failing.end())
      Args.push_back(First.second);
  const TRun Run = RunTool(Args);
  EXPECT_EQ(Run.Status, 2) << Run.Err;
  const std::vector<std::string> Out = Lines(Run.Out);
  ASSERT_EQ(Out.size(), Failing.size() + 1) << Run.Out;
  for (std::size_t I = 0; I < Failing.size(); ++I)
    EXPECT_THAT(Out[I + 1], HasSubstr(",error,,,,,,ページを読み込めませんでした: ")) << Failing[I];
}

TEST_F(AnalyzeToolBadInputTest, DialogsAndCredentialsAreAnsweredAtOnce) {
  // The title carries the answers out of the page: confirm gives false and prompt gives null, so
  // both were cancelled, and the default text 'typed' was not taken.
  Page("/dialogs.html", "<title>t</title><script>alert('a'); const c = confirm('c'); "
                        "const p = prompt('p', 'typed'); document.title = `answers ${c} ${p}`;"
                        "</script>");
  // Unlike the /auth route in FirstTargets this one has a body, so there is a page to report once
  // the request for credentials is turned down.
  Site.RouteRaw("/auth", Http("401 Unauthorized",
                              {"WWW-Authenticate: Basic realm=\"r\"", "Content-Type: text/html"},
                              "<title>denied</title>"));
  // Unanswered, either page would wait for the whole time given.
  const TRun Run =
      RunTool({"--json", "--timeout", "20", Site.Url("/dialogs.html"), Site.Url("/auth")});
  // A 401 answer that brings a page counts as analysed, not as a failed load.
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  const std::vector<std::string> Out = Lines(Run.Out);
  ASSERT_EQ(Out.size(), 2u) << Run.Out;
  EXPECT_THAT(Out[0], HasSubstr("\"TITLE:answers false null\""));
  EXPECT_THAT(Out[1], HasSubstr("\"TITLE:denied\""));
}

TEST_F(AnalyzeToolBadInputTest, AScriptRedirectIsAnalysedAsThePageItWentTo) {
  const std::string Jump =
      Page("/jump.html", "<html><head><script>location.replace('/good.html')</script></head>"
                         "<body>jump</body></html>");
  const TRun Run = RunTool({"--json", Jump});
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  // The report names the address the script went to, not the one given on the command line.
  EXPECT_THAT(Run.Out, HasSubstr("\"URL:" + Site.Url("/good.html") + "\""));
  EXPECT_THAT(Run.Out, HasSubstr("\"error\":null"));
}

TEST_F(AnalyzeToolBadInputTest, ContentBuiltAfterTheLoadIsThereAndWaitWaitsLonger) {
  // The heading is added by a timer without delay, set when parsing ends, so it is not in the
  // markup the server sent.
  const std::string Soon =
      Page("/soon.html", "<body><script>document.addEventListener('DOMContentLoaded', () => "
                         "setTimeout(() => document.body.insertAdjacentHTML('beforeend', "
                         "'<h2>soon</h2>')))</script></body>");
  // This heading comes 1500 ms after the load event. A plain run has to be done before that, while
  // --wait 3000 leaves about another 1500 ms to spare.
  const std::string Late =
      Page("/late.html", "<body><script>onload = () => setTimeout(() => "
                         "document.body.insertAdjacentHTML('beforeend', '<h3>late</h3>'), 1500)"
                         "</script></body>");
  EXPECT_THAT(RunTool({Soon}).Out, HasSubstr("<H2>"));
  EXPECT_THAT(RunTool({Late}).Out, Not(HasSubstr("<H3>")));
  EXPECT_THAT(RunTool({"--wait", "3000", Late}).Out, HasSubstr("<H3>"));
}

TEST_F(AnalyzeToolBadInputTest, AHangingImageIsAnalysedWithAWarning) {
  // The image never arrives, so the page's load event cannot come within the 2 seconds given. What
  // is there by then is reported all the same, with exit status 0, a null error and a warning in
  // both the JSON and the error output.
  Site.RouteRaw("/never.png", "", Forever);
  const std::string Url =
      Page("/image.html", "<title>image</title><body><img src='/never.png' alt='a'></body>");
  const TRun Run = RunTool({"--json", "--timeout", "2", Url});
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  EXPECT_THAT(Run.Out, HasSubstr("\"TITLE:image\""));
  EXPECT_THAT(Run.Out, HasSubstr(",\"error\":null,"));
  EXPECT_THAT(Run.Out, HasSubstr(",\"warning\":\""));
  EXPECT_THAT(Run.Err, HasSubstr("警告"));
  EXPECT_TRUE(OnlyOwnMessages(Run.Err)) << Run.Err;
}

TEST_F(AnalyzeToolBadInputTest, APdfFailsWithItsOwnMessage) {
  const std::string Pdf = "%PDF-1.1\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                          "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                          "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 100 100]>>endobj\n"
                          "trailer<</Root 1 0 R>>\n%%EOF\n";
  Site.Route("/doc.pdf", Pdf, "application/pdf");
  const TRun Run = RunTool({"--json", Site.Url("/doc.pdf")});
  // Status 1, where the failed loads above give 2.
  EXPECT_EQ(Run.Status, 1) << Run.Err;
  EXPECT_THAT(Run.Out, HasSubstr("\"error\":\"PDF 文書は分析できません"));
}

TEST_F(AnalyzeToolBadInputTest, AWriteErrorEndsTheRunAtOnce) {
  std::vector<std::string> Targets(20, Site.Url("/good.html"));
  // On Linux each write to /dev/full fails for lack of space, so the tool meets the error without
  // a disk being filled.
  const TRun Full = RunToolInShell("\"$0\" \"$@\" > /dev/full", Targets);
  EXPECT_EQ(Full.Status, 3);
  EXPECT_THAT(Full.Err, HasSubstr("出力を書き込めません"));
  // Counted after the first run, so that the limit below covers the second run alone.
  const std::size_t Before = Site.Requests().size();
  // With one job, pages are not loaded side by side, which keeps the number of requests made
  // before the error small.
  Targets.insert(Targets.begin(), {"--jobs", "1"});
  // `true` exits without reading, so the tool writes into a closed pipe. PIPESTATUS[0] passes on
  // the tool's status; the pipeline's own would be that of `true`.
  const TRun Closed = RunToolInShell("\"$0\" \"$@\" | true; exit ${PIPESTATUS[0]}", Targets);
  EXPECT_EQ(Closed.Status, 3);
  EXPECT_THAT(Closed.Err, HasSubstr("出力を書き込めません"));
  // At most two requests for 20 targets show that the run stopped and did not load the rest in
  // vain.
  EXPECT_LE(Site.Requests().size() - Before, 2u);
}

// Reading the built-in pages is for the program and those pages only.
TEST_F(AnalyzeToolBadInputTest, APageCannotReadTheBuiltInScheme) {
  const std::string Peek = Page("/peek.html", ReadFile(FixtureFile("tools/peek-builtin.html")));
  // The page puts the outcome of its three attempts into its title; --wait gives them another
  // second to finish.
  const TRun Run = RunTool({"--json", "--wait", "1000", Peek});
  EXPECT_THAT(Run.Out, HasSubstr("\"TITLE:fetch blocked,script blocked,xhr blocked\""));
  // Without a target the tool reports its welcome page, which shows that the program itself can
  // still read what the page above could not.
  const TRun Home = RunTool({"--json"});
  EXPECT_EQ(Home.Status, 0) << Home.Err;
  EXPECT_THAT(Home.Out, HasSubstr("\"TITLE:Quorvel へようこそ\""));
}

struct TArgCase {
  std::string Name;
  std::vector<std::string> Args;
  int Status;
  // Both are looked for as parts of the output, so an empty string matches anything: it leaves
  // that stream unchecked and does not demand that it be empty.
  std::string Out, Err;
};

TEST(AnalyzeToolArgumentsTest, ArgumentsAreCheckedBeforeAnyPageLoads) {
  TTempFolder Folder;
  const std::string Colon = (Folder.Path() / "page:v2.html").string();
  // The bytes FF and FE never occur in UTF-8, yet they are allowed in a Linux file name, so the
  // tool has to open the file by its bytes.
  const std::string NotUtf8 = (Folder.Path() / "p\xff\xfe.html").string();
  // Each stream is a temporary that closes at the end of the statement, so the text is in the file
  // before the tool runs.
  for (const std::string& File : {Colon, NotUtf8})
    std::ofstream(File) << "<title>saved</title><p>kept</p>";
  // Wrong options and targets are explained in the error output, while a missing file is a result
  // of its own and appears in the JSON.
  const std::vector<TArgCase> Cases = {
      {"help", {"--help"}, 0, "使い方: quorvel-analyze", ""},
      {"version", {"--version"}, 0, "quorvel-analyze 0.1.0\n", ""},
      {"empty target", {""}, 2, "", "空の対象"},
      {"javascript target", {"javascript:alert(1)"}, 2, "", "javascript:"},
      {"size too large", {"--size", "16384x16384"}, 2, "", "--size"},
      {"negative wait", {"--wait", "-1"}, 2, "", "--wait"},
      {"missing file", {"--json", "saved.html"}, 2, "ファイルがありません: saved.html", ""},
      {"missing file in a folder", {"--json", "dir/page.htm"}, 2, "ファイルがありません", ""},
      {"file name with a colon", {"--json", Colon}, 0, "TITLE:saved", ""},
      {"file name not UTF-8", {"--json", NotUtf8}, 0, "TITLE:saved", ""},
  };
  for (const TArgCase& Case : Cases) {
    const TRun Run = RunTool(Case.Args);
    EXPECT_EQ(Run.Status, Case.Status) << Case.Name << "\n" << Run.Err;
    EXPECT_THAT(Run.Out, HasSubstr(Case.Out)) << Case.Name;
    EXPECT_THAT(Run.Err, HasSubstr(Case.Err)) << Case.Name;
    EXPECT_TRUE(OnlyOwnMessages(Run.Err)) << Case.Name << "\n" << Run.Err;
  }
}

TEST(AnalyzeToolArgumentsTest, NoDisplayToBeHadExitsWithTwo) {
  TTempFolder Folder;
  const std::string FailingXvfb = (Folder.Path() / "Xvfb").string();
  std::ofstream(FailingXvfb) << "#!/bin/sh\nexit 1\n";
  // Without the right to execute it the script could not be started, and the second case would no
  // longer test an Xvfb that starts and then fails.
  std::filesystem::permissions(FailingXvfb, std::filesystem::perms::owner_all);
  // PATH is a single folder in both cases, so an Xvfb installed on the machine is not found
  // through it. The script itself needs no PATH, as it names /bin/sh in full.
  const std::vector<std::pair<std::string, std::vector<std::string>>> Cases = {
      {"no Xvfb", {"PATH=/nonexistent"}},
      {"Xvfb fails", {"PATH=" + Folder.Path().string()}},
  };
  for (const auto& [Name, Env] : Cases) {
    const TRun Run = RunTool({"--json", "quorvel://home/"}, &Env);
    EXPECT_EQ(Run.Status, 2) << Name;
    EXPECT_THAT(Run.Err, HasSubstr("画面 (X ディスプレイ) を開けません")) << Name;
    // Even with --json nothing is printed for the target: the failure is told in the error output
    // alone.
    EXPECT_EQ(Run.Out, "") << Name;
  }
}

} // namespace
