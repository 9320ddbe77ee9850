/*
 * Checks BuildTagTree by filling in-memory documents, handing it their dispatch interface and
 * comparing the outline it leaves, where one tab stands for one level of depth. The cases cover
 * attribute text, the choice between body and frames, failing reads and very deep nesting. Besides
 * written-out expectations, a recursive reference walk runs on the same documents, so that the
 * sequence of member reads can be compared as well as the lines.
 */
#include "analysis/TagTree.h"
#include "browser/DocumentModel.h"
#include "platform/OleError.h"
#include "platform/StrUtils.h"
#include "platform/WideString.h"
#include "tests/analysis/ReportMatchers.h"
#include "tests/support/CaseName.h"
#include "tests/support/TestDocument.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

using TLines = std::vector<std::string>;
using TId = TTestDocument::TId;

TLines Tree(TTestDocument& Doc) {
  TOutlineTree Tree;
  BuildTagTree(Doc.Dispatch(), Tree);
  return Tree.Lines();
}

// All three parts are set on the element even when empty, so Node shows that an empty value drops
// its label and its colon.
struct TAttributeCase {
  const char* Name;
  const char16_t *ElementName, *Id, *Class;
  std::string Node;
};

class AttributeTextTest : public testing::TestWithParam<TAttributeCase> {};

TEST_P(AttributeTextTest, PresentPartsJoinedByColons) {
  const TAttributeCase& Case = GetParam();
  TTestDocument Doc;
  Doc.Add(Doc.Body(), u"DIV",
          {{u"name", Case.ElementName}, {u"id", Case.Id}, {u"className", Case.Class}});
  EXPECT_EQ(Tree(Doc), TLines{Case.Node});
}

// In Breaks a CR LF pair becomes one space and so does a lone CR or LF: "\n\r\n" gives two spaces,
// one for the LF and one for the pair. Such a class is still shown, because only an empty value is
// left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttributeTextTest,
    testing::Values(TAttributeCase{"None", u"", u"", u"", "<DIV>"},
                    TAttributeCase{"ClassOnly", u"", u"", u"c", "<DIV>class=c"},
                    TAttributeCase{"IdOnly", u"", u"i", u"", "<DIV>id=i"},
                    TAttributeCase{"NameAndClass", u"n", u"", u"c", "<DIV>name=n:class=c"},
                    TAttributeCase{"All", u"n", u"i", u"c", "<DIV>name=n:id=i:class=c"},
                    TAttributeCase{"NotTrimmed", u" n ", u"\u3000", u"a b",
                                   "<DIV>name= n :id=\u3000:class=a b"},
                    TAttributeCase{"Breaks", u"a\r\nb", u"c\rd\ne", u"\n\r\n",
                                   "<DIV>name=a b:id=c d e:class=  "}),
    CaseName);

// A failed attribute read costs just its own part: the id is still read and, now being first, has
// no colon before it. Member names match without case, so failing classname hits the attribute set
// as className.
TEST(BuildTagTree, FailingAttributeReadsLeaveThePartOut) {
  TTestDocument Doc;
  const auto Div =
      Doc.Add(Doc.Body(), u"DIV", {{u"name", u"n"}, {u"id", u"i"}, {u"className", u"c"}});
  Doc.Fail(Div, u"name");
  Doc.Fail(Div, u"classname");
  EXPECT_EQ(Tree(Doc), TLines{"<DIV>id=i"});
}

// Each element is followed by its whole subtree before its next sibling. The TITLE is absent
// because the walk starts at the children of the body. Tags appear as read, which keeps svg in
// lower case and the spaces around P.
TEST(BuildTagTree, DocumentWithoutFramesShowsTheBodyChildren) {
  TTestDocument Doc;
  Doc.Add(Doc.Head(), u"TITLE");
  const auto Div = Doc.Add(Doc.Body(), u"DIV", {{u"id", u"main"}});
  const auto P = Doc.Add(Div, u"P", {{u"className", u"lead"}});
  Doc.Add(P, u"B");
  Doc.Add(Div, u"UL");
  Doc.Add(Doc.Body(), u"svg");
  Doc.Add(Doc.Body(), u" P ");
  EXPECT_TRUE(SameLines(
      Tree(Doc), {"<DIV>id=main", "\t<P>class=lead", "\t\t<B>", "\t<UL>", "<svg>", "< P >"}));
}

