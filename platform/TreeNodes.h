#pragma once

#include "platform/TreeOutline.h"

#include <string>
#include <string_view>
#include <vector>

namespace Quorvel {

// The nodes of a tree view, each known by the number it got when it was made (0, 1, ...).
// A load makes them all at once in pre-order; Add appends one as the last child of a node
// or as the last top-level node. Lookups take constant time (a node's path: its depth),
// and so does the absolute index (the place in a pre-order walk of the whole tree) while
// every node was added at the end of that walk, as a load and a depth-first fill do;
// otherwise it is worked out again once after each change. Nodes below MaxShownDepth
// levels are kept at it, as later children of the node above.
class TTreeNodes {
public:
  static constexpr int MaxShownDepth = 1000;

  explicit TTreeNodes(std::vector<TOutlineLine> Lines = {});

  int Size() const { return static_cast<int>(FLines.size()); }
  // Adds a node as the last child of Parent (-1: as the last top-level node); answers it.
  int Add(int Parent, std::string_view Text);

  const std::string& Text(int Node) const { return FLines[Index(Node)].Text; }
  void SetText(int Node, std::string_view Text);
  int Depth(int Node) const { return FLines[Index(Node)].Depth; }
  int State(int Node) const { return FState[Index(Node)]; }
  void SetState(int Node, int State) { FState[Index(Node)] = State; }
  // The parent, or -1 for a top-level node.
  int Parent(int Node) const { return FParent[Index(Node)]; }
  // The place among its siblings.
  int Place(int Node) const { return FPlace[Index(Node)]; }
  // The children of Node (-1: the top-level nodes).
  int ChildCount(int Node) const;
  int Child(int Node, int N) const;

  int AbsoluteIndex(int Node) const;
  // The node at an absolute index, or -1.
  int NodeAt(int AbsoluteIndex) const;
  // The nodes as outline lines, in pre-order.
  std::vector<TOutlineLine> Lines() const;

private:
  static std::size_t Index(int Node) { return static_cast<std::size_t>(Node); }
  int LoadedChildren(int Node) const;
  void MakeOrder() const;

  std::vector<TOutlineLine> FLines;
  std::vector<int> FParent, FPlace, FState;
  // The children made by the load: those of node P from FChildStart[P], of the top level
  // from FChildStart[FLoaded]; then those added later, by parent (index P + 1; 0 for the
  // top level).
  int FLoaded = 0;
  std::vector<int> FChildStart, FChildren;
  std::vector<std::vector<int>> FAdded;
  // While every node sits at the end of the pre-order, its number is its absolute index and
  // FLastPath holds the last node and its ancestors by depth.
  bool FInOrder = true;
  std::vector<int> FLastPath;
  mutable std::vector<int> FOrder, FPosition;
  mutable bool FOrderValid = false;
};

} // namespace Quorvel
