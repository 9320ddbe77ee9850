/*
 * Runs BuildTagTree against the GTK tree control instead of the plain outline, to see that the
 * lines, the expansion and the keeping of old nodes after a failure hold there too.
 */
#include "analysis/TagTree.h"
#include "platform/OleError.h"
#include "platform/TreeView.h"
#include "tests/support/Display.h"
#include "tests/support/TestDocument.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Rows without children are passed over, because GTK does not expand them and row_expanded would
// report false.
bool AllExpanded(TTreeView& Tree) {
  bool All = true;
  Tree.View().get_model()->foreach_iter([&](const Gtk::TreeIter& Row) {
    if (!Row->children().empty() &&
        !Tree.View().row_expanded(Tree.View().get_model()->get_path(Row)))
      All = false;
    // Returning true would stop foreach_iter at this row and leave the rest unchecked.
    return false;
  });
  return All;
}

TEST(TagTreeView, BuildShowsTheOutlineFullyExpanded) {
  QUORVEL_REQUIRE_DISPLAY();
  TTestDocument Doc;
  const auto Frame = Doc.AddFrame(Doc.Document(), {{u"name", u"main"}});
  const auto Div = Doc.Add(Doc.Body(Doc.FrameDocument(Frame)), u"DIV", {{u"id", u"d"}});
  Doc.Add(Doc.Add(Div, u"UL"), u"LI", {{u"className", u"x\r\ny"}});
  TTreeView View;
  BuildTagTree(Doc.Dispatch(), View);
  EXPECT_EQ(View.Lines(), (std::vector<std::string>{"<FRAME>name=main", "\t<DIV>id=d", "\t\t<UL>",
                                                    "\t\t\t<LI>class=x y"}));
  EXPECT_TRUE(AllExpanded(View));
}

// The first build succeeds, so there are real rows to lose; the failed one must leave both their
// text and their expansion.
TEST(TagTreeView, RefusedFrameDocumentKeepsThePreviousNodes) {
  QUORVEL_REQUIRE_DISPLAY();
  TTestDocument Good;
  Good.Add(Good.Add(Good.Body(), u"DIV"), u"P");
  TTreeView View;
  BuildTagTree(Good.Dispatch(), View);
  TTestDocument Bad;
  Bad.Fail(Bad.AddFrame(Bad.Document()), u"document");
  EXPECT_THROW(BuildTagTree(Bad.Dispatch(), View), EOleError);
  EXPECT_EQ(View.Lines(), (std::vector<std::string>{"<DIV>", "\t<P>"}));
  EXPECT_TRUE(AllExpanded(View));
}

} // namespace
