#pragma once

#include "platform/Method.h"
#include "platform/TreeOutline.h"

#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>

#include <memory>
#include <string>
#include <vector>

namespace Quorvel {

// A scrolling tree view. Each load builds a new, fixed model apart from the view and shows
// it in one step; the model answers every lookup in constant time (a row by its path in
// time of its depth), so tens of thousands of nodes load, expand and draw at once. Nodes
// more than 1,000 levels deep are shown at level 1,000.
class TTreeView : public Gtk::ScrolledWindow, public TCustomTreeView, public TObject {
public:
  // Node: the node's index in pre-order.
  using TTVChangedEvent = TMethod<void(TObject* Sender, int Node)>;

  TTreeView();

  void FullExpand() override;

  int Count() const;
  // The selected node's index in pre-order, or -1 without a selection.
  int Selected() const;
  // The text of the node of that index.
  std::string NodeText(int Node) const;
  // Raised when the selection moves to a node, by the pointer, the keys or the program.
  TTVChangedEvent OnChange;
  // The nodes as outline lines (depth TABs, then the text), in pre-order.
  std::vector<std::string> Lines() const;
  Gtk::TreeView& View() { return FView; }

  struct TNodes;

protected:
  void SetNodes(std::vector<TOutlineLine> Lines) override;

private:
  void SelectionChanged();
  Gtk::TreeView FView;
  std::shared_ptr<const TNodes> FNodes;
};

} // namespace Quorvel
