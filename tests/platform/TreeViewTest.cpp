/*
 * Runs the tree widget in a live GTK main loop and compares three views of it: the tree's own
 * lines and nodes, the model GTK reads, and the rows the view has open. Large outlines are shown
 * and expanded in steps by the main loop, so a test either waits until Expanding is false or makes
 * a query such as Item, which finishes the work first. Loads replace all nodes or, when the depth
 * rule is broken, none. Nodes added by hand, expand events and state images are checked on the
 * same widget.
 */
#include "platform/TreeView.h"
#include "platform/OleError.h"
#include "tests/support/Display.h"
#include "tests/support/Keys.h"
#include "tests/support/MainLoop.h"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <sstream>

using namespace Quorvel;

namespace {

class TTreeViewTest : public testing::Test {
protected:
  void SetUp() override { QUORVEL_REQUIRE_DISPLAY(); }

  static void Load(TTreeView& Tree, const std::string& Text) {
    std::istringstream Stream(Text);
    Tree.LoadFromStream(Stream);
  }

  // Every row with children is expanded.
  static bool AllExpanded(TTreeView& Tree) {
    // Rows without children are passed over, since GTK never reports them as expanded. The
    // callback returns false because true would end the walk at that row.
    bool All = true;
    Tree.View().get_model()->foreach_path([&](const Gtk::TreePath& Path) {
      const auto Row = Tree.View().get_model()->get_iter(Path);
      if (!Row->children().empty() && !Tree.View().row_expanded(Path))
        All = false;
      return false;
    });
    return All;
  }
};

// DIV comes after a row at depth 3 but has depth 1, so it belongs under HTML again. The last load,
// of an empty text, has to leave no row from the earlier ones.
TEST_F(TTreeViewTest, LoadReplacesAllNodesWithTheParentRules) {
  TTreeView Tree;
  Load(Tree, "old\r\n\told child\r\n");
  Load(Tree, "<HTML>\r\n\t<HEAD>\r\n\t<BODY>\r\n\t\t<P>\r\n\t\t\t<B>\r\n\t<DIV>\r\n<X>\r\n");
  EXPECT_EQ(Tree.Lines(), (std::vector<std::string>{"<HTML>", "\t<HEAD>", "\t<BODY>", "\t\t<P>",
                                                    "\t\t\t<B>", "\t<DIV>", "<X>"}));
  EXPECT_EQ(Tree.Count(), 7);
  Load(Tree, "");
  EXPECT_EQ(Tree.Count(), 0);
}

// The view's model, read only through GTK's own tree model calls.
std::vector<std::string> ModelLines(TTreeView& Tree) {
  GtkTreeModel* Model = gtk_tree_view_get_model(Tree.View().gobj());
  std::vector<std::string> Lines;
  gtk_tree_model_foreach(
      Model,
      [](GtkTreeModel* M, GtkTreePath* Path, GtkTreeIter* Iter, gpointer Data) -> gboolean {
        // GTK hands out its own copy of the string, which has to be freed here. A top-level path
        // has depth 1, so one is taken off to get the number of tabs.
        gchar* Text = nullptr;
        gtk_tree_model_get(M, Iter, 0, &Text, -1);
        static_cast<std::vector<std::string>*>(Data)->push_back(
            std::string(static_cast<std::size_t>(gtk_tree_path_get_depth(Path) - 1), '\t') + Text);
        g_free(Text);
        return FALSE;
      },
      &Lines);
  return Lines;
}

// The outline is a with children b and d, c under b, and e with child f. Path 0:1 is therefore d,
// its parent a has two children, and the row before it is b.
TEST_F(TTreeViewTest, ModelAnswersGtkLikeTheOutline) {
  TTreeView Tree;
  Load(Tree, "a\n\tb\n\t\tc\n\td\ne\n\tf\n");
  EXPECT_EQ(ModelLines(Tree), Tree.Lines());
  GtkTreeModel* Model = gtk_tree_view_get_model(Tree.View().gobj());
  EXPECT_EQ(gtk_tree_model_iter_n_children(Model, nullptr), 2);
  GtkTreeIter D, Parent, Back, Child;
  GtkTreePath* Path = gtk_tree_path_new_from_string("0:1");
  ASSERT_TRUE(gtk_tree_model_get_iter(Model, &D, Path));
  GtkTreePath* Again = gtk_tree_model_get_path(Model, &D);
  EXPECT_EQ(gtk_tree_path_compare(Path, Again), 0);
  gtk_tree_path_free(Again);
  gtk_tree_path_free(Path);
  EXPECT_FALSE(gtk_tree_model_iter_has_child(Model, &D));
  ASSERT_TRUE(gtk_tree_model_iter_parent(Model, &Parent, &D));
  EXPECT_EQ(gtk_tree_model_iter_n_children(Model, &Parent), 2);
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(Model, &Child, &Parent, 0));
  // Works on a copy because iter_previous changes the iterator it is given, while D has to stay
  // valid.
  Back = D;
  ASSERT_TRUE(gtk_tree_model_iter_previous(Model, &Back));
  // user_data is what the model stores to identify a row, so equal values mean that both ways lead
  // to b.
  EXPECT_EQ(Back.user_data, Child.user_data);
  // Children are counted from 0, so 2 is one past the end. Next, a top-level row has no parent,
  // and path 1:5 asks for a sixth child of e, which has one.
  EXPECT_FALSE(gtk_tree_model_iter_nth_child(Model, &Child, &Parent, 2));
  EXPECT_FALSE(gtk_tree_model_iter_parent(Model, &Child, &Parent));
  GtkTreePath* Missing = gtk_tree_path_new_from_string("1:5");
  EXPECT_FALSE(gtk_tree_model_get_iter(Model, &Child, Missing));
  gtk_tree_path_free(Missing);
}

