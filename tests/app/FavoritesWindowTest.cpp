// The favourites pane of the main window, driven with real pointer input through the X
// display (xdotool) on fake engines: the pane that A_Favorite opens, folders opened and
// closed, and double clicks on links and beside them.
#include "app/Umain.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/Display.h"
#include "tests/support/FakeEngine.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Sends pointer input through xdotool to a shown main window and reads back what the tree and the
// fake engines made of it. SetUp writes the shortcut files before it builds the form, then opens
// the pane and waits for its width, because clicks are aimed at allocated geometry. A node becomes
// a tree path in PathOf, a point in ClientPoint and a screen position in Pointer. Engines gathers
// the tabs' fakes in order of creation, and the tests count the Navigate2 calls in them.
std::string Shortcut(const std::string& Address) {
  return "[DEFAULT]\r\nBASEURL=" + Address + "\r\n[InternetShortcut]\r\nURL=" + Address + "\r\n";
}

// The order is the index into Offsets in ClientPoint, so a new spot needs its offset at the same
// place.
enum TSpot { OnLabel, OnStateIcon, RightOfLabel, OnExpander, InIndent };

class FavoritesWindowTest : public testing::Test {
protected:
  void SetUp() override {
    QUORVEL_REQUIRE_DISPLAY();
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "xdotool is needed for real pointer input";
    // Favorites: folder A with x (its address holds "="), folder B with z, then the link y.
    Temp.Write("quorvel/Favorites/A/x.url", Shortcut("http://x.test/?q=a=b&c=d"));
    Temp.Write("quorvel/Favorites/B/z.url", "[InternetShortcut]\r\nURL=http://z.test/\r\n");
    Temp.Write("quorvel/Favorites/y.url", Shortcut("http://y.test/"));
    Form = std::make_unique<TForm1>(RecordingFactory(Engines));
    Form->show();
    Settle();
    Click(*Form->ToolButton2);
    ASSERT_TRUE(WaitFor([&] { return Form->Panel1.get_allocated_width() == 200; }));
    Settle();
  }
  // GoogleTest runs this even when SetUp skipped, with Form still null. The window goes here,
  // before the other members are destroyed.
  void TearDown() override { Form.reset(); }

  TTreeView& Tree() { return Form->TreeView2; }
  // Gives the first node with this text, so the names in the fixture must differ. A missing one
  // records a failure and gives null, without ending the test.
  TTreeNode* Node(const std::string& Text) {
    for (int I = 0; I < Tree().Count(); ++I)
      if (Tree().Item(I)->Text() == Text)
        return Tree().Item(I);
    ADD_FAILURE() << "no node " << Text;
    return nullptr;
  }
  // A point of a node's row in the view's own coordinates.
  void ClientPoint(TTreeNode* N, TSpot Spot, int& X, int& Y) {
    Gtk::TreeView& View = Tree().View();
    Gdk::Rectangle Cell;
    // PathOf returns a newly allocated path; false lets the wrapper adopt and free it instead of
    // copying it.
    View.get_cell_area(Gtk::TreePath(PathOf(N), false), *View.get_column(0), Cell);
    gint Size = 0, Separator = 0;
    gtk_widget_style_get(GTK_WIDGET(View.gobj()), "expander-size", &Size, "horizontal-separator",
                         &Separator, nullptr);
    const int Expander = Size + Separator / 2;
    // Offsets count from the cell's left edge: the icon's 16 pixels, then the label. The expander
    // and the indent lie left of the cell, so theirs are negative. With an expander size of 14 and
    // a separator of 2, Expander is 15, which gives -7 and -18.
    const int Offsets[] = {16 + 8, 8, Cell.get_width() - 4, -Expander / 2, -Expander - 3};
    View.convert_bin_window_to_widget_coords(Cell.get_x() + Offsets[Spot],
                                             Cell.get_y() + Cell.get_height() / 2, X, Y);
  }
  // The node's path among the rows, worked out from its place under its parents.
  GtkTreePath* PathOf(TTreeNode* N) {
    // Walks from the node up to its root and counts at each level the siblings with a lower
    // AbsoluteIndex. If A is listed before B, node z has place 0 under B and B has place 1, so the
    // path is 1, 0; inserting at the front puts the root first.
    std::vector<int> Indices;
    for (TTreeNode* At = N; At != nullptr; At = At->Parent()) {
      int Place = 0;
      for (int I = 0; I < Tree().Count(); ++I)
        if (Tree().Item(I)->Parent() == At->Parent() && Tree().Item(I) != At &&
            Tree().Item(I)->AbsoluteIndex() < At->AbsoluteIndex())
          ++Place;
      Indices.insert(Indices.begin(), Place);
    }
    return gtk_tree_path_new_from_indicesv(Indices.data(), Indices.size());
  }
  void Pointer(TTreeNode* N, TSpot Spot, const std::string& Clicks) {
    int X = 0, Y = 0;
    ClientPoint(N, Spot, X, Y);
    int OriginX = 0, OriginY = 0;
    Tree().View().get_window()->get_origin(OriginX, OriginY);
    const std::string Command = "xdotool mousemove " + std::to_string(OriginX + X) + " " +
                                std::to_string(OriginY + Y) + " " + Clicks;
    ASSERT_EQ(std::system(Command.c_str()), 0) << Command;
    Settle(0.3);
  }
  // 40 ms keeps both clicks within the double-click time. Pointer then settles for only 0.3 s, so
  // a test that clicks again adds its own Settle(0.5), or the next press could count towards this
  // pair.
  void DoubleClick(TTreeNode* N, TSpot Spot) { Pointer(N, Spot, "click --repeat 2 --delay 40 1"); }
  void SingleClick(TTreeNode* N, TSpot Spot) {
    Pointer(N, Spot, "click 1");
    Settle(0.5); // beyond the double-click time, so the next click starts anew
  }
  // Closed tabs count too, since Engines keeps their fakes.
  std::size_t Navigations() const {
    std::size_t Count = 0;
    for (const auto& Engine : Engines)
      Count += Engine->CountOf("Navigate2");
    return Count;
  }

