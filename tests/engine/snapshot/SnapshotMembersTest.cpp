/*
 * Loads fixture pages into a real web view, takes a snapshot of each and reads it back through
 * late-bound members, as the analysis does. Snapshot and SnapshotFile load first and then capture;
 * Text, Tags and Item walk the resulting objects, and Outline runs the tag tree builder over the
 * whole document. Plain pages come from file addresses, while tests that look into frames use a
 * loopback server. The cases cover ordinary values, reads that must raise, pages that tamper with
 * their own DOM, broken text and extreme depth.
 */
#include "tests/engine/snapshot/SnapshotTestView.h"

#include "analysis/TagTree.h"
#include "browser/DocumentModel.h"
#include "engine/snapshot/DocumentSnapshot.h"
#include "platform/OleError.h"
#include "platform/WideString.h"
#include "tests/support/Display.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace Quorvel;
using namespace QuorvelTest;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr std::chrono::seconds Bound(10);

// Gives UTF-8 so that expectations can be plain literals; an EOleError from ReadText passes
// through. Tests that care about exact UTF-16 units call ReadText directly.
std::string Text(const DispatchPtr& Object, std::u16string_view Name) {
  return Utf16ToUtf8(ReadText(Object, Name));
}

// One line per node, with a leading tab for each level of depth.
std::vector<std::string> Outline(const DispatchPtr& Document) {
  TOutlineTree Tree;
  BuildTagTree(Document, Tree);
  return Tree.Lines();
}

class SnapshotTest : public testing::Test {
protected:
  void SetUp() override { QUORVEL_REQUIRE_DISPLAY(); }

  // Uses EXPECT because ASSERT macros return without a value and so cannot stand in a function
  // that returns one. After a failed load the test therefore goes on, with the address in the
  // failure output.
  DispatchPtr Snapshot(const std::string& Uri) {
    EXPECT_TRUE(FView.Load(Uri)) << Uri;
    DispatchPtr Document = TakeDocumentSnapshot(FView.View(), Bound);
    EXPECT_TRUE(Document);
    return Document;
  }
  DispatchPtr SnapshotFile(const std::string& Name) {
    return Snapshot(FileUrl(SnapshotFixture(Name)));
  }

  TTestView FView;
};

// Nothing has been loaded here: the result is a null pointer, not an error.
TEST_F(SnapshotTest, AViewWithoutADocumentGivesNone) {
  EXPECT_EQ(TakeDocumentSnapshot(FView.View(), Bound), nullptr);
}

TEST_F(SnapshotTest, DocumentMembersAreThePagesOwn) {
  const auto Path = SnapshotFixture("members.html");
  const DispatchPtr Doc = SnapshotFile("members.html");
  EXPECT_EQ(Text(Doc, u"URL"), FileUrl(Path));
  EXPECT_EQ(Text(Doc, u"title"), "メンバーの試験");
  // The time depends on when the fixture was written to disk, so no fixed value can be expected.
  EXPECT_TRUE(IsModificationTime(Text(Doc, u"LastModified"))) << Text(Doc, u"LastModified");
  EXPECT_EQ(Text(Doc, u"Cookie"), "k=v");
  EXPECT_EQ(Text(Doc, u"FileSize"), std::to_string(std::filesystem::file_size(Path)));
  EXPECT_EQ(ReadLength(ReadObject(Doc, u"frames")), 0);
  EXPECT_EQ(Text(Doc, u"url"), Text(Doc, u"URL")) << "names match without regard to case";
}