// The trimmed tag must equal FRAME exactly, so " FRAME\t" is dropped while "frame", "FRAMES" and
// "IFRAME" stay. The DIV goes with its FRAME parent instead of moving up a level.
TEST(BuildTagTree, FrameElementsAndWhatIsBelowThemGiveNoNode) {
  TTestDocument Doc;
  const auto Set = Doc.Add(Doc.Body(), u"FRAMESET");
  Doc.Add(Doc.Add(Set, u"FRAME"), u"DIV");
  Doc.Add(Set, u" FRAME\t");
  Doc.Add(Set, u"frame");
  Doc.Add(Set, u"FRAMES");
  Doc.Add(Set, u"IFRAME");
  EXPECT_TRUE(SameLines(Tree(Doc), {"<FRAMESET>", "\t<frame>", "\t<FRAMES>", "\t<IFRAME>"}));
}

// The view starts with a node, so this shows that a build with nothing to add still replaces the
// old content.
TEST(BuildTagTree, EmptyBodyEmptiesTheTree) {
  TTestDocument Doc;
  TOutlineTree View;
  View.LoadFromOutline({{0, "old"}});
  BuildTagTree(Doc.Dispatch(), View);
  EXPECT_TRUE(View.Nodes().empty());
}

// One entry in the frames collection turns the walk from the body to the frames, so the five P
// elements and the IFRAME element give no lines. The frame's line comes from that collection,
// hence the tag <FRAME>.
TEST(BuildTagTree, AnInlineFrameShowsOnlyTheFrame) {
  TTestDocument Doc;
  for (int I = 0; I < 5; ++I)
    Doc.Add(Doc.Body(), u"P");
  Doc.Add(Doc.Body(), u"IFRAME");
  const auto Frame = Doc.AddFrame(Doc.Document(), {{u"name", u"ad"}});
  const auto Inner = Doc.FrameDocument(Frame);
  Doc.Add(Doc.Add(Doc.Body(Inner), u"DIV"), u"SPAN", {{u"id", u"s"}});
  EXPECT_TRUE(SameLines(Tree(Doc), {"<FRAME>name=ad", "\t<DIV>", "\t\t<SPAN>id=s"}));
}

// The choice is made again in each frame's document: outer has frames of its own, so its NOFRAMES
// is passed over, while left and right have none and show their body children.
TEST(BuildTagTree, NestedFrameSets) {
  TTestDocument Doc;
  const auto Outer = Doc.AddFrame(Doc.Document(), {{u"name", u"outer"}, {u"id", u"o"}});
  const auto Left = Doc.AddFrame(Doc.FrameDocument(Outer), {{u"name", u"left"}});
  Doc.Add(Doc.Body(Doc.FrameDocument(Left)), u"UL");
  const auto Right = Doc.AddFrame(Doc.FrameDocument(Outer), {{u"className", u"r"}});
  Doc.Add(Doc.Body(Doc.FrameDocument(Right)), u"P");
  Doc.Add(Doc.Body(Doc.FrameDocument(Outer)), u"NOFRAMES");
  Doc.AddFrame(Doc.Document(), {{u"name", u"empty"}});
  EXPECT_TRUE(SameLines(Tree(Doc), {"<FRAME>name=outer:id=o", "\t<FRAME>name=left", "\t\t<UL>",
                                    "\t<FRAME>class=r", "\t\t<P>", "<FRAME>name=empty"}));
}