TEST_F(TTreeViewTest, DepthJumpFailsAndKeepsThePreviousNodes) {
  TTreeView Tree;
  Load(Tree, "keep\r\n\tme\r\n");
  EXPECT_THROW(Load(Tree, "a\r\n\t\tb\r\n"), EOleError);
  EXPECT_THROW(Tree.LoadFromOutline({{1, "a"}}), EOleError);
  EXPECT_EQ(Tree.Lines(), (std::vector<std::string>{"keep", "\tme"}));
  // The model is compared too, because the refused load must not have emptied or half filled it.
  EXPECT_EQ(ModelLines(Tree), Tree.Lines());
}

TEST_F(TTreeViewTest, FullExpandLeavesEveryNodeExpanded) {
  TTreeView Tree;
  Load(Tree, "a\n\tb\n\t\tc\n\td\n\t\te\n\t\t\tf\ng\n\th\n");
  EXPECT_FALSE(AllExpanded(Tree));
  Tree.FullExpand();
  EXPECT_TRUE(AllExpanded(Tree));
  // Loads again after an expansion, to show that the second FullExpand does its work anew for the
  // new rows.
  Load(Tree, "x\n\ty\n");
  Tree.FullExpand();
  EXPECT_TRUE(AllExpanded(Tree));
}

TEST_F(TTreeViewTest, ManyRowsInOneLoad) {
  TTreeView Tree;
  std::vector<TOutlineLine> Lines;
  Lines.reserve(100000);
  for (int I = 0; I < 100000; ++I)
    Lines.push_back({I % 4, "<DIV>id=" + std::to_string(I)});
  Tree.LoadFromOutline(Lines);
  Tree.FullExpand();
  EXPECT_EQ(Tree.Count(), 100000);
  // 0:0:0 is the third row of the first chain and the deepest one there that has a child.
  EXPECT_TRUE(Tree.View().row_expanded(Gtk::TreePath("0:0:0"))) << "the top opens at once";
  EXPECT_TRUE(QuorvelTest::WaitFor([&] { return !Tree.Expanding(); }));
  EXPECT_TRUE(AllExpanded(Tree));

  Tree.LoadFromOutline(Lines);
  Tree.FullExpand();
  ASSERT_TRUE(Tree.Expanding());
  // 99,996 is a multiple of four, so this is the top row of the last chain, far from where the
  // opening begins. The answer is right only if all the steps before it have been done.
  EXPECT_TRUE(Tree.Item(99996)->Expanded()) << "a query finishes the opening";
  EXPECT_FALSE(Tree.Expanding());
  EXPECT_TRUE(AllExpanded(Tree));
}

// Asks the model directly with no parent, which counts top-level rows, because a query through the
// tree would first show the rest and hide what is being measured.
int ShownRoots(TTreeView& Tree) {
  return gtk_tree_model_iter_n_children(gtk_tree_view_get_model(Tree.View().gobj()), nullptr);
}