TEST_F(SnapshotTest, ElementMembers) {
  const DispatchPtr Doc = SnapshotFile("members.html");
  const DispatchPtr Body = ReadObject(Doc, u"body");
  EXPECT_EQ(Text(Body, u"tagname"), "BODY");
  EXPECT_EQ(Text(Body, u"id"), "top");
  EXPECT_EQ(Text(Body, u"ClassName"), "page");
  EXPECT_EQ(Text(Body, u"name"), "");
  EXPECT_THAT(Text(Body, u"innerText"), HasSubstr("本文　テキスト"));

  const DispatchPtr All = ReadObject(Doc, u"all");
  const DispatchPtr Links = Tags(All, u"A");
  // The count is asserted before indexing, since Item raises for a place past the end.
  ASSERT_EQ(ReadLength(Links), 2);
  EXPECT_EQ(Text(Item(Links, 0), u"href"), FileUrl(SnapshotFixture("next.html")));
  EXPECT_EQ(Text(Item(Links, 0), u"name"), "link1");
  EXPECT_EQ(Text(Item(Links, 0), u"innerText"), "次へ");
  // An empty href on a link reads as empty text, whereas the same read on a DIV raises, as
  // ReadsTheSnapshotDoesNotHoldRaise checks.
  EXPECT_EQ(Text(Item(Links, 1), u"href"), "");

  const DispatchPtr Images = Tags(All, u"img");
  ASSERT_EQ(ReadLength(Images), 2);
  EXPECT_EQ(Text(Item(Images, 0), u"alt"), "画像です");
  EXPECT_EQ(Text(Item(Images, 1), u"alt"), "");

  const DispatchPtr Metas = Tags(All, u"meta");
  ASSERT_EQ(ReadLength(Metas), 3);
  EXPECT_EQ(Text(Item(Metas, 1), u"httpequiv"), "X-Note");
  EXPECT_EQ(Text(Item(Metas, 1), u"content"), "試験 ページ");
  EXPECT_EQ(Text(Item(Metas, 2), u"name"), "description");

  for (const auto& [Tag, Expected] :
       std::vector<std::pair<std::u16string, std::string>>{{u"b", "太字"},
                                                           {u"i", "斜体"},
                                                           {u"h1", "見出し一"},
                                                           {u"h2", "二"},
                                                           {u"h3", "三"},
                                                           {u"h4", "四"},
                                                           {u"h5", "五"},
                                                           {u"h6", "六"}}) {
    const DispatchPtr Found = Tags(All, Tag);
    ASSERT_EQ(ReadLength(Found), 1);
    EXPECT_EQ(Text(Item(Found, 0), u"innerText"), Expected);
  }
  // The collection starts at the root element, so body and its contents come after HTML and the
  // head.
  EXPECT_EQ(Text(Item(All, 0), u"tagname"), "HTML");
}

TEST_F(SnapshotTest, ChildrenInDocumentOrder) {
  const DispatchPtr Doc = SnapshotFile("members.html");
  // This vector hides the Tags function for the rest of the test.
  std::vector<std::string> Tags;
  const DispatchPtr Children = ReadObject(ReadObject(Doc, u"body"), u"children");
  for (std::int32_t I = 0; I < ReadLength(Children); ++I)
    Tags.push_back(Text(Item(Children, I), u"tagName"));
  EXPECT_THAT(Tags, ElementsAre("H1", "P", "A", "A", "IMG", "IMG", "B", "I", "H2", "H3", "H4", "H5",
                                "H6", "DIV", "SCRIPT"));
  // Places count from 0: H1 is 0, the two IMG are 4 and 5, H6 is 12, so 13 is the DIV.
  const DispatchPtr Box = Item(Children, 13);
  EXPECT_THAT(Outline(Doc), testing::Contains("<DIV>id=box"));
  EXPECT_EQ(ReadLength(ReadObject(Box, u"children")), 2);
  EXPECT_EQ(Text(Item(ReadObject(Box, u"children"), 1), u"className"), "c2");
}

TEST_F(SnapshotTest, ReadsTheSnapshotDoesNotHoldRaise) {
  const DispatchPtr Doc = SnapshotFile("members.html");
  const DispatchPtr All = ReadObject(Doc, u"all");
  const DispatchPtr Div = Item(Tags(All, u"div"), 0);
  EXPECT_THROW(ReadText(Div, u"href"), EOleError);
  // Element text is held for some tags only; a DIV's raises instead of passing for empty.
  EXPECT_THROW(ReadText(Div, u"innerText"), EOleError);
  EXPECT_THROW(ReadText(Doc, u"nosuchmember"), EOleError);
  // Valid places run from 0 to the length less one; both neighbours of that range must raise.
  EXPECT_THROW(Item(All, -1), EOleError);
  EXPECT_THROW(Item(All, ReadLength(All)), EOleError);
}

