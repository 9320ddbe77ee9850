#include "tests/engine/snapshot/SnapshotTestView.h"

#include "browser/DocumentModel.h"
#include "engine/DocumentSnapshot.h"
#include "engine/SnapshotModel.h"
#include "platform/OleError.h"
#include "tests/support/Display.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace Quorvel;
using namespace QuorvelTest;
using namespace std::chrono_literals;
using testing::HasSubstr;

class SnapshotFailureTest : public testing::Test {
protected:
  void SetUp() override { QUORVEL_REQUIRE_DISPLAY(); }
  TTestView FView;
};

TEST_F(SnapshotFailureTest, APageThatNeverYieldsGivesAClearErrorInTime) {
  ASSERT_TRUE(FView.Load(FileUrl(SnapshotFixture("busy.html"))));
  IterateFor(500ms);
  const auto Start = std::chrono::steady_clock::now();
  try {
    TakeDocumentSnapshot(FView.View(), 1500ms);
    ADD_FAILURE() << "the snapshot of a hung page came back";
  } catch (const EOleError& E) {
    EXPECT_EQ(E.ErrorCode(), E_TIMEOUT);
    EXPECT_THAT(E.what(), HasSubstr("1.5 秒以内に応答しない"));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - Start, 5s);
  webkit_web_view_terminate_web_process(FView.View());
}

TEST_F(SnapshotFailureTest, TheViewGoingAwayDuringTheWaitEndsIt) {
  ASSERT_TRUE(FView.Load(FileUrl(SnapshotFixture("busy.html"))));
  IterateFor(500ms);
  g_timeout_add(
      200,
      [](gpointer Data) -> gboolean {
        auto& View = *static_cast<TTestView*>(Data);
        webkit_web_view_terminate_web_process(View.View());
        View.Destroy();
        return G_SOURCE_REMOVE;
      },
      &FView);
  try {
    TakeDocumentSnapshot(FView.View(), 20s);
    ADD_FAILURE() << "the snapshot of a closed page came back";
  } catch (const EOleError& E) {
    EXPECT_EQ(E.ErrorCode(), E_ABORT);
    EXPECT_THAT(E.what(), HasSubstr("閉じられました"));
  }
}

TEST_F(SnapshotFailureTest, APageWhereNoScriptMayRunGivesAClearError) {
  TLoopbackServer Site;
  Site.Route("/sandbox.html", "<!DOCTYPE html><title>sandbox</title><p>text</p>", "text/html",
             {"Content-Security-Policy: sandbox"});
  ASSERT_TRUE(FView.Load(Site.Url("/sandbox.html")));
  try {
    TakeDocumentSnapshot(FView.View(), 10s);
    ADD_FAILURE() << "a sandboxed page ran the snapshot";
  } catch (const EOleError& E) {
    EXPECT_THAT(E.what(), HasSubstr("スクリプトを実行できない"));
  }
}

TEST(SnapshotModelTest, MalformedAnswersRaiseAndNeverCrash) {
  const char* Cases[] = {
      R"()",
      R"([])",
      R"({"t":[],"d":[],"f":[],"e":[]})",
      R"({"d":["u","","t","m","c",-1,"",0,0,0,0],"f":[],"e":[]})",
      R"({"t":[],"d":["u","","t","m","c",5,"",0,0,0,0],"f":[],"e":[]})",
      R"({"t":["HTML",0],"d":["u","","t","m","c",-1,"",0,2,0,0],"f":[],"e":[0,0,0]})",
      R"({"t":["HTML",0],"d":["u","","t","m","c",-1,"",0,1,0,0],"f":[],"e":[1,0,0]})",
      R"({"t":["HTML",0],"d":["u","","t","m","c",-1,"",0,1,0,0],"f":[],"e":[0,1,0]})",
      R"({"t":["HTML",7],"d":["u","","t","m","c",-1,"",0,1,0,0],"f":[],"e":[0,0,0]})",
      R"({"t":["HTML",1],"d":["u","","t","m","c",-1,"",0,1,0,0],"f":[],"e":[0,0,0]})",
      R"({"t":["HTML",0],"d":["u","","t","m","c",-1,"",0,1,0,0],"f":[],"e":[0,0,8]})",
      R"({"t":["HTML",0],"d":["u","","t","m","c",-1,"",0,1,0,0],"f":[],"e":[0,0,1]})",
      R"({"t":[],"d":["u","","t","m","c",-1,"",0,0,0,1],"f":["n",3],"e":[]})",
      R"({"t":[],"d":["u","","t","m","c",-1,"",0,0,0,1],"f":["n",0],"e":[]})",
      R"({"t":[5,0],"d":["u","","t","m","c",-1,"",0,0,0,0],"f":[],"e":[]})",
      R"({"t":["\ud800",0],"d":["u","","t","m","c",-1,"",0,0,0,0],"f":[],"e":[]})",
  };
  for (const char* Json : Cases)
    EXPECT_THROW(BuildDocumentSnapshot(Json, 0, {}), EOleError) << Json;
}

TEST(SnapshotModelTest, FailedReadsRaiseTheirText) {
  const DispatchPtr Doc = BuildDocumentSnapshot(
      R"({"t":["a",2],"d":["u","u/",{"x":"TypeError: no title"},"m","c",{"x":"E: body"},"",0,1,0,1],)"
      R"("f":[{"x":"SecurityError: name"},{"x":"SecurityError: document"}],)"
      R"("e":[0,0,7,"n","i","c",{"x":"TypeError: href"},"t"]})",
      std::nullopt, "gone");
  const auto Raises = [](const auto& Read, const std::string& Text) {
    try {
      Read();
      ADD_FAILURE() << "no error for " << Text;
    } catch (const EOleError& E) {
      EXPECT_THAT(E.what(), HasSubstr(Text));
    }
  };
  Raises([&] { ReadText(Doc, u"title"); }, "TypeError: no title");
  Raises([&] { ReadMember(Doc, u"body"); }, "E: body");
  Raises([&] { ReadText(Doc, u"FileSize"); }, "gone");
  const DispatchPtr Frame = Item(ReadObject(Doc, u"frames"), 0);
  Raises([&] { ReadText(Frame, u"name"); }, "SecurityError: name");
  Raises([&] { ReadMember(Frame, u"document"); }, "SecurityError: document");
  const DispatchPtr A = Item(Tags(ReadObject(Doc, u"all"), u"A"), 0);
  Raises([&] { ReadText(A, u"href"); }, "TypeError: href");
  EXPECT_EQ(ReadText(A, u"innerText"), u"t");
  EXPECT_EQ(ReadText(Doc, u"URL"), u"u");
}

TEST(SnapshotModelTest, LinkAddressesBelowTheDocumentFolderAreRebuilt) {
  const DispatchPtr Doc = BuildDocumentSnapshot(
      R"({"t":["A",2],"d":["http://h/d/p.html","http://h/d/","t","m","c",-1,"",0,3,0,0],)"
      R"("f":[],"e":[0,0,0,"\u0001x.html","a",1,0,0,"\u0002\u0001raw","b",2,0,0,"http://o/","c"]})",
      1, {});
  const DispatchPtr Links = Tags(ReadObject(Doc, u"all"), u"a");
  EXPECT_EQ(ReadText(Item(Links, 0), u"href"), u"http://h/d/x.html");
  EXPECT_EQ(ReadText(Item(Links, 1), u"href"), u"\u0001raw");
  EXPECT_EQ(ReadText(Item(Links, 2), u"href"), u"http://o/");
}

} // namespace
