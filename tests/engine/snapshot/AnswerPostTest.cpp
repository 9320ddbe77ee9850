#include "tests/engine/snapshot/SnapshotTestView.h"

#include "browser/DocumentModel.h"
#include "engine/WebContext.h"
#include "engine/snapshot/AnswerPost.h"
#include "engine/snapshot/PageScript.h"
#include "engine/snapshot/ScriptRunner.h"
#include "engine/snapshot/SnapshotParser.h"
#include "platform/OleError.h"
#include "platform/WideString.h"
#include "tests/support/Display.h"
#include "tests/support/LoopbackServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using namespace Quorvel;
using namespace QuorvelTest;

constexpr std::chrono::seconds Bound(20);

// The text value of Script, called in World with Arguments, or the call's error message.
std::string Evaluate(WebKitWebView* View, const std::string& Script, const char* World,
                     const TScriptArguments& Arguments = {}) {
  std::string Answer;
  bool Done = false;
  struct TWait {
    std::string* Answer;
    bool* Done;
  } Wait{&Answer, &Done};
  webkit_web_view_call_async_javascript_function(
      View, Script.c_str(), -1, NewScriptArguments(Arguments), World, nullptr, nullptr,
      [](GObject* Source, GAsyncResult* Result, gpointer Data) {
        auto* W = static_cast<TWait*>(Data);
        GError* Error = nullptr;
        JSCValue* Value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(Source), Result, &Error);
        gchar* Text = Value ? jsc_value_to_string(Value) : nullptr;
        *W->Answer = Text ? Text : Error ? Error->message : "";
        g_free(Text);
        g_clear_error(&Error);
        if (Value)
          g_object_unref(Value);
        *W->Done = true;
      },
      &Wait);
  IterateUntil([&] { return Done; }, Bound);
  return Answer;
}

// What a fetch of Body from the page (or from World) to Url with Method answers: "ok" or
// "refused".
std::string Fetch(WebKitWebView* View, const std::string& Url, const char* Method,
                  const char* World = nullptr, const char* Body = "fake") {
  return Evaluate(View,
                  "return fetch('" + Url + "', {method: '" + Method + "', body: '" + Body +
                      "'}).then(r => r.ok ? 'ok' : 'refused', () => 'refused');",
                  World);
}

// Text of every kind the answer's bytes must carry unchanged: Japanese, a character beyond
// the basic plane, escapes, control characters and unpaired surrogates, in many elements,
// so that the answer is well over what is posted and its element table comes in parts.
std::string LargePage() {
  std::string Html = "<!DOCTYPE html><meta charset=utf-8><title>大きな頁</title><body>";
  for (int I = 0; I < 20000; ++I)
    Html += "<p class='c" + std::to_string(I) + "'>段落 " + std::to_string(I) +
            " \"引用\" \\ 😀 <b>太字</b> <a href='/x" + std::to_string(I) + "'>リンク</a></p>";
  return Html + "<i id=s></i><script>document.getElementById('s').textContent = "
                "'a\\uD800b\\u0001\\t';</script></body>";
}

// Long well-formed body texts, the page's and its frame's (some thousand units, which go
// apart too), with a character beyond the basic plane, control characters and the line breaks
// of blocks.
std::string LongBody(const std::string& Title, int Paragraphs = 4000) {
  std::string Html = "<!DOCTYPE html><meta charset=utf-8><title>" + Title + "</title><body>";
  for (int I = 0; I < Paragraphs; ++I)
    Html += "<p>" + Title + std::to_string(I) + " 本文 😀 \"x\" \\ &#9; tab</p>";
  return Html;
}

// Each document's title, body text and elements, with their children and values, the
// page's first.
std::u16string Documents(const TScriptAnswer& Answer) {
  const DispatchPtr Doc =
      BuildDocumentSnapshot(Answer.Text(), 0, {}, 0, Answer.LongTexts, Answer.ElementParts);
  const auto Said = [](const DispatchPtr& D) {
    std::u16string Text =
        ReadText(D, u"title") + u"|" + ReadText(ReadObject(D, u"body"), u"innerText") + u"|";
    const DispatchPtr All = ReadObject(D, u"all");
    for (std::int32_t I = 0; I < ReadLength(All); ++I) {
      const DispatchPtr E = Item(All, I);
      const std::u16string Tag = ReadText(E, u"tagName");
      Text += Tag + u" " + ReadText(E, u"className") + u" " + ReadText(E, u"id") + u" " +
              Utf8ToUtf16(std::to_string(ReadLength(ReadObject(E, u"children"))));
      if (Tag == u"A")
        Text += u" " + ReadText(E, u"href");
      if (Tag == u"A" || Tag == u"B" || Tag == u"I")
        Text += u" " + ReadText(E, u"innerText");
      Text += u"|";
    }
    return Text;
  };
  std::u16string All = Said(Doc);
  const DispatchPtr Frames = ReadObject(Doc, u"frames");
  for (std::int32_t I = 0; I < ReadLength(Frames); ++I)
    All += Said(ReadObject(Item(Frames, I), u"document"));
  return All;
}