// File pages may not read one another's documents, so frame pages come from loopback.
TEST_F(SnapshotTest, InlineFrame) {
  TLoopbackServer Site(FixturesDir() / "snapshot");
  const DispatchPtr Doc = Snapshot(Site.Url("/iframe.html"));
  const DispatchPtr Frames = ReadObject(Doc, u"frames");
  ASSERT_EQ(ReadLength(Frames), 1);
  const DispatchPtr Window = Item(Frames, 0);
  EXPECT_EQ(Text(Window, u"name"), "inner");
  // A frames item stands for a window, not an element, so it has a name and a document but no id.
  EXPECT_THROW(ReadText(Window, u"id"), EOleError);
  const DispatchPtr Inner = ReadObject(Window, u"document");
  EXPECT_EQ(Text(Inner, u"title"), "内側");
  EXPECT_EQ(Text(Inner, u"URL"), Site.Url("/inner.html"));
  EXPECT_EQ(Text(ReadObject(Inner, u"body"), u"innerText"), "内側の本文\n\n内");
  // The elements of the frame's document hang one level below its FRAME node.
  EXPECT_THAT(Outline(Doc), ElementsAre("<FRAME>name=inner", "\t<P>id=in:class=x", "\t<B>"));
}

TEST_F(SnapshotTest, FrameSetHoldingAFrameSet) {
  TLoopbackServer Site(FixturesDir() / "snapshot");
  const DispatchPtr Doc = Snapshot(Site.Url("/frameset.html"));
  const DispatchPtr Body = ReadObject(Doc, u"body");
  EXPECT_EQ(Text(Body, u"tagName"), "FRAMESET");
  EXPECT_EQ(Text(Body, u"innerText"), "") << "the analysis reads the body text first";
  // The document in "left" is itself a frame set, so a1 and a2 sit at depth 1 and their elements
  // start at depth 2; "right" returns to depth 0.
  EXPECT_THAT(Outline(Doc), ElementsAre("<FRAME>name=left", "\t<FRAME>name=a1", "\t\t<P>id=a",
                                        "\t<FRAME>name=a2", "\t\t<DIV>class=b", "\t\t\t<SPAN>",
                                        "<FRAME>name=right", "\t<DIV>class=b", "\t\t<SPAN>"));
}

TEST_F(SnapshotTest, FrameFromAnotherSiteRaisesTheEnginesText) {
  TLoopbackServer Site(FixturesDir() / "snapshot");
  // The port is part of an origin, so a second server on the same host is already another site to
  // the engine.
  TLoopbackServer Other(FixturesDir() / "snapshot");
  Site.Route("/cross.html",
             "<!DOCTYPE html><title>cross</title><p>top</p><iframe name=\"f\" src=\"" +
                 Other.Url("/leaf-a.html") + "\"></iframe>");
  const DispatchPtr Doc = Snapshot(Site.Url("/cross.html"));
  const DispatchPtr Window = Item(ReadObject(Doc, u"frames"), 0);
  try {
    // The refusal is stored with the frame and raised only when its document is read; taking the
    // snapshot and getting the window both succeed.
    ReadObject(Window, u"document");
    ADD_FAILURE() << "the frame's document was handed out";
  } catch (const EOleError& E) {
    EXPECT_THAT(E.what(),
                HasSubstr("SecurityError: Blocked a frame with origin \"http://127.0.0.1:" +
                          std::to_string(Site.Port())));
  }
  // The tree builder does not skip an unreadable frame: the whole outline fails, while the page's
  // other members stay readable.
  EXPECT_THROW(Outline(Doc), EOleError);
  EXPECT_EQ(Text(Doc, u"title"), "cross");
}

TEST_F(SnapshotTest, PageOverridesOfPrototypesHaveNoEffect) {
  const DispatchPtr Doc = SnapshotFile("override.html");
  EXPECT_EQ(Text(Doc, u"title"), "上書き");
  EXPECT_THAT(Outline(Doc), ElementsAre("<DIV>name=n:id=d:class=c", "\t<A>", "<B>"));
  const DispatchPtr All = ReadObject(Doc, u"all");
  EXPECT_EQ(Text(Item(Tags(All, u"a"), 0), u"href"), FileUrl(SnapshotFixture("x.html")));
  EXPECT_EQ(Text(Item(Tags(All, u"b"), 0), u"innerText"), "本物");
  EXPECT_EQ(Text(Item(Tags(All, u"meta"), 1), u"content"), "v");
}