  TDataHome Temp;
  TErrorLog Errors;
  std::vector<std::shared_ptr<TFakeEngine>> Engines;
  std::unique_ptr<TForm1> Form;
};

TEST_F(FavoritesWindowTest, ThePaneShowsTheFolderAsTheAccessibilityTreeSeesIt) {
  // The folders come in the order the folder lists them, each with its link; y comes last.
  const std::vector<std::string> Lines = Tree().Lines();
  EXPECT_TRUE(Lines == (std::vector<std::string>{"A", "\tx", "B", "\tz", "y"}) ||
              Lines == (std::vector<std::string>{"B", "\tz", "A", "\tx", "y"}))
      << testing::PrintToString(Lines);
  EXPECT_EQ(Form->FavoriteUrls->Count(), 3);
  // The key is the node's AbsoluteIndex, 1 or 3 depending on the folder order. The address has
  // equals signs of its own, so the entry must be split at the first one.
  EXPECT_EQ(Form->FavoriteUrls->Values(std::to_string(Node("x")->AbsoluteIndex())),
            "http://x.test/?q=a=b&c=d");
  EXPECT_EQ(Form->FavoriteUrls->Values(std::to_string(Node("z")->AbsoluteIndex())),
            "http://z.test/");
  // y is the fifth node in either folder order, hence index 4.
  EXPECT_EQ(Form->FavoriteUrls->Strings(2), "4=http://y.test/");
  AtkObject* Accessible = gtk_widget_get_accessible(GTK_WIDGET(Tree().View().gobj()));
  ASSERT_NE(Accessible, nullptr);
  EXPECT_EQ(atk_object_get_role(Accessible), ATK_ROLE_TREE_TABLE);
  EXPECT_STREQ(atk_object_get_name(Accessible), "お気に入り");
  EXPECT_TRUE(Tree().ReadOnly());
  EXPECT_TRUE(Tree().HotTrack());
  EXPECT_TRUE(Tree().AutoExpand());
  EXPECT_EQ(Tree().Indent(), 19);
  EXPECT_EQ(Form->TreeView1.Indent(), 19);
}

TEST_F(FavoritesWindowTest, ExpandingAndCollapsingShowTheFolderImages) {
  TTreeNode* A = Node("A");
  SingleClick(A, OnExpander);
  EXPECT_TRUE(A->Expanded());
  EXPECT_EQ(A->StateIndex(), 2);
  EXPECT_EQ(Node("x")->StateIndex(), 3);
  SingleClick(A, OnExpander);
  EXPECT_FALSE(A->Expanded());
  EXPECT_EQ(A->StateIndex(), 1);
  // Selecting B opens it; selecting y then closes the branch of B again.
  TTreeNode* B = Node("B");
  SingleClick(B, OnLabel);
  EXPECT_EQ(B->StateIndex(), 2);
  SingleClick(Node("y"), OnLabel);
  ASSERT_TRUE(WaitFor([&] { return B->StateIndex() == 1; }, 2));
  // A double click on a folder's label opens it (it was closed) and leaves it open.
  DoubleClick(A, OnLabel);
  // The first click selects A, and selecting alone opens a folder, as with B above; the double
  // click must not fold it again.
  EXPECT_EQ(A->StateIndex(), 2);
  Settle(0.5);
  DoubleClick(A, OnLabel);
  EXPECT_EQ(A->StateIndex(), 1) << "a second double click closes it";
  EXPECT_EQ(Navigations(), 0u) << "folders have no address";
  EXPECT_TRUE(Errors.Messages.empty());
}