// Sends Text as the long text at Address from the snapshot's world of View, or from World;
// answers "sent", or the error of a world that has no way to send.
std::string Send(WebKitWebView* View, const std::string& Address, const std::string& Text,
                 const char* World = SnapshotWorld) {
  return Evaluate(View,
                  "window.webkit.messageHandlers.quorvelAnswer.postMessage([address, text]); "
                  "return 'sent';",
                  World, {{"address", Address}, {"text", Text}});
}

class AnswerPostTest : public testing::Test {
protected:
  void SetUp() override {
    QUORVEL_REQUIRE_DISPLAY();
    SharedWebContext();
    Site.Route("/large.html", LargePage(), "text/html; charset=utf-8");
    Site.Route("/long.html", LongBody("頁") + "<iframe src='/frame.html'></iframe>",
               "text/html; charset=utf-8");
    Site.Route("/frame.html", LongBody("枠", 500), "text/html; charset=utf-8");
    Site.Route("/small.html", "<title>小</title><p>小さな頁", "text/html; charset=utf-8");
  }
  TLoopbackServer Site;
};

// The posted answer says what the script would have given as its value: byte for byte, but
// for long body texts and parts of the element table, which come apart before it, their
// unpaired surrogates made "?" as in the value. A small answer comes as the value, and so
// does the whole answer where the posts or the messages fail.
TEST_F(AnswerPostTest, APostedAnswerIsTheScriptsOwnAnswer) {
  const struct {
    const char* Path;
    std::size_t LongTexts;
    bool InParts;
  } Pages[] = {{"/large.html", 1, true}, {"/long.html", 2, false}, {"/small.html", 0, false}};
  for (const auto& [Path, LongTexts, InParts] : Pages) {
    TTestView View;
    ASSERT_TRUE(View.Load(Site.Url(Path)));
    const TScriptAnswer Direct =
        RunSnapshotScript(View.View(), SnapshotScript(TSnapshotMode::Json), Bound, false);
    // Where the posts are refused, the script's value is the whole answer: before the view's
    // first reading, when no message can go, and after it.
    const auto ExpectWholeWhereRefused = [&](const char* Where) {
      const TScriptAnswer Refused =
          RunSnapshotScript(View.View(), SnapshotScript(TSnapshotMode::Json), Bound, false, nullptr,
                            SnapshotArguments("quorvel-answer://0123456789abcdef/"));
      EXPECT_TRUE(Refused.LongTexts.empty() && Refused.ElementParts.empty()) << Where;
      EXPECT_TRUE(Documents(Refused) == Documents(Direct)) << Where;
    };
    ExpectWholeWhereRefused(Path);
    TAnswerPost Post(View.View());
    const TScriptAnswer Posted =
        RunSnapshotScript(View.View(), SnapshotScript(TSnapshotMode::Json), Bound, false, &Post,
                          SnapshotArguments(Post.Url()));
    const bool Small = std::string_view(Path) == "/small.html";
    EXPECT_EQ(Post.Arrived(), !Small) << Path;
    EXPECT_GT(Direct.Text().size(), Small ? 0u : 65536u) << Path;
    EXPECT_EQ(Posted.LongTexts.size(), LongTexts) << Path;
    EXPECT_EQ(!Posted.ElementParts.empty(), InParts) << Path;
    if (LongTexts == 0) {
      EXPECT_TRUE(Posted.Text() == Direct.Text()) << Path;
    }
    EXPECT_TRUE(Documents(Posted) == Documents(Direct)) << Path;
    // The page's own long body text came with the clean form the report would make of it.
    ASSERT_EQ(Posted.FirstClean != nullptr, LongTexts > 0) << Path;
    if (Posted.FirstClean) {
      const TCleanText Clean = MakeCleanText(Posted.LongTexts[0]);
      EXPECT_TRUE(Posted.FirstClean->Units == Clean.Units) << Path;
      EXPECT_EQ(Posted.FirstClean->Utf8, Clean.Utf8) << Path;
    }
    // Once the page learns that its posts came, its value is empty: nothing goes twice.
    if (!Small) {
      TAnswerPost Again(View.View());
      EXPECT_EQ(Evaluate(View.View(), SnapshotScript(TSnapshotMode::Json), SnapshotWorld,
                         SnapshotArguments(Again.Url())),
                "")
          << Path;
      EXPECT_TRUE(Again.Arrived()) << Path;
    }
    ExpectWholeWhereRefused(Path);
  }
}