// In the DOM, a named element can hide a built-in property: a form control named "id" makes
// form.id return the control. The snapshot must give the real members all the same.
TEST_F(SnapshotTest, NamedElementsDoNotShadowMembers) {
  const DispatchPtr Doc = SnapshotFile("shadow.html");
  EXPECT_EQ(Text(ReadObject(Doc, u"body"), u"id"), "realbody");
  EXPECT_EQ(Text(Doc, u"title"), "影");
  EXPECT_EQ(Text(Doc, u"URL"), FileUrl(SnapshotFixture("shadow.html")));
  const DispatchPtr Form = Item(Tags(ReadObject(Doc, u"all"), u"form"), 0);
  EXPECT_EQ(Text(Form, u"id"), "f");
  EXPECT_EQ(Text(Form, u"className"), "");
  EXPECT_EQ(ReadLength(ReadObject(Form, u"children")), 3);
  EXPECT_EQ(ReadLength(ReadObject(Doc, u"frames")), 1);
  // An address that cannot be parsed comes back as written, control character included.
  EXPECT_EQ(ReadText(Item(Tags(ReadObject(Doc, u"all"), u"a"), 0), u"href"), u"\u0001http://[");
}

TEST_F(SnapshotTest, UnpairedSurrogatesArriveAsTheDefaultCharacter) {
  const DispatchPtr Doc = SnapshotFile("surrogate.html");
  const DispatchPtr All = ReadObject(Doc, u"all");
  EXPECT_EQ(Text(Item(Tags(All, u"p"), 0), u"id"), "t");
  const DispatchPtr B = Item(Tags(All, u"b"), 0);
  // Only the lone half becomes a question mark; the valid pair after it survives as one character.
  EXPECT_EQ(ReadText(B, u"innerText"), u"?\U0001F600");
  EXPECT_EQ(Text(B, u"className"), "x?");
  const DispatchPtr I = Item(Tags(All, u"i"), 0);
  // Here the backslash and the letters after it are the page's literal text. They must not be
  // taken for an escape and turned into a question mark.
  EXPECT_EQ(Text(I, u"innerText"), "back\\ud800slash");
  // A real backslash followed by a lone surrogate: the first stays and only the second is
  // replaced.
  EXPECT_EQ(Text(I, u"name"), "\\?");
  EXPECT_THAT(Text(ReadObject(Doc, u"body"), u"innerText"), HasSubstr("a?b"));
}

// A walk that recursed once per level could exhaust the call stack at this depth, so reading, tree
// building and release all have to cope without it.
TEST_F(SnapshotTest, DocumentHundredThousandLevelsDeep) {
  const DispatchPtr Doc = SnapshotFile("deep.html");
  EXPECT_EQ(ReadLength(ReadObject(Doc, u"all")), 100000 + 7);
  DispatchPtr Element = Item(ReadObject(ReadObject(Doc, u"body"), u"children"), 0);
  // Starting from body's first child at depth 0, 100,000 steps down reach the leaf at depth
  // 100,000.
  for (int Level = 0; Level < 100000; ++Level)
    Element = Item(ReadObject(Element, u"children"), 0);
  EXPECT_EQ(Text(Element, u"id"), "leaf");
  TOutlineTree Tree;
  BuildTagTree(Doc, Tree);
  const auto& Nodes = Tree.Nodes();
  // The chain fills nodes 0 to 100,000, which is 100,001 nodes; one more at depth 0 follows it,
  // showing that the walk came all the way back up.
  ASSERT_EQ(Nodes.size(), 100000u + 2);
  EXPECT_EQ(Nodes[100000].Depth, 100000);
  EXPECT_EQ(Nodes[100000].Text, "<DIV>id=leaf");
  EXPECT_EQ(Nodes[100001].Depth, 0);
}

} // namespace