TEST_F(FavoritesWindowTest, ADoubleClickOnALinkOpensItInTheActiveTab) {
  Form->AddBrowserTab();
  Form->MyPC.SetActivePageIndex(0);
  SingleClick(Node("A"), OnExpander);
  DoubleClick(Node("x"), OnLabel);
  ASSERT_EQ(Engines[0]->CountOf("Navigate2"), 1u);
  const TFakeCall Call = Engines[0]->CallsOf("Navigate2")[0];
  EXPECT_EQ(Call.Args[0], Variant(u"http://x.test/?q=a=b&c=d")) << "the whole address";
  EXPECT_EQ(Call.Args[1], Variant(0));
  EXPECT_EQ(Call.Args[2], Variant(u""));
  Settle(0.5);
  DoubleClick(Node("y"), OnStateIcon);
  ASSERT_EQ(Engines[0]->CountOf("Navigate2"), 2u);
  EXPECT_EQ(Engines[0]->CallsOf("Navigate2")[1].Args[0], Variant(u"http://y.test/"));
  EXPECT_EQ(Engines[1]->CountOf("Navigate2"), 0u);
  EXPECT_EQ(Form->MyPC.PageCount(), 2);
}

TEST_F(FavoritesWindowTest, WithoutATabADoubleClickOpensANewActiveTab) {
  Form->A_QuitExecute(nullptr);
  ASSERT_EQ(Form->MyPC.PageCount(), 0);
  DoubleClick(Node("y"), OnLabel);
  ASSERT_EQ(Form->MyPC.PageCount(), 1);
  EXPECT_EQ(Form->MyPC.ActivePage(), Form->MyPC.Pages(0));
  // The closed tab's fake stays in Engines, so the new tab's fake is at index 1.
  ASSERT_EQ(Engines.size(), 2u);
  ASSERT_EQ(Engines[1]->CountOf("Navigate2"), 1u);
  EXPECT_EQ(Engines[1]->CallsOf("Navigate2")[0].Args[0], Variant(u"http://y.test/"));
  EXPECT_EQ(Engines[1]->CountOf("GoHome"), 0u);
}

TEST_F(FavoritesWindowTest, ADoubleClickBesideTheLabelOnTheExpanderOrInTheIndentDoesNothing) {
  SingleClick(Node("A"), OnExpander);
  ASSERT_TRUE(Node("A")->Expanded());
  // The last two entries are spots that do open a link. They are only hit-tested, which shows that
  // ClientPoint aims correctly, and are left out of the clicking below.
  const struct {
    const char* Text;
    TSpot Spot;
    THitTest Hit;
  } Cases[] = {{"y", RightOfLabel, htOnRight}, {"x", RightOfLabel, htOnRight},
               {"x", InIndent, htOnIndent},    {"B", OnExpander, htOnButton},
               {"y", OnLabel, htOnLabel},      {"x", OnStateIcon, htOnStateIcon}};
  for (const auto& Case : Cases) {
    int X = 0, Y = 0;
    ClientPoint(Node(Case.Text), Case.Spot, X, Y);
    EXPECT_TRUE(Tree().GetHitTestInfoAt(X, Y).Contains(Case.Hit)) << Case.Text << Case.Spot;
    // The row's node is found beside the label too, so only the hit test tells a label from the
    // space around it.
    EXPECT_EQ(Tree().GetNodeAt(X, Y), Node(Case.Text)) << Case.Text << Case.Spot;
  }
  for (const auto& Case : Cases) {
    if (Case.Hit == htOnLabel || Case.Hit == htOnStateIcon)
      continue;
    DoubleClick(Node(Case.Text), Case.Spot);
    Settle(0.5);
  }
  EXPECT_EQ(Navigations(), 0u);
  EXPECT_TRUE(Errors.Messages.empty());
}

TEST(FavoritesWindowStartTest, AFavoritesFolderThatCannotBeReadGivesAnEmptyTree) {
  QUORVEL_REQUIRE_DISPLAY();
  TTempFolder Temp;
  // Nothing creates this path under the new folder, so there are no favourites to list.
  TEnvironment Data("XDG_DATA_HOME", (Temp.Path() / "nowhere").c_str());
  std::vector<std::shared_ptr<TFakeEngine>> Engines;
  {
    TErrorLog Errors;
    TForm1 Form(RecordingFactory(Engines));
    EXPECT_EQ(Form.TreeView2.Count(), 0);
    EXPECT_EQ(Form.FavoriteUrls->Count(), 0);
    EXPECT_EQ(Form.MyPC.PageCount(), 1);
    EXPECT_TRUE(Errors.Messages.empty());
  }
}

} // namespace