// A long text is taken from its message aside, and the page does not learn when: the post
// of its answer is answered only then, so that a script that ends on its posts ends when
// the reading has all it sent. So is a part's post, once the parts that came are joined,
// which takes a while for a large one.
TEST_F(AnswerPostTest, PostsAreAnsweredOnceTheReadingHasWhatCameBefore) {
  TTestView View;
  ASSERT_TRUE(View.Load(Site.Url("/small.html")));
  TAnswerPost Post(View.View());
  EXPECT_EQ(Evaluate(View.View(),
                     "window.webkit.messageHandlers.quorvelAnswer.postMessage([url + '0', "
                     "'\\u3042'.repeat(8000000)]); const request = new XMLHttpRequest(); "
                     "request.open('POST', url + '?1', false); request.send('{}'); "
                     "return String(request.status);",
                     SnapshotWorld, {{"url", Post.Url()}}),
            "200");
  EXPECT_TRUE(Post.Arrived());
  EXPECT_EQ(Post.TakeLongTexts(), std::vector<std::u16string>{std::u16string(8000000, u'\u3042')});
  TAnswerPost Parts(View.View());
  EXPECT_EQ(Evaluate(View.View(),
                     "const post = (to, body) => fetch(url + to, {method: 'POST', body});"
                     "const parts = [post('e0', '{\"t\":[\"P\",0],\"e\":[0]}'),"
                     "  post('e1', '{\"t\":[\"P\",0],\"e\":[' + '1,'.repeat(299999) + '1]}')];"
                     "const request = new XMLHttpRequest();"
                     "request.open('POST', url + '?0,2', false);"
                     "request.send('{\"t\":[\"P\",0],\"d\":[\"u\",\"\",\"t\",\"m\","
                     "\"c\",-1,\"\",0,300001,0,0],\"f\":[],\"e\":[]}');"
                     "return Promise.all(parts).then(r => r.every(p => p.ok) ? 'ok' : 'refused');",
                     SnapshotWorld, {{"url", Parts.Url()}}),
            "ok");
  EXPECT_TRUE(Parts.Arrived());
  // A post held for a long text that never comes is refused when the reading ends.
  auto Lost = std::make_unique<TAnswerPost>(View.View());
  EXPECT_EQ(Evaluate(View.View(),
                     "window.held = fetch(url, {method: 'POST', body: '{}'})"
                     ".then(r => r.ok ? 'ok' : 'refused', () => 'refused'); return 'started';",
                     SnapshotWorld, {{"url", Lost->Url() + "?1"}}),
            "started");
  IterateFor(std::chrono::milliseconds(500));
  Lost.reset();
  EXPECT_EQ(Evaluate(View.View(), "return held;", SnapshotWorld), "refused");
}