// Each case breaks one read on the way from the frame down to the P. The frame or the DIV may have
// been walked by then, yet nothing collected so far may reach the view.
TEST(BuildTagTree, FailingReadsOutsideTheAttributesEndTheWalkAndKeepTheTree) {
  const struct {
    const char* Name;
    void (*Break)(TTestDocument&, TId Frame, TId Div);
  } Cases[] = {
      {"frame document", [](TTestDocument& D, TId F, TId) { D.Fail(F, u"document"); }},
      {"frame body", [](TTestDocument& D, TId F, TId) { D.Fail(D.FrameDocument(F), u"body"); }},
      {"frames item", [](TTestDocument& D, TId, TId) { D.FailItem(D.Frames(D.Document()), 0); }},
      {"children", [](TTestDocument& D, TId, TId E) { D.Fail(E, u"children"); }},
      {"tagname", [](TTestDocument& D, TId, TId E) { D.Fail(E, u"tagName"); }},
      {"length", [](TTestDocument& D, TId, TId E) { D.Fail(D.Children(E), u"length"); }},
      {"item", [](TTestDocument& D, TId, TId E) { D.FailItem(D.Children(E), 0); }},
  };
  for (const auto& Case : Cases) {
    TTestDocument Doc;
    const auto Frame = Doc.AddFrame(Doc.Document());
    const auto Div = Doc.Add(Doc.Body(Doc.FrameDocument(Frame)), u"DIV");
    Doc.Add(Div, u"P");
    Case.Break(Doc, Frame, Div);
    TOutlineTree View;
    View.LoadFromOutline({{0, "previous"}, {1, "analysis"}});
    EXPECT_THROW(BuildTagTree(Doc.Dispatch(), View), EOleError) << Case.Name;
    EXPECT_EQ(View.Lines(), (TLines{"previous", "\tanalysis"})) << Case.Name;
    // A finished build leaves the view expanded, so this also shows that the failed one did not
    // touch the expansion.
    EXPECT_FALSE(View.Expanded()) << Case.Name;
  }
}

TEST(BuildTagTree, EveryNodeExpandedAfterABuild) {
  TTestDocument Doc;
  Doc.Add(Doc.Add(Doc.Body(), u"DIV"), u"P");
  TOutlineTree View;
  BuildTagTree(Doc.Dispatch(), View);
  EXPECT_EQ(View.Nodes().size(), 2u);
  EXPECT_TRUE(View.Expanded());
}

// The walk written as the plain recursion it stands for; the real one must read the same
// members in the same order.
struct TRecursiveWalk {
  TLines Lines;
  // Appends label and value, with a colon only if Text already holds something. An empty value or
  // a failed read adds nothing. This is the one place in the walk that catches EOleError;
  // elsewhere a failure ends it.
  void Part(std::string& Text, const DispatchPtr& Object, std::u16string_view Member,
            const char* Label) {
    try {
      const std::string Value = Utf16ToUtf8(ReadText(Object, Member));
      if (!Value.empty())
        Text += (Text.empty() ? "" : ":") + std::string(Label) + Value;
    } catch (const EOleError&) {
    }
  }
  std::string Attributes(const DispatchPtr& Object) {
    std::string Text;
    Part(Text, Object, u"name", "name=");
    Part(Text, Object, u"id", "id=");
    Part(Text, Object, u"classname", "class=");
    return Text;
  }
  // The order here is what the comparison rests on: length once before the loop, then for each
  // item the attributes, the tag and last the children. A FRAME element therefore still costs
  // three attribute reads and a tag read, but its children are not read.
  void Elements(int Depth, const DispatchPtr& Collection) {
    const std::int32_t Count = ReadLength(Collection);
    for (std::int32_t I = 0; I < Count; ++I) {
      const DispatchPtr Element = Item(Collection, I);
      const std::string Attr = Attributes(Element);
      const std::string Tag = Utf16ToUtf8(ReadText(Element, u"tagname"));
      if (Trim(Tag) == "FRAME")
        continue;
      Lines.push_back(std::string(Depth, '\t') + "<" + Tag + ">" + Attr);
      Elements(Depth + 1, ReadObject(Element, u"children"));
    }
  }
  void Frames(int Depth, const DispatchPtr& Document) {
    const DispatchPtr All = ReadObject(Document, u"frames");
    const std::int32_t Count = ReadLength(All);
    for (std::int32_t I = 0; I < Count; ++I) {
      const DispatchPtr Frame = Item(All, I);
      Lines.push_back(std::string(Depth, '\t') + "<FRAME>" + Attributes(Frame));
      const DispatchPtr Inner = ReadObject(Frame, u"document");
      // This count only picks the branch. Frames then reads the collection and its length again,
      // so a nested document has both twice in the record, and BuildTagTree must match that.
      if (ReadLength(ReadObject(Inner, u"frames")) > 0)
        Frames(Depth + 1, Inner);
      else
        Elements(Depth + 1, ReadObject(ReadObject(Inner, u"body"), u"children"));
    }
  }
  void Build(const DispatchPtr& Document) {
    if (ReadLength(ReadObject(Document, u"frames")) == 0)
      Elements(0, ReadObject(ReadObject(Document, u"body"), u"children"));
    else
      Frames(0, Document);
  }
};

