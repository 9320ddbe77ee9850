/*
 * Adds nodes to a tree and checks how the numbers it gives them relate to their places. A node
 * keeps the number it got when added, while its absolute index is its place in pre-order and
 * shifts when something is inserted before it. NodeAt turns an absolute index back into a number,
 * and -1 stands for the top level as a parent and for no node as an answer.
 */
#include "platform/TreeNodes.h"

#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

std::vector<int> AbsoluteIndexes(const TTreeNodes& Nodes) {
  std::vector<int> Result;
  for (int N = 0; N < Nodes.Size(); ++N)
    Result.push_back(Nodes.AbsoluteIndex(N));
  return Result;
}

// The loaded nodes are 0 and 1, so A, x and y become 2, 3 and 4. Each is added at the end of the
// pre-order, and number and index stay equal.
TEST(TreeNodesTest, AddedAtTheEndOfThePreOrderTheNumberIsTheAbsoluteIndex) {
  TTreeNodes Nodes({{0, "loaded"}, {1, "child"}});
  const int A = Nodes.Add(-1, "A");
  const int X = Nodes.Add(A, "x");
  const int Y = Nodes.Add(-1, "y");
  EXPECT_EQ(AbsoluteIndexes(Nodes), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(Nodes.Parent(X), A);
  EXPECT_EQ(Nodes.Place(Y), 2);
  EXPECT_EQ(Nodes.ChildCount(-1), 3);
  EXPECT_EQ(Nodes.Child(-1, 1), A);
  EXPECT_EQ(Nodes.NodeAt(4), Y);
  EXPECT_EQ(Nodes.NodeAt(5), -1);
  EXPECT_EQ(Nodes.NodeAt(-1), -1);
  const int Z = Nodes.Add(0, "z");
  EXPECT_EQ(Nodes.ChildCount(0), 2) << "a loaded node takes added children after its own";
  EXPECT_EQ(Nodes.Child(0, 1), Z);
}

TEST(TreeNodesTest, AChildAddedEarlierInTheTreeMovesTheIndexesAfterIt) {
  TTreeNodes Nodes;
  const int A = Nodes.Add(-1, "A");
  const int B = Nodes.Add(-1, "B");
  const int C = Nodes.Add(A, "C");
  EXPECT_EQ(Nodes.AbsoluteIndex(C), 1);
  EXPECT_EQ(Nodes.AbsoluteIndex(B), 2);
  EXPECT_EQ(Nodes.NodeAt(1), C);
  const int D = Nodes.Add(C, "D");
  // The order is now A, C, D, B. By number, A is at 0, B at 3, C at 1 and D at 2.
  EXPECT_EQ(AbsoluteIndexes(Nodes), (std::vector<int>{0, 3, 1, 2}));
  std::vector<std::string> Lines;
  for (const TOutlineLine& Line : Nodes.Lines())
    Lines.push_back(std::string(static_cast<std::size_t>(Line.Depth), '\t') + Line.Text);
  EXPECT_EQ(Lines, (std::vector<std::string>{"A", "\tC", "\t\tD", "B"}));
  EXPECT_EQ(Nodes.NodeAt(2), D);
}

TEST(TreeNodesTest, AddedNodesBelowTheShownDepthStayAtIt) {
  TTreeNodes Nodes;
  int Parent = -1;
  for (int I = 0; I < 1500; ++I)
    Parent = Nodes.Add(Parent, "d");
  EXPECT_EQ(Nodes.Depth(999), 999);
  EXPECT_EQ(Nodes.Depth(1000), 1000);
  EXPECT_EQ(Nodes.Depth(1499), 1000);
  // Node 1000 is the first at the depth limit. From there on a new node becomes a sibling under
  // node 999 instead of a child of the node it was added to.
  EXPECT_EQ(Nodes.Parent(1499), 999);
  EXPECT_EQ(Nodes.AbsoluteIndex(1499), 1499) << "still in pre-order";
  EXPECT_EQ(Nodes.Add(-1, "top"), 1500);
  EXPECT_EQ(Nodes.AbsoluteIndex(1500), 1500);
}

} // namespace
