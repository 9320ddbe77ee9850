/*
 * Checks the in-memory document that stands in for a browser's, filling it through its own methods
 * and reading it back through helpers such as ReadText, ReadObject and Item. It pins down the
 * behaviour tests can build on: names matched without case, document order, failures aimed at a
 * single read, a record of reads, and objects that outlive the TTestDocument they came from.
 */
#include "tests/support/TestDocument.h"
#include "browser/DocumentModel.h"
#include "platform/OleError.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

TEST(TTestDocument, AnswersTheDocumentModelByNameWithoutCase) {
  TTestDocument Doc;
  Doc.Set(Doc.Document(), u"URL", u"http://x.test/");
  const auto Div = Doc.Add(Doc.Body(), u"DIV", {{u"className", u"c"}});
  Doc.Add(Div, u"P");
  const DispatchPtr D = Doc.Dispatch();
  EXPECT_EQ(ReadText(D, u"url"), u"http://x.test/");
  const DispatchPtr Children = ReadObject(ReadObject(D, u"BODY"), u"children");
  ASSERT_EQ(ReadLength(Children), 1);
  const DispatchPtr First = Item(Children, 0);
  EXPECT_EQ(ReadText(First, u"TAGNAME"), u"DIV");
  EXPECT_EQ(ReadText(First, u"classname"), u"c");
  // On an element an id that was not set reads as empty text, whereas an unknown member throws.
  EXPECT_EQ(ReadText(First, u"id"), u"");
  EXPECT_EQ(ReadLength(ReadObject(First, u"children")), 1);
  EXPECT_THROW(ReadText(First, u"nosuchmember"), EOleError);
  EXPECT_THROW(Item(Children, 1), EOleError); // null item
}

// The head comes before the body and a parent before its child, whatever the order of the Add
// calls: the element added last, in the head, is read first.
TEST(TTestDocument, TagsGivesElementsInDocumentOrder) {
  TTestDocument Doc;
  const auto A = Doc.Add(Doc.Body(), u"B", {{u"innerText", u"1"}});
  Doc.Add(A, u"b", {{u"innerText", u"2"}});
  Doc.Add(Doc.Body(), u"B", {{u"innerText", u"3"}});
  Doc.Add(Doc.Head(), u"B", {{u"innerText", u"0"}});
  const DispatchPtr Bs = Tags(ReadObject(Doc.Dispatch(), u"all"), u"b");
  ASSERT_EQ(ReadLength(Bs), 4);
  std::u16string Order;
  for (int I = 0; I < 4; ++I)
    Order += ReadText(Item(Bs, I), u"innerText");
  EXPECT_EQ(Order, u"0123");
  EXPECT_EQ(Doc.Nth(Doc.Document(), u"B", 1), A);
  // Nth counts from 0, so 0 is the B in the head and 1 is A. Ids are given out in sequence, which
  // makes the element added right after A equal to A + 1.
  EXPECT_EQ(Doc.Nth(Doc.Document(), u"B", 2), A + 1);
}

// A failure is tied to one member of one object or one index of one collection. The second H2 is
// still reached through Tags although item 1 of the body's children fails.
TEST(TTestDocument, SingleReadsFailOnDemand) {
  TTestDocument Doc;
  for (int I = 0; I < 3; ++I)
    Doc.Add(Doc.Body(), u"H2", {{u"innerText", u"x"}});
  Doc.Fail(Doc.Nth(Doc.Document(), u"h2", 2), u"innerText");
  Doc.FailItem(Doc.Children(Doc.Body()), 1);
  const DispatchPtr H2 = Tags(ReadObject(Doc.Dispatch(), u"all"), u"h2");
  EXPECT_EQ(ReadText(Item(H2, 1), u"innerText"), u"x");
  EXPECT_THROW(ReadText(Item(H2, 2), u"INNERTEXT"), EOleError);
  const DispatchPtr Children = ReadObject(ReadObject(Doc.Dispatch(), u"body"), u"children");
  EXPECT_NO_THROW(Item(Children, 0));
  EXPECT_THROW(Item(Children, 1), EOleError);

  const auto Frame = Doc.AddFrame(Doc.Document(), {{u"name", u"f"}});
  Doc.Fail(Frame, u"document");
  const DispatchPtr Window = Item(ReadObject(Doc.Dispatch(), u"frames"), 0);
  EXPECT_EQ(ReadText(Window, u"name"), u"f");
  EXPECT_THROW(ReadText(Window, u"id"), EOleError); // a window has no id unless set
  EXPECT_THROW(ReadObject(Window, u"document"), EOleError);
}

TEST(TTestDocument, RecordsReadsInOrder) {
  TTestDocument Doc;
  const auto Para = Doc.Add(Doc.Body(), u"P");
  Doc.RecordReads();
  const DispatchPtr Children = ReadObject(ReadObject(Doc.Dispatch(), u"body"), u"children");
  ReadText(Item(Children, 0), u"tagName");
  // Entries have the form id.member, with 0 for the document. Asking for these ids adds nothing to
  // the record, so it still holds just the four reads above.
  const auto Body = std::to_string(Doc.Body());
  const auto Coll = std::to_string(Doc.Children(Doc.Body()));
  const auto P = std::to_string(Para);
  EXPECT_EQ(Doc.Reads(), (std::vector<std::string>{"0.body", Body + ".children", Coll + ".item(0)",
                                                   P + ".tagName"}));
}

TEST(TTestDocument, DeepDocumentBuildsAndGoesAwayWithoutRecursion) {
  DispatchPtr Kept;
  {
    TTestDocument Doc;
    auto Parent = Doc.Body();
    for (int I = 0; I < 100000; ++I)
      Parent = Doc.Add(Parent, u"DIV");
    Kept = Doc.Dispatch(Parent);
  }
  // Objects handed out keep the arena alive.
  EXPECT_EQ(ReadText(Kept, u"tagName"), u"DIV");
  // Lets go of the last reference held here. A release that recursed through the 100000 nested
  // elements could exhaust the stack.
  Kept.reset();
}

} // namespace