// Nobody but the reading posts its answer, its long texts or its parts: not a page that
// guesses an address, not a second post to an address, nothing once the answer and all it
// comes with came (a page may learn the address then), not another view, and not a request
// other than a POST. A long text comes only as a message of the snapshot's world.
TEST_F(AnswerPostTest, OnlyTheReadingItselfCanPost) {
  TTestView View, Other;
  ASSERT_TRUE(View.Load(Site.Url("/small.html")));
  ASSERT_TRUE(Other.Load(Site.Url("/small.html")));
  TAnswerPost Post(View.View());
  const TAnswerPost OtherPost(Other.View());
  EXPECT_EQ(Fetch(View.View(), "quorvel-answer://0123456789abcdef0123456789abcdef/", "POST"),
            "refused");
  EXPECT_EQ(Fetch(Other.View(), Post.Url(), "POST", SnapshotWorld), "refused");
  EXPECT_EQ(Fetch(View.View(), Post.Url(), "PUT", SnapshotWorld), "refused");
  EXPECT_EQ(Send(View.View(), Post.Url() + "0", "長い\xF0\x9F\x98\x80本文"), "sent");
  EXPECT_EQ(Send(View.View(), Post.Url() + "0", "二度目"), "sent");
  EXPECT_EQ(Send(Other.View(), Post.Url() + "1", "他のビュー"), "sent");
  EXPECT_NE(Send(View.View(), Post.Url() + "1", "ページ", nullptr), "sent");
  EXPECT_EQ(Fetch(View.View(), Post.Url() + "e0", "POST", SnapshotWorld, "[1]"), "ok");
  for (const char* Part : {"0", "1", "00", "01", "x", "1/", "?", "?x", "?01", "e0", "e", "e01",
                           "ex", "?1,", "?1,x", "?,1", "?1,01"})
    EXPECT_EQ(Fetch(View.View(), Post.Url() + Part, "POST", SnapshotWorld), "refused") << Part;
  EXPECT_EQ(Fetch(Other.View(), Post.Url() + "e1", "POST", SnapshotWorld), "refused");
  // The answer comes with two long texts and two parts; the second of each is still to come,
  // and its post is answered once its long texts have come.
  EXPECT_EQ(Evaluate(View.View(),
                     "window.answered = fetch(url, {method: 'POST', body: 'fake'})"
                     ".then(r => r.ok ? 'ok' : 'refused', () => 'refused'); return 'started';",
                     SnapshotWorld, {{"url", Post.Url() + "?2,2"}}),
            "started");
  EXPECT_EQ(Fetch(View.View(), Post.Url() + "?2,2", "POST", SnapshotWorld), "refused");
  EXPECT_EQ(Fetch(View.View(), Post.Url() + "e1", "POST", SnapshotWorld, "[2]"), "ok");
  EXPECT_FALSE(Post.Arrived());
  for (const char* Address : {"1", "x", "e1", "01"})
    EXPECT_EQ(Send(View.View(), Post.Url() + Address, "遅い"), "sent");
  IterateUntil([&] { return Post.Arrived(); }, Bound);
  EXPECT_TRUE(Post.Arrived());
  EXPECT_EQ(Evaluate(View.View(), "return answered;", SnapshotWorld), "ok");
  EXPECT_EQ(Send(View.View(), Post.Url() + "2", "後から"), "sent");
  EXPECT_EQ(Fetch(View.View(), Post.Url() + "e2", "POST", SnapshotWorld), "refused");
  EXPECT_EQ(Fetch(View.View(), Post.Url(), "POST"), "refused");
  std::size_t Length = 0;
  char* Text = Post.Take(Length);
  EXPECT_EQ(std::string(Text, Length), "fake");
  g_free(Text);
  EXPECT_EQ(Post.TakeLongTexts(), (std::vector<std::u16string>{u"長い\U0001F600本文", u"遅い"}));
  EXPECT_EQ(Post.TakeElementParts().size(), 2u);
}

// The parts of the element table join in their order, whatever order they came in; a part
// beyond those the answer counts that joined already makes the answer one that cannot be read.
TEST_F(AnswerPostTest, PartsJoinInTheirOrderAsTheAnswerCountsThem) {
  TTestView View;
  ASSERT_TRUE(View.Load(Site.Url("/small.html")));
  for (const int Counted : {2, 1}) {
    TAnswerPost Post(View.View());
    EXPECT_EQ(Fetch(View.View(), Post.Url() + "e1", "POST", SnapshotWorld,
                    R"({"t":["P",0,"DIV",0],"e":[33]})"),
              "ok");
    EXPECT_EQ(
        Fetch(View.View(), Post.Url() + "e0", "POST", SnapshotWorld, R"({"t":["P",0],"e":[0]})"),
        "ok");
    const std::string Answer = R"({"t":["P",0,"DIV",0],"d":["u","","t","m","c",-1,"",0,)" +
                               std::to_string(Counted) + R"(,0,0],"f":[],"e":[]})";
    EXPECT_EQ(Fetch(View.View(), Post.Url() + "?0," + std::to_string(Counted), "POST",
                    SnapshotWorld, Answer.c_str()),
              "ok");
    IterateUntil([&] { return Post.Arrived(); }, Bound);
    ASSERT_TRUE(Post.Arrived());
    std::size_t Length = 0;
    std::unique_ptr<char, TScriptAnswer::TFree> Text(Post.Take(Length));
    const auto Build = [&] {
      return BuildDocumentSnapshot({Text.get(), Length}, 0, {}, 0, {}, Post.TakeElementParts());
    };
    if (Counted == 1) {
      EXPECT_THROW(Build(), EOleError);
      continue;
    }
    const DispatchPtr All = ReadObject(Build(), u"all");
    ASSERT_EQ(ReadLength(All), 2);
    EXPECT_EQ(ReadText(Item(All, 0), u"tagName"), u"P");
    EXPECT_EQ(ReadText(Item(All, 1), u"tagName"), u"DIV");
  }
}

} // namespace