// A body of many children: the first top-level rows show at once, the others in steps, each
// with its children; a query shows the rest first.
TEST_F(TTreeViewTest, ManyTopLevelRowsShowInSteps) {
  TTreeView Tree;
  std::vector<TOutlineLine> Lines;
  for (int I = 0; I < 30000; ++I) {
    Lines.push_back({0, "<P>" + std::to_string(I)});
    Lines.push_back({1, "<B>"});
  }
  Tree.LoadFromOutline(Lines);
  EXPECT_LT(ShownRoots(Tree), 30000);
  EXPECT_GT(ShownRoots(Tree), 0);
  Tree.FullExpand();
  // Count gives all 60,000 nodes at once, however many rows are shown so far.
  EXPECT_EQ(Tree.Count(), 60000);
  EXPECT_TRUE(QuorvelTest::WaitFor([&] { return !Tree.Expanding(); }));
  EXPECT_EQ(ShownRoots(Tree), 30000);
  EXPECT_EQ(ModelLines(Tree), Tree.Lines());
  EXPECT_TRUE(AllExpanded(Tree));

  Tree.LoadFromOutline(Lines);
  ASSERT_LT(ShownRoots(Tree), 30000);
  // Node 59,998 is the last top-level row, number 29,999. It is closed because FullExpand was not
  // called after this load.
  EXPECT_FALSE(Tree.Item(59998)->Expanded()) << "a query shows every row first";
  EXPECT_EQ(ShownRoots(Tree), 30000);
  EXPECT_EQ(ModelLines(Tree), Tree.Lines());
}

// A key goes to the tree as it is once whole: deep, opening in steps, or wide, showing its
// top-level rows in steps.
TEST_F(TTreeViewTest, AKeyInATreeStillOpeningActsOnTheWholeOpenTree) {
  // Deep has a single top-level row with 40,000 rows below it, so its work is opening. Wide has
  // 100,000 top-level rows with no children, so its work is showing them.
  std::vector<TOutlineLine> Deep{{0, "root"}}, Wide;
  for (int I = 0; I < 20000; ++I) {
    Deep.push_back({1, "branch"});
    Deep.push_back({2, "leaf"});
  }
  Wide.assign(100000, {0, "row"});
  for (const auto& Lines : {Deep, Wide}) {
    Gtk::Window Window;
    Window.set_default_size(300, 300);
    TTreeView Tree;
    Window.add(Tree);
    Window.show_all();
    QuorvelTest::FocusWindow(Window);
    // The window and then the tree need the focus, or the key press would not reach the tree.
    Tree.View().grab_focus();
    Tree.LoadFromOutline(Lines);
    Tree.FullExpand();
    ASSERT_TRUE(Tree.Expanding() || ShownRoots(Tree) < 20000);
    QuorvelTest::PressKeys("End");
    // Selected gives an index into the whole outline, so End must land on 40,000 in the deep tree
    // and on 99,999 in the wide one.
    EXPECT_EQ(Tree.Selected(), static_cast<int>(Lines.size()) - 1)
        << "the last row of the open tree";
  }
}

// Each row is one level deeper than the last, down to 1,499, but rows from 1,000 on are all shown
// at depth 1,000. The final row returns to depth 0 to check that the limit does not upset what
// follows.
TEST_F(TTreeViewTest, NodesBelowLevelThousandAreShownAtIt) {
  TTreeView Tree;
  std::vector<TOutlineLine> Lines;
  for (int I = 0; I < 1500; ++I)
    Lines.push_back({I, "<DIV>"});
  Lines.push_back({0, "<P>"});
  Tree.LoadFromOutline(Lines);
  Tree.FullExpand();
  const std::vector<std::string> Shown = Tree.Lines();
  ASSERT_EQ(Shown.size(), 1501u);
  EXPECT_EQ(Shown[999], std::string(999, '\t') + "<DIV>");
  EXPECT_EQ(Shown[1000], std::string(1000, '\t') + "<DIV>");
  EXPECT_EQ(Shown[1499], std::string(1000, '\t') + "<DIV>");
  EXPECT_EQ(Shown[1500], "<P>");
  EXPECT_EQ(ModelLines(Tree), Shown);
  EXPECT_TRUE(AllExpanded(Tree));
}

// Notes the nodes of the tree's expand and collapse events.
class TExpandLog : public TObject {
public:
  // The sign tells opening from closing, so one list holds both kinds of event in the order they
  // came.
  void Expanded(TObject*, TTreeNode* Node) { Log.push_back("+" + Node->Text()); }
  void Collapsed(TObject*, TTreeNode* Node) { Log.push_back("-" + Node->Text()); }
  std::vector<std::string> Log;
};

