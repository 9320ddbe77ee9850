#pragma once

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
class TTreeView : public Gtk::ScrolledWindow, public TCustomTreeView {
public:
  TTreeView();

  void FullExpand() override;

  int Count() const;
  // The nodes as outline lines (depth TABs, then the text), in pre-order.
  std::vector<std::string> Lines() const;
  Gtk::TreeView& View() { return FView; }

  struct TNodes;

protected:
  void SetNodes(std::vector<TOutlineLine> Lines) override;

private:
  Gtk::TreeView FView;
  std::shared_ptr<const TNodes> FNodes;
};

} // namespace Quorvel
