/*
 * Runs the analyzer as a child process on several targets at once and checks its exit status and
 * the rows it prints. The fixture's local server answers the pages, so a test adds its own routes
 * first, then runs the tool, then compares the output lines with the order of the targets. CSV
 * output opens with a heading row, which puts the first target at Out[1]; JSON output has no
 * heading and starts at Out[0]. The diff test at the end works on stored result files and needs
 * neither the server nor a display.
 */
#include "tests/support/Display.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ProcessTree.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/ToolRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

namespace {

using namespace QuorvelTest;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

// The HTML parser adds html, head and body, so with title, h1 and a each page counts 6 elements, 1
// link and 1 heading. The favorites test expects exactly these numbers, so a change to the markup
// changes its rows too.
std::string Page(const std::string& Title) {
  return "<!DOCTYPE html><title>" + Title + "</title><h1>" + Title + "</h1><a href='/x'>x</a>";
}

// Ends the web processes of the tools this test started, as the system does to one that runs
// out of memory.
void EndWebProcesses() {
  // The kernel cuts the name in comm to 15 characters and ends it with a newline, hence the
  // shortened spelling; the full process name would match nothing. Starting from this process's
  // own tree leaves the web processes of other programs alone.
  for (const pid_t Pid : ProcessTree(getpid()))
    if (ReadFile("/proc/" + std::to_string(Pid) + "/comm") == "WebKitWebProces\n")
      kill(Pid, SIGKILL);
}

class AnalyzeToolManyTest : public testing::Test {
protected:
  void SetUp() override {
    QUORVEL_REQUIRE_DISPLAY();
    for (const char* Name : {"a", "b", "c"})
      Site.Route(std::string("/") + Name + ".html", Page(Name), "text/html; charset=utf-8");
    Site.Route("/slow.html", Page("slow"), "text/html; charset=utf-8", {}, 2000);
    Site.Route("/hang.html", "", "text/html", {}, 600000);
  }
  TLoopbackServer Site;
};

// Four jobs for four targets let all the pages load together, with the slow one first, so output
// in order of completion would put it last. The row's start holds the address, an empty favorite
// field, the status and the title.
TEST_F(AnalyzeToolManyTest, ResultsComeInTheTargetsOrderWhateverFinishesFirst) {
  const TRun Run = RunTool({"--format", "csv", "--jobs", "4", Site.Url("/slow.html"),
                            Site.Url("/a.html"), Site.Url("/b.html"), Site.Url("/c.html")});
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  const std::vector<std::string> Out = Lines(Run.Out);
  ASSERT_EQ(Out.size(), 5u) << Run.Out;
  EXPECT_THAT(Out[1], StartsWith(Site.Url("/slow.html") + ",,ok,slow,"));
  EXPECT_THAT(Out[2], StartsWith(Site.Url("/a.html") + ",,ok,a,"));
  EXPECT_THAT(Out[4], StartsWith(Site.Url("/c.html") + ",,ok,c,"));
  // The fast pages were asked for while the slow one was still being answered.
  EXPECT_EQ(Site.Requests().size(), 4u);
}

TEST_F(AnalyzeToolManyTest, AHangingTargetHoldsUpNoneBesideIt) {
  // The same page analysed by itself gives the expected line, so the test needs no stored copy of
  // the JSON.
  const TRun Alone = RunTool({"--json", Site.Url("/a.html")});
  // The hanging page runs into the 3 second limit and makes the exit status 2, although the other
  // three succeed. The repeated a.html must get a line of its own, not be merged with the first.
  const TRun Run = RunTool({"--json", "--jobs", "3", "--timeout", "3", Site.Url("/hang.html"),
                            Site.Url("/a.html"), Site.Url("/b.html"), Site.Url("/a.html")});
  EXPECT_EQ(Run.Status, 2) << Run.Err;
  const std::vector<std::string> Out = Lines(Run.Out);
  ASSERT_EQ(Out.size(), 4u) << Run.Out;
  EXPECT_THAT(Out[0], HasSubstr("\"outline\":null"));
  const std::string Good = Site.Url("/");
  // Lines drops the newline that Alone.Out still has, so it is added back before the comparison.
  EXPECT_EQ(Normalized(Out[1], Good) + "\n", Normalized(Alone.Out, Good));
  EXPECT_EQ(Normalized(Out[3], Good) + "\n", Normalized(Alone.Out, Good));
  EXPECT_THAT(Out[2], HasSubstr("\"TITLE:b\""));
}

// One view for all: the page before leaves a timer that would take the view elsewhere while the
// slow target loads, and a value in its session storage, which a page of its site would show.
TEST_F(AnalyzeToolManyTest, AViewKeptForTheNextTargetKeepsNothingOfThePageBefore) {
  // The timer fires 1500 ms after this page's load event, which falls inside the load of the slow
  // page that follows. If it survived the change of target, the view would go to the hanging page
  // and the slow row would not be ok.
  Site.Route("/leave.html",
             "<title>leave</title><script>sessionStorage.setItem('left', 'yes');"
             "onload = () => setTimeout(() => location = '/hang.html', 1500)</script>",
             "text/html; charset=utf-8");
  // getItem gives null for a key that is not there, so a clean session storage makes the title
  // "left: null". The page has to come from the same server as the one that stored the value,
  // because session storage is kept per origin.
  Site.Route("/reads.html",
             "<script>document.title = 'left: ' + sessionStorage.getItem('left')"
             "</script>",
             "text/html; charset=utf-8");
  // One job makes the three targets go through one after the other. The order matters: the page
  // that leaves something behind, the one its timer would disturb, then the one that reads the
  // storage.
  const TRun Run =
      RunTool({"--format", "csv", "--jobs", "1", "--timeout", "5", Site.Url("/leave.html"),
               Site.Url("/slow.html"), Site.Url("/reads.html")});
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  const std::vector<std::string> Out = Lines(Run.Out);
  ASSERT_EQ(Out.size(), 4u) << Run.Out;
  EXPECT_THAT(Out[2], StartsWith(Site.Url("/slow.html") + ",,ok,slow,"));
  EXPECT_THAT(Out[3], StartsWith(Site.Url("/reads.html") + ",,ok,left: null,"));
}

// The web process of a view that already served a target ends while the next one loads: that
// target fails, and those after it are analysed.
TEST_F(AnalyzeToolManyTest, AWebProcessThatEndsMidTargetSparesTheTargetsAfterIt) {
  // An image that is still awaited holds back the page's load event, so the target stays in
  // progress long enough to end its process.
  Site.Route("/stall.png", "", "image/png", {}, 600000);
  Site.Route("/stall.html", "<title>stall</title><img src='/stall.png'>", "text/html");
  // RunTool blocks until the tool exits, so it runs on another thread while this one waits for the
  // right moment to end the web process.
  auto Running = std::async(std::launch::async, [&] {
    return RunTool({"--format", "csv", "--jobs", "1", "--timeout", "20", Site.Url("/a.html"),
                    Site.Url("/stall.html"), Site.Url("/b.html"), Site.Url("/c.html")});
  });
  const auto Stalled = [&] {
    const std::vector<std::string> Seen = Site.Requests();
    return std::find(Seen.begin(), Seen.end(), "/stall.png") != Seen.end();
  };
  // With one job, a request for the image shows that a.html is done and the stalled page is
  // loading. The wait lasts at most about 400 x 50 ms = 20 seconds.
  for (int I = 0; I < 400 && !Stalled(); ++I)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // If this fails, the future's destructor still waits for the tool to exit before the test
  // returns.
  ASSERT_TRUE(Stalled());
  EndWebProcesses();
  const TRun Run = Running.get();
  const std::vector<std::string> Out = Lines(Run.Out);
  ASSERT_EQ(Out.size(), 5u) << Run.Out;
  EXPECT_THAT(Out[1], StartsWith(Site.Url("/a.html") + ",,ok,a,"));
  EXPECT_THAT(Out[2], StartsWith(Site.Url("/stall.html") + ",,error,"));
  EXPECT_THAT(Out[2], HasSubstr("ページを表示するプロセスが終了しました"));
  EXPECT_THAT(Out[3], StartsWith(Site.Url("/b.html") + ",,ok,b,"));
  EXPECT_THAT(Out[4], StartsWith(Site.Url("/c.html") + ",,ok,c,"));
}

TEST_F(AnalyzeToolManyTest, StandardInputGivesTargetsOneALine) {
  // The input holds a.html, a blank line, and b.html ending in CR LF: the blank line must give no
  // row and the CR must not become part of the address. The targets read in place of "-" come
  // before "$3", which follows it on the command line.
  const TRun Run = RunToolInShell(
      "printf '%s\\n\\n%s\\r\\n' \"$1\" \"$2\" | \"$0\" --format csv --jobs 2 - \"$3\"",
      {Site.Url("/a.html"), Site.Url("/b.html"), Site.Url("/c.html")});
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  const std::vector<std::string> Out = Lines(Run.Out);
  ASSERT_EQ(Out.size(), 4u) << Run.Out;
  EXPECT_THAT(Out[1], StartsWith(Site.Url("/a.html") + ","));
  EXPECT_THAT(Out[2], StartsWith(Site.Url("/b.html") + ","));
  EXPECT_THAT(Out[3], StartsWith(Site.Url("/c.html") + ","));
}

// Folders first, each with all it holds, then the shortcuts; one without an address is a row.
TEST_F(AnalyzeToolManyTest, TheFavoritesFolderIsOneRowPerShortcut) {
  TTempFolder Folder;
  const auto& Root = Folder.Path();
  std::filesystem::create_directories(Root / "News" / "Daily");
  // This shortcut has its address only as BASEURL under DEFAULT and uses CR LF line ends, while
  // the next one has a URL entry and plain line feeds; both must be read.
  std::ofstream(Root / "News" / "Daily" / "a.url")
      << "[DEFAULT]\r\nBASEURL=" << Site.Url("/a.html") << "\r\n";
  std::ofstream(Root / "News" / "b.url")
      << "[InternetShortcut]\nURL=" << Site.Url("/b.html") << "\n";
  std::ofstream(Root / "empty.url") << "[InternetShortcut]\nIconIndex=0\n";
  std::ofstream(Root / "notes.txt") << "not a shortcut";
  const TRun Run = RunTool({"--favorites", Root.string(), "--format", "csv"});
  // The shortcut without an address counts as a target that could not be loaded, so the whole run
  // exits with 2. The text file is no shortcut and gives no row.
  EXPECT_EQ(Run.Status, 2) << Run.Err;
  // Each line keeps its "\r", since CSV rows end in CR LF and Lines splits at the line feed only.
  EXPECT_THAT(
      Lines(Run.Out),
      ElementsAre("url,favorite,status,title,elements,links,images_without_alt,headings,error\r",
                  Site.Url("/a.html") + ",News/Daily/a,ok,a,6,1,0,1,\r",
                  Site.Url("/b.html") + ",News/b,ok,b,6,1,0,1,\r",
                  ",empty,error,,,,,,ショートカットにアドレスがありません\r"));
  const TRun Json = RunTool({"--favorites", Root.string(), "--json"});
  EXPECT_THAT(Json.Out, HasSubstr("\"headings\":1,\"favorite\":\"News/Daily/a\"}"));
}

TEST_F(AnalyzeToolManyTest, CsvQuotesCommasQuotesAndLineBreaks) {
  Site.Route("/odd.html", "<title>a, \"b\"</title><p>x", "text/html; charset=utf-8");
  const TRun Run = RunTool({"--format", "csv", Site.Url("/odd.html"), "dir/line\nbreak.html"});
  // The title a, "b" is quoted and its inner quotes are doubled. The 5 elements are html, head,
  // title, body and p.
  EXPECT_THAT(Run.Out, HasSubstr(",ok,\"a, \"\"b\"\"\",5,0,0,0,\r\n"));
  // The slash makes the second target a file name, and as no such file exists it becomes an error
  // row. Its line break appears in both the address and the message, so both fields are quoted.
  EXPECT_THAT(Run.Out, HasSubstr("\r\n\"dir/line\nbreak.html\",,error,,,,,,\"ファイルがありません: "
                                 "dir/line\nbreak.html\"\r\n"));
}

TEST(AnalyzeToolDiffTest, NamesEachTargetThatChanged) {
  const std::string Old = FixtureFile("tools/diff/old.jsonl").string();
  const std::string New = FixtureFile("tools/diff/new.jsonl").string();
  const TRun Text = RunTool({"diff", Old, New});
  // The exit status tells the outcomes apart: 1 when the results differ, 0 when they are the same,
  // 2 when a file is left out or does not hold results.
  EXPECT_EQ(Text.Status, 1) << Text.Err;
  EXPECT_EQ(Text.Out, ReadFile(FixtureFile("tools/diff/expected.txt")));
  const TRun Json = RunTool({"diff", "--format", "json", Old, New});
  EXPECT_EQ(Json.Status, 1);
  EXPECT_EQ(Json.Out, ReadFile(FixtureFile("tools/diff/expected.jsonl")));
  EXPECT_EQ(RunTool({"diff", Old, Old}).Status, 0);
  EXPECT_EQ(RunTool({"diff", Old}).Status, 2);
  EXPECT_EQ(RunTool({"diff", Old, FixtureFile("tools/report.html").string()}).Status, 2);
}

} // namespace