// x goes straight to the view, and B and z arrive together when the update ends. "later" is added
// last but belongs under A, which moves B from index 2 to 3.
TEST_F(TTreeViewTest, NodesAddedOneByOneReachTheViewAtOnceOrAfterAnUpdate) {
  TTreeView Tree;
  TTreeNode* A = Tree.Add("A");
  Tree.AddChild(A, "x");
  Tree.BeginUpdate();
  TTreeNode* B = Tree.Add("B");
  Tree.AddChild(B, "z");
  Tree.EndUpdate();
  Tree.AddChild(A, "later");
  EXPECT_EQ(Tree.Lines(), (std::vector<std::string>{"A", "\tx", "\tlater", "B", "\tz"}));
  EXPECT_EQ(ModelLines(Tree), Tree.Lines());
  EXPECT_EQ(Tree.Item(3), B);
  EXPECT_EQ(B->AbsoluteIndex(), 3);
  EXPECT_EQ(Tree.Item(2)->Parent(), A);
  // Five nodes have indexes 0 to 4, so 5 gives null.
  EXPECT_EQ(Tree.Item(5), nullptr);
  Tree.LoadFromOutline({{0, "new"}});
  EXPECT_EQ(Tree.Count(), 1);
  EXPECT_EQ(Tree.Item(0)->Text(), "new");
}

TEST_F(TTreeViewTest, ExpandedNodesStayExpandedUnderACollapsedAncestor) {
  TTreeView Tree;
  TExpandLog Log;
  Tree.OnExpanded = TTVExpandedEvent::Of<&TExpandLog::Expanded>(&Log);
  Tree.OnCollapsed = TTVExpandedEvent::Of<&TExpandLog::Collapsed>(&Log);
  TTreeNode* A = Tree.Add("A");
  TTreeNode* B = Tree.AddChild(A, "B");
  Tree.AddChild(B, "C");
  // The false opens only the row itself and not the rows below it, so B needs a call of its own.
  Tree.View().expand_row(Gtk::TreePath("0"), false);
  Tree.View().expand_row(Gtk::TreePath("0:0"), false);
  Tree.View().collapse_row(Gtk::TreePath("0"));
  // GTK drops the open state of rows below a collapsed one, so the node has to remember it. When A
  // opens again, B is reopened from that memory without an event of its own, and the log gains
  // only "+A".
  EXPECT_TRUE(B->Expanded());
  Tree.View().expand_row(Gtk::TreePath("0"), false);
  EXPECT_TRUE(Tree.View().row_expanded(Gtk::TreePath("0:0"))) << "B opens again with A";
  EXPECT_EQ(Log.Log, (std::vector<std::string>{"+A", "+B", "-A", "+A"}));
  Tree.BeginUpdate();
  Tree.Add("D");
  Tree.EndUpdate();
  EXPECT_TRUE(Tree.View().row_expanded(Gtk::TreePath("0:0"))) << "an update keeps what was open";
  // Rows reopened after the update raise no events either, so the log keeps its four entries.
  EXPECT_EQ(Log.Log.size(), 4u);
}

TEST_F(TTreeViewTest, StateImagesByStateIndexAndTheSettings) {
  TTreeView Tree;
  TImageList Images(16, 16);
  for (int I = 0; I < 4; ++I)
    Images.Add(Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, 16, 16));
  Tree.SetStateImages(&Images);
  TTreeNode* Node = Tree.Add("n");
  EXPECT_EQ(Node->StateIndex(), 0);
  // Picks the last of the four images, numbered from 0; a new node starts at 0.
  Node->SetStateIndex(3);
  EXPECT_EQ(Node->StateIndex(), 3);
  EXPECT_FALSE(Tree.ReadOnly());
  Tree.SetReadOnly(true);
  EXPECT_TRUE(Tree.ReadOnly());
  Tree.SetIndent(19);
  // GTK adds the expander and half the separator to the indentation of each level, so the widget
  // may set only what remains. With an expander of 14 and a separator of 2, for example, that is
  // 19 - 14 - 1 = 4.
  gint Size = 0, Separator = 0;
  gtk_widget_style_get(GTK_WIDGET(Tree.View().gobj()), "expander-size", &Size,
                       "horizontal-separator", &Separator, nullptr);
  EXPECT_EQ(Tree.View().get_level_indentation() + Size + Separator / 2, 19)
      << "each level 19 pixels to the right of its parent";
}

} // namespace
