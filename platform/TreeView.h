#pragma once

#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treestore.h>
#include <gtkmm/treeview.h>

#include <istream>
#include <string>
#include <vector>

namespace Quorvel {

// A scrolling tree view over a tree store, with the operations the program relies on.
class TTreeView : public Gtk::ScrolledWindow {
public:
  TTreeView();

  // Replaces every node by the outline read from Stream (see ParseOutline). The nodes are
  // built apart from the view and shown in one step; when the outline is invalid the
  // error is raised and the previous nodes stay.
  void LoadFromStream(std::istream& Stream);
  void FullExpand();

  int Count() const;
  // The nodes as outline lines (depth TABs, then the text), in pre-order.
  std::vector<std::string> Lines() const;
  Gtk::TreeView& View() { return FView; }

private:
  struct TColumns : Gtk::TreeModelColumnRecord {
    TColumns() { add(Text); }
    Gtk::TreeModelColumn<Glib::ustring> Text;
  };
  TColumns FColumns;
  Gtk::TreeView FView;
  Glib::RefPtr<Gtk::TreeStore> FStore;
};

} // namespace Quorvel