// Mixes a FRAME element whose child must stay unread with three A elements that each have one
// failing attribute. Seed picks the A that fails on id instead of name: Seed 1 gives name, id,
// name.
void FillMixed(TTestDocument& Doc, TId Document, int Seed) {
  const auto Body = Doc.Body(Document);
  const auto A = Doc.Add(Body, u"DIV", {{u"id", u"a"}});
  const auto B = Doc.Add(A, u"FRAME");
  Doc.Add(B, u"P");
  const auto C = Doc.Add(A, u"UL", {{u"className", u"c"}});
  for (int I = 0; I < 3; ++I)
    Doc.Fail(Doc.Add(Doc.Add(C, u"LI", {{u"name", u"n"}}), u"A"), I == Seed ? u"id" : u"name");
  Doc.Add(Body, u"P");
}

TEST(BuildTagTree, ReadsInTheOrderOfTheRecursiveWalk) {
  TTestDocument Plain;
  FillMixed(Plain, Plain.Document(), 1);
  // Framed takes both branches: f1 holds two frames, one filled and one with an empty body, and
  // the second top-level frame shows its body directly.
  TTestDocument Framed;
  const auto F1 = Framed.AddFrame(Framed.Document(), {{u"name", u"f1"}});
  const auto F11 = Framed.AddFrame(Framed.FrameDocument(F1), {{u"id", u"f11"}});
  FillMixed(Framed, Framed.FrameDocument(F11), 0);
  Framed.AddFrame(Framed.FrameDocument(F1));
  FillMixed(Framed, Framed.FrameDocument(Framed.AddFrame(Framed.Document())), 2);

  for (TTestDocument* Doc : {&Plain, &Framed}) {
    Doc->RecordReads();
    TRecursiveWalk Reference;
    Reference.Build(Doc->Dispatch());
    // Copied before RecordReads is called again, since the second record must hold the reads of
    // BuildTagTree alone.
    const std::vector<std::string> Expected = Doc->Reads();
    Doc->RecordReads();
    TOutlineTree View;
    BuildTagTree(Doc->Dispatch(), View);
    EXPECT_EQ(Doc->Reads(), Expected);
    EXPECT_TRUE(SameLines(View.Lines(), Reference.Lines));
  }
}

// A walk that used a call per level could run out of stack here. Odd levels are SPAN, so the
// deepest, 99999, is a SPAN, and it alone has an id that is not empty.
TEST(BuildTagTree, HundredThousandLevelsDeep) {
  constexpr int Depth = 100000;
  TTestDocument Doc;
  auto Parent = Doc.Body();
  for (int I = 0; I < Depth; ++I)
    Parent = Doc.Add(Parent, I % 2 ? u"SPAN" : u"DIV", {{u"id", I == Depth - 1 ? u"last" : u""}});
  TOutlineTree View;
  BuildTagTree(Doc.Dispatch(), View);
  const auto& Nodes = View.Nodes();
  ASSERT_EQ(Nodes.size(), std::size_t{Depth});
  for (int I = 0; I < Depth; ++I)
    ASSERT_EQ(Nodes[I].Depth, I);
  EXPECT_EQ(Nodes[1].Text, "<SPAN>");
  EXPECT_EQ(Nodes.back().Text, "<SPAN>id=last");
  EXPECT_TRUE(View.Expanded());
}

// The same depth through frame documents: each has one frame except the innermost, which has none
// and shows its P. That makes 100000 frame nodes at depths 0 to 99999 and the P at 100000.
TEST(BuildTagTree, HundredThousandFramesDeep) {
  constexpr int Depth = 100000;
  TTestDocument Doc;
  auto Document = Doc.Document();
  for (int I = 0; I < Depth; ++I)
    Document = Doc.FrameDocument(Doc.AddFrame(Document));
  Doc.Add(Doc.Body(Document), u"P");
  TOutlineTree View;
  BuildTagTree(Doc.Dispatch(), View);
  const auto& Nodes = View.Nodes();
  ASSERT_EQ(Nodes.size(), std::size_t{Depth + 1});
  EXPECT_EQ(Nodes[Depth - 1].Text, "<FRAME>");
  EXPECT_EQ(Nodes[Depth - 1].Depth, Depth - 1);
  EXPECT_EQ(Nodes.back().Text, "<P>");
  EXPECT_EQ(Nodes.back().Depth, Depth);
}

} // namespace
