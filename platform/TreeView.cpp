#include "platform/TreeView.h"

#include "platform/TreeOutline.h"

#include <iterator>

namespace Quorvel {

TTreeView::TTreeView() : FStore(Gtk::TreeStore::create(FColumns)) {
  auto* Column = Gtk::make_managed<Gtk::TreeViewColumn>();
  auto* Cell = Gtk::make_managed<Gtk::CellRendererText>();
  Column->pack_start(*Cell, true);
  Column->add_attribute(Cell->property_text(), FColumns.Text);
  // Fixed row heights keep a tree of many nodes from validating every row before it draws.
  Column->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
  FView.append_column(*Column);
  FView.set_fixed_height_mode(true);
  FView.set_headers_visible(false);
  FView.set_enable_search(false);
  FView.set_model(FStore);
  add(FView);
  set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  set_shadow_type(Gtk::SHADOW_IN);
}

void TTreeView::LoadFromStream(std::istream& Stream) {
  const std::string Text{std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
  const std::vector<TOutlineLine> Lines = ParseOutline(Text);

  auto Store = Gtk::TreeStore::create(FColumns);
  std::vector<Gtk::TreeIter> Parents;
  for (const TOutlineLine& Line : Lines) {
    Parents.resize(static_cast<std::size_t>(Line.Depth));
    Gtk::TreeIter Row = Parents.empty() ? Store->append() : Store->append(Parents.back()->children());
    Row->set_value(FColumns.Text, Glib::ustring(Line.Text));
    Parents.push_back(Row);
  }
  FView.unset_model();
  FStore = Store;
  FView.set_model(FStore);
}

void TTreeView::FullExpand() { FView.expand_all(); }

int TTreeView::Count() const {
  int Total = 0;
  FStore->foreach_iter([&](const Gtk::TreeIter&) {
    ++Total;
    return false;
  });
  return Total;
}

std::vector<std::string> TTreeView::Lines() const {
  std::vector<std::string> Result;
  FStore->foreach([&](const Gtk::TreePath& Path, const Gtk::TreeIter& Row) {
    Result.push_back(std::string(Path.size() - 1, '\t') + Glib::ustring((*Row)[FColumns.Text]).raw());
    return false;
  });
  return Result;
}

} // namespace Quorvel
