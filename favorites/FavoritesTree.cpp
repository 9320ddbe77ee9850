/*
 * Fills a tree view from a folder on disk and finds the address behind the node under the mouse. A
 * folder walk adds the folder nodes and, on leaving a folder, its link nodes, and records each
 * link in FavoriteUrls under its node's absolute index. The lookup goes the other way, from the
 * node hit to the line with its index. The two agree only while a node keeps the index it had when
 * its line was written.
 */
#include "favorites/FavoritesTree.h"

#include "platform/FavoritesFolder.h"
#include "platform/FileSearch.h"
#include "platform/FolderWalk.h"
#include "platform/Input.h"
#include "platform/LegacyText.h"

namespace Quorvel {

namespace {

constexpr int ClosedFolder = 1;
constexpr int OpenFolder = 2;
constexpr int Link = 3;

TTreeNode* AddNode(TTreeView& TreeView2, int ParentIndex, const std::string& Text) {
  if (ParentIndex == -1)
    return TreeView2.Add(Text);
  return TreeView2.AddChild(TreeView2.Item(ParentIndex), Text);
}

void LoadLinks(TTreeView& TreeView2, THashedStringList& FavoriteUrls, const std::string& Path,
               int ParentIndex) {
  TSearchRec F;
  // A result of 0 means an entry was found, so a folder without shortcuts ends the loop before its
  // first round.
  for (int Found = FindFirst(Path + "/*.url", 0, F); Found == 0; Found = FindNext(F)) {
    const std::string Address = ShortcutAddress(Path + "/" + F.Name);
    TTreeNode* Node = AddNode(TreeView2, ParentIndex, LinkText(F.Name));
    // A link node of index 7 gives "7=" and its address; the line is added even when the address
    // is empty.
    FavoriteUrls.Add(std::to_string(Node->AbsoluteIndex()) + "=" + Address);
    Node->SetStateIndex(Link);
  }
  FindClose(F);
}

// Each folder becomes a node holding its sub-folders, then its links.
class TTreeFill : public TFolderWalk {
public:
  TTreeFill(TTreeView& TreeView2, THashedStringList& FavoriteUrls)
      : FTreeView2(TreeView2), FFavoriteUrls(FavoriteUrls) {}
  // The index returned is the one LeaveFolder gets as Self, so a folder's links are hung under the
  // node made here.
  int EnterFolder(const std::string&, const std::string& Name, int Parent) override {
    TTreeNode* Node = AddNode(FTreeView2, Parent, LegacyTextToUtf8(Name));
    Node->SetStateIndex(ClosedFolder);
    return Node->AbsoluteIndex();
  }
  void LeaveFolder(const std::string& Path, int Self) override {
    LoadLinks(FTreeView2, FFavoriteUrls, Path, Self);
  }

private:
  TTreeView& FTreeView2;
  THashedStringList& FFavoriteUrls;
};

// Holds the view back while a folder tree loads, also when the load fails midway.
class TTreeUpdate {
public:
  explicit TTreeUpdate(TTreeView& Tree) : FTree(Tree) { FTree.BeginUpdate(); }
  ~TTreeUpdate() { FTree.EndUpdate(); }
  TTreeUpdate(const TTreeUpdate&) = delete;
  TTreeUpdate& operator=(const TTreeUpdate&) = delete;

private:
  TTreeView& FTree;
};

} // namespace

std::string GetFavoritesFolder() {
  return FavoritesFolder();
}

void LoadFavoritesFolder(TTreeView& TreeView2, THashedStringList& FavoriteUrls,
                         const std::string& Path, int ParentIndex) {
  TTreeFill Fill(TreeView2, FavoriteUrls);
  TTreeUpdate Update(TreeView2);
  WalkFolders(Path, ParentIndex, Fill);
}

void LoadFavorites(TTreeView& TreeView2, THashedStringList& FavoriteUrls) {
  LoadFavoritesFolder(TreeView2, FavoriteUrls, GetFavoritesFolder(), -1);
}

void TreeView2Expanded(TTreeNode* Node) {
  // Only a closed folder changes, so a link node (state 3) keeps its image.
  if (Node->StateIndex() == ClosedFolder)
    Node->SetStateIndex(OpenFolder);
}

void TreeView2Collapsed(TTreeNode* Node) {
  if (Node->StateIndex() == OpenFolder)
    Node->SetStateIndex(ClosedFolder);
}

std::string FavoriteAtCursor(TTreeView& TreeView2, const THashedStringList& FavoriteUrls) {
  const TPoint Cursor = GetCursorPos();
  int X = Cursor.x, Y = Cursor.y;
  // The cursor position is in screen coordinates; X and Y are converted in place, as the hit test
  // and GetNodeAt expect the view's own.
  TreeView2.ScreenToClient(X, Y);
  const THitTests Hit = TreeView2.GetHitTestInfoAt(X, Y);
  if (!Hit.Contains(htOnLabel) && !Hit.Contains(htOnIcon) && !Hit.Contains(htOnStateIcon))
    return {};
  const TTreeNode* Node = TreeView2.GetNodeAt(X, Y);
  if (Node == nullptr)
    return {};
  return FavoriteUrls.Values(std::to_string(Node->AbsoluteIndex()));
}

} // namespace Quorvel
