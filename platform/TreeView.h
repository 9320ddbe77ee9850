#pragma once

#include "platform/Control.h"
#include "platform/ImageList.h"
#include "platform/SmallSet.h"
#include "platform/TreeNodes.h"
#include "platform/TreeOutline.h"

#include <gtkmm/cellrendererpixbuf.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Quorvel {

class TTreeView;

// One node of a tree view; valid until the tree is loaded anew.
class TTreeNode {
public:
  TTreeNode(TTreeView& Owner, int Id) : FOwner(&Owner), FId(Id) {}
  TTreeView& Owner() const { return *FOwner; }
  std::string Text() const;
  // The place in a pre-order walk of the whole tree, counted from 0.
  int AbsoluteIndex() const;
  // The picture of the tree's StateImages shown before the text; 0 shows none.
  int StateIndex() const;
  void SetStateIndex(int Index);
  TTreeNode* Parent() const;
  bool HasChildren() const;
  bool Expanded() const;

private:
  friend class TTreeView;
  TTreeView* FOwner;
  int FId;
};

// Where a point of the tree's client area lies.
enum THitTest : std::uint16_t {
  htAbove,
  htBelow,
  htNowhere,
  htOnItem,
  htOnButton,
  htOnIcon,
  htOnIndent,
  htOnLabel,
  htOnRight,
  htOnStateIcon,
  htToLeft,
  htToRight
};
using THitTests = TSmallSet<THitTest, std::uint16_t>;

using TTVExpandedEvent = TMethod<void(TObject* Sender, TTreeNode* Node)>;

// A scrolling tree view. A load builds a new model apart from the view and shows it in one
// step; nodes added one by one appear at once. The model answers every lookup in constant
// time (a row by its path in time of its depth), so tens of thousands of nodes load, expand
// and draw at once. Nodes more than 1,000 levels deep are shown at level 1,000. As the
// framework's tree: a node keeps its expanded state while an ancestor is collapsed, and a
// double click on a node with children expands or collapses it.
class TTreeView : public Gtk::ScrolledWindow, public TCustomTreeView, public TObject {
public:
  // Node: the node's absolute index.
  using TTVChangedEvent = TMethod<void(TObject* Sender, int Node)>;

  TTreeView();
  ~TTreeView() override;
  TTreeView(const TTreeView&) = delete;
  TTreeView& operator=(const TTreeView&) = delete;

  // Opens every node. A large tree opens its first rows at once and the rest in slices
  // between frames, top first; whatever depends on which rows are open (a query, the
  // pointer or a key in the view, an update) finishes the rest first.
  void FullExpand() override;
  // Whether FullExpand still has rows to open.
  bool Expanding() const { return !FExpandQueue.empty(); }

  int Count() const;
  // The nodes as outline lines (depth TABs, then the text), in pre-order.
  std::vector<std::string> Lines() const;
  Gtk::TreeView& View() { return FView; }

  // Adds a node as the last top-level node, or as the last child of Parent.
  TTreeNode* Add(const std::string& Text);
  TTreeNode* AddChild(TTreeNode* Parent, const std::string& Text);
  // Between BeginUpdate and EndUpdate (counted) the view does not follow the nodes: many
  // nodes are added without the view's work for each.
  void BeginUpdate();
  void EndUpdate();
  // The node at an absolute index, or null.
  TTreeNode* Item(int AbsoluteIndex);
  // The selected node's absolute index, or -1 without a selection.
  int Selected() const;
  // The text of the node at an absolute index.
  std::string NodeText(int AbsoluteIndex) const;
  // The node on the row at a point of the client area (the view's own coordinates), or null.
  TTreeNode* GetNodeAt(int X, int Y);
  THitTests GetHitTestInfoAt(int X, int Y);
  // A point on the screen in client coordinates.
  void ScreenToClient(int& X, int& Y);

  void SetStateImages(const TImageList* Images);
  // Selecting a node expands it and collapses the branch of the node selected before.
  bool AutoExpand() const { return FAutoExpand; }
  void SetAutoExpand(bool Value) { FAutoExpand = Value; }
  // The node under the pointer is underlined in the link colour.
  bool HotTrack() const { return FHotTrack; }
  void SetHotTrack(bool Value);
  // When false, a click on the selected node's text edits it.
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  // Pixels per level.
  int Indent() const { return FIndent; }
  void SetIndent(int Value);

  // Raised when the selection moves to a node, by the pointer, the keys or the program.
  TTVChangedEvent OnChange;
  TTVExpandedEvent OnExpanded;
  TTVExpandedEvent OnCollapsed;
  TNotifyEvent OnDblClick;

  struct TModel;

protected:
  void SetNodes(std::vector<TOutlineLine> Lines) override;

private:
  friend class TTreeNode;
  TTreeNode* NodeOf(int Id) { return Id < 0 ? nullptr : &FItems[static_cast<std::size_t>(Id)]; }
  TTreeNode* NodeAtRow(const Gtk::TreePath& Path);
  Gtk::TreePath PathOf(int Id) const;
  void NodeChanged(int Id);
  void ApplyIndent();
  template <void (TTreeView::*Show)(GtkTreeIter*)> void SetCellData(Gtk::CellRenderer& Cell);
  void ShowStateImage(GtkTreeIter* Row);
  void ShowHot(GtkTreeIter* Row);
  void RowExpanded(int Id);
  void RowCollapsed(int Id);
  void ReopenChildren(int Id);
  void ExpandSome(int Rows);
  // The top-level rows the model shows so far: a tree of many shows them in steps too, as a
  // page's body may have hundreds of thousands of children.
  int ShownRoots() const;
  void ShowRoots(int Count);
  // Finishes the opening of the rows and the showing of the top-level ones: whatever
  // depends on the rows there are and which are open calls it first.
  void FinishExpand();
  void StopExpand();
  void SelectionChanged();
  bool Within(int Node, int Branch) const;
  void CollapsePending();
  int DoubleClickTime();
  bool ButtonPressed(GdkEventButton* Event);
  bool PointerMoved(GdkEventMotion* Event);
  void SetHot(int Id);

  Gtk::TreeView FView;
  Gtk::TreeViewColumn* FColumn = nullptr;
  Gtk::CellRendererPixbuf FStateCell;
  Gtk::CellRendererText FTextCell;
  std::shared_ptr<TTreeNodes> FNodes;
  GtkTreeModel* FModel = nullptr;
  std::deque<TTreeNode> FItems;
  // The expanded state of each node, kept while an ancestor is collapsed.
  std::vector<bool> FExpanded;
  const TImageList* FStateImages = nullptr;
  bool FAutoExpand = false;
  bool FHotTrack = false;
  bool FReadOnly = false;
  int FIndent = 19;
  int FUpdating = 0;
  int FHot = -1;
  int FSelected = -1;
  bool FCollapsing = false;
  bool FFocusing = false;
  bool FReopening = false;
  // The node the selection of a press expanded, and that press's time: the double click
  // that follows leaves it open.
  std::vector<int> FPendingCollapse;
  sigc::connection FCollapseTimer;
  int FAutoExpanded = -1;
  // The nodes FullExpand has yet to open, with the subtree sizes that size its steps; the
  // next one last.
  std::vector<int> FExpandQueue;
  std::vector<int> FSubtreeSize;
  sigc::connection FExpandIdle;
  sigc::connection FShowIdle;
  guint32 FAutoExpandedAt = 0;
  guint32 FLastPress = 0;
};

} // namespace Quorvel
