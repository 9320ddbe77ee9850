/*
 * Stores a tree in arrays indexed by node number. The constructor packs the loaded children into
 * one flat array, Add appends to a list per parent, and ChildCount and Child join the two, loaded
 * children first. While nodes arrive in pre-order, the number doubles as the absolute index; after
 * that, MakeOrder walks the tree and caches both directions until the next Add.
 */
#include "platform/TreeNodes.h"

#include "platform/VisibleText.h"

#include <algorithm>

namespace Quorvel {

TTreeNodes::TTreeNodes(std::vector<TOutlineLine> Lines) : FLines(std::move(Lines)) {
  const int N = Size();
  FLoaded = N;
  FParent.resize(Index(N));
  FPlace.resize(Index(N));
  FState.assign(Index(N), 0);
  // Slot N stands for the top level. Counts are written one entry past their slot, so that the
  // summing below turns them into start offsets; hence N + 2 entries.
  FChildStart.assign(Index(N) + 2, 0);
  for (int I = 0; I < N; ++I) {
    TOutlineLine& Line = FLines[Index(I)];
    Line.Text = VisibleLine(Line.Text);
    Line.Depth = std::min(Line.Depth, MaxShownDepth);
    // Cutting the path to Depth entries leaves the parent last. No line may skip a level, as the
    // path would then be padded with node 0.
    FLastPath.resize(Index(Line.Depth));
    FParent[Index(I)] = FLastPath.empty() ? -1 : FLastPath.back();
    const int Slot = FParent[Index(I)] < 0 ? N : FParent[Index(I)];
    FPlace[Index(I)] = FChildStart[Index(Slot) + 1]++;
    FLastPath.push_back(I);
  }
  // Depths 0, 1, 1, 0 give the starts 0, 2, 2, 2, 2, 4 and the children 1, 2, 0, 3: node 0 owns
  // the first two, the top level the last two.
  for (int P = 0; P <= N; ++P)
    FChildStart[Index(P) + 1] += FChildStart[Index(P)];
  FChildren.resize(Index(N));
  for (int I = 0; I < N; ++I) {
    const int Slot = FParent[Index(I)] < 0 ? N : FParent[Index(I)];
    FChildren[Index(FChildStart[Index(Slot)] + FPlace[Index(I)])] = I;
  }
}

int TTreeNodes::LoadedChildren(int Node) const {
  // Nodes made by Add have no loaded children and no entry in FChildStart.
  if (Node >= FLoaded)
    return 0;
  const int Slot = Node < 0 ? FLoaded : Node;
  return FChildStart[Index(Slot) + 1] - FChildStart[Index(Slot)];
}

int TTreeNodes::ChildCount(int Node) const {
  // The shift by one puts the top level (-1) at 0. FAdded may be shorter than the tree, which
  // means nothing was added there.
  const std::size_t Slot = Index(Node + 1);
  return LoadedChildren(Node) + (Slot < FAdded.size() ? static_cast<int>(FAdded[Slot].size()) : 0);
}

int TTreeNodes::Child(int Node, int N) const {
  const int Loaded = LoadedChildren(Node);
  if (N < Loaded)
    return FChildren[Index(FChildStart[Index(Node < 0 ? FLoaded : Node)] + N)];
  return FAdded[Index(Node + 1)][Index(N - Loaded)];
}

int TTreeNodes::Add(int Parent, std::string_view Text) {
  // A parent at depth 1000 is swapped for its own parent at 999, so the new node lands at 1000.
  while (Parent >= 0 && Depth(Parent) >= MaxShownDepth)
    Parent = this->Parent(Parent);
  const int Node = Size();
  const int Depth = Parent < 0 ? 0 : this->Depth(Parent) + 1;
  // The order holds only if Parent is on the path to the last node. With top-level nodes 0 and 2
  // and node 1 under 0, adding under 0 finds 2 at depth 0, and the flag stays false from then on.
  FInOrder = FInOrder && (Parent < 0 || (Index(this->Depth(Parent)) < FLastPath.size() &&
                                         FLastPath[Index(this->Depth(Parent))] == Parent));
  if (FInOrder) {
    FLastPath.resize(Index(Depth));
    FLastPath.push_back(Node);
  }
  FOrderValid = false;
  // Counted before the node is listed, so the number of siblings is its place.
  const int Place = ChildCount(Parent);
  FLines.push_back({Depth, VisibleLine(Text)});
  FParent.push_back(Parent);
  FPlace.push_back(Place);
  FState.push_back(0);
  if (FAdded.size() <= Index(Parent + 1))
    FAdded.resize(std::max(Index(Parent + 2), FAdded.size() * 2));
  FAdded[Index(Parent + 1)].push_back(Node);
  return Node;
}

void TTreeNodes::SetText(int Node, std::string_view Text) {
  FLines[Index(Node)].Text = VisibleLine(Text);
}

void TTreeNodes::MakeOrder() const {
  if (FOrderValid)
    return;
  FOrder.clear();
  FOrder.reserve(Index(Size()));
  // Pending nodes, the next to visit last; children pushed in reverse keep their order.
  std::vector<int> Pending;
  for (int C = ChildCount(-1) - 1; C >= 0; --C)
    Pending.push_back(Child(-1, C));
  while (!Pending.empty()) {
    const int Node = Pending.back();
    Pending.pop_back();
    FOrder.push_back(Node);
    for (int C = ChildCount(Node) - 1; C >= 0; --C)
      Pending.push_back(Child(Node, C));
  }
  FPosition.assign(Index(Size()), 0);
  // FPosition is the inverse of FOrder: node to index, where FOrder goes from index to node.
  for (int I = 0; I < Size(); ++I)
    FPosition[Index(FOrder[Index(I)])] = I;
  FOrderValid = true;
}

int TTreeNodes::AbsoluteIndex(int Node) const {
  if (FInOrder)
    return Node;
  MakeOrder();
  return FPosition[Index(Node)];
}

int TTreeNodes::NodeAt(int AbsoluteIndex) const {
  if (AbsoluteIndex < 0 || AbsoluteIndex >= Size())
    return -1;
  if (FInOrder)
    return AbsoluteIndex;
  MakeOrder();
  return FOrder[Index(AbsoluteIndex)];
}

std::vector<TOutlineLine> TTreeNodes::Lines() const {
  if (FInOrder)
    return FLines;
  std::vector<TOutlineLine> Result;
  Result.reserve(FLines.size());
  for (int I = 0; I < Size(); ++I)
    Result.push_back(FLines[Index(NodeAt(I))]);
  return Result;
}

} // namespace Quorvel
