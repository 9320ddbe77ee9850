#include "platform/TreeView.h"

#include "platform/VisibleText.h"

#include <gtk/gtk.h>
#include <gtkmm/cellrenderertext.h>

#include <algorithm>
#include <new>

namespace Quorvel {

// The nodes in pre-order with, for each, its parent and its place among its siblings; the
// children of every node lie side by side in Children, those of node P from ChildStart[P]
// (the top-level nodes under the index Size()).
// GTK's tree view spends time that grows faster than the square of a row's depth on
// expanding it, so a hostile page of 100,000 levels would stall the program. Nodes below
// this depth are shown at it, as later children of the last node above.
constexpr int MaxShownDepth = 1000;

struct TTreeView::TNodes {
  std::vector<TOutlineLine> Lines;
  std::vector<int> Parent;
  std::vector<int> Index;
  std::vector<int> ChildStart;
  std::vector<int> Children;

  explicit TNodes(std::vector<TOutlineLine> From);
  int Size() const { return static_cast<int>(Lines.size()); }
  int Root() const { return Size(); }
  int ChildCount(int Node) const { return ChildStart[Node + 1] - ChildStart[Node]; }
  int Child(int Node, int N) const { return Children[ChildStart[Node] + N]; }
  int ParentOrRoot(int Node) const { return Parent[Node] < 0 ? Root() : Parent[Node]; }
};

TTreeView::TNodes::TNodes(std::vector<TOutlineLine> From) : Lines(std::move(From)) {
  const int N = Size();
  Parent.resize(N);
  Index.resize(N);
  ChildStart.assign(N + 2, 0);
  std::vector<int> Open; // the latest node at each depth
  for (int I = 0; I < N; ++I) {
    Lines[I].Text = VisibleLine(Lines[I].Text);
    Lines[I].Depth = std::min(Lines[I].Depth, MaxShownDepth);
    Open.resize(static_cast<std::size_t>(Lines[I].Depth));
    Parent[I] = Open.empty() ? -1 : Open.back();
    Index[I] = ChildStart[ParentOrRoot(I) + 1]++;
    Open.push_back(I);
  }
  for (int P = 0; P <= N; ++P)
    ChildStart[P + 1] += ChildStart[P];
  Children.resize(N);
  for (int I = 0; I < N; ++I)
    Children[ChildStart[ParentOrRoot(I)] + Index[I]] = I;
}

namespace {

using TNodes = TTreeView::TNodes;

// A fixed GtkTreeModel over TNodes with one text column. Iterators hold the node index.
struct QuorvelOutlineModel {
  GObject Parent;
  std::shared_ptr<const TNodes> Nodes;
};

struct QuorvelOutlineModelClass {
  GObjectClass Parent;
};

constexpr gint Stamp = 0x51756f72;

void OutlineModelTreeModelInit(GtkTreeModelIface* Iface);

G_DEFINE_TYPE_WITH_CODE(QuorvelOutlineModel, quorvel_outline_model, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, OutlineModelTreeModelInit))

const TNodes& NodesOf(GtkTreeModel* Model) {
  return *reinterpret_cast<QuorvelOutlineModel*>(Model)->Nodes;
}

int NodeOf(const GtkTreeIter* Iter) {
  return GPOINTER_TO_INT(Iter->user_data);
}

gboolean SetIter(GtkTreeIter* Iter, int Node) {
  Iter->stamp = Stamp;
  Iter->user_data = GINT_TO_POINTER(Node);
  Iter->user_data2 = Iter->user_data3 = nullptr;
  return TRUE;
}

gboolean NoIter(GtkTreeIter* Iter) {
  Iter->stamp = 0;
  return FALSE;
}

void quorvel_outline_model_init(QuorvelOutlineModel* Model) {
  new (&Model->Nodes) std::shared_ptr<const TNodes>;
}

void OutlineModelFinalize(GObject* Object) {
  using TPtr = std::shared_ptr<const TNodes>;
  reinterpret_cast<QuorvelOutlineModel*>(Object)->Nodes.~TPtr();
  G_OBJECT_CLASS(quorvel_outline_model_parent_class)->finalize(Object);
}

void quorvel_outline_model_class_init(QuorvelOutlineModelClass* Class) {
  G_OBJECT_CLASS(Class)->finalize = OutlineModelFinalize;
}

GtkTreeModelFlags GetFlags(GtkTreeModel*) {
  return GTK_TREE_MODEL_ITERS_PERSIST;
}
gint GetNColumns(GtkTreeModel*) {
  return 1;
}
GType GetColumnType(GtkTreeModel*, gint) {
  return G_TYPE_STRING;
}

gboolean GetIter(GtkTreeModel* Model, GtkTreeIter* Iter, GtkTreePath* Path) {
  const TNodes& Nodes = NodesOf(Model);
  gint Depth = 0;
  const gint* Indices = gtk_tree_path_get_indices_with_depth(Path, &Depth);
  int Node = Nodes.Root();
  for (gint L = 0; L < Depth; ++L) {
    if (Indices[L] < 0 || Indices[L] >= Nodes.ChildCount(Node))
      return NoIter(Iter);
    Node = Nodes.Child(Node, Indices[L]);
  }
  return Depth > 0 ? SetIter(Iter, Node) : NoIter(Iter);
}

GtkTreePath* GetPath(GtkTreeModel* Model, GtkTreeIter* Iter) {
  const TNodes& Nodes = NodesOf(Model);
  std::vector<int> Indices;
  for (int Node = NodeOf(Iter); Node >= 0; Node = Nodes.Parent[Node])
    Indices.push_back(Nodes.Index[Node]);
  std::reverse(Indices.begin(), Indices.end());
  return gtk_tree_path_new_from_indicesv(Indices.data(), Indices.size());
}

void GetValue(GtkTreeModel* Model, GtkTreeIter* Iter, gint, GValue* Value) {
  g_value_init(Value, G_TYPE_STRING);
  g_value_set_string(Value, NodesOf(Model).Lines[NodeOf(Iter)].Text.c_str());
}

gboolean IterNext(GtkTreeModel* Model, GtkTreeIter* Iter) {
  const TNodes& Nodes = NodesOf(Model);
  const int Node = NodeOf(Iter);
  const int Parent = Nodes.ParentOrRoot(Node);
  const int Next = Nodes.Index[Node] + 1;
  return Next < Nodes.ChildCount(Parent) ? SetIter(Iter, Nodes.Child(Parent, Next)) : NoIter(Iter);
}

gboolean IterPrevious(GtkTreeModel* Model, GtkTreeIter* Iter) {
  const TNodes& Nodes = NodesOf(Model);
  const int Node = NodeOf(Iter);
  const int Previous = Nodes.Index[Node] - 1;
  return Previous >= 0 ? SetIter(Iter, Nodes.Child(Nodes.ParentOrRoot(Node), Previous))
                       : NoIter(Iter);
}

int NodeOrRoot(GtkTreeModel* Model, GtkTreeIter* Iter) {
  return Iter ? NodeOf(Iter) : NodesOf(Model).Root();
}

gboolean IterNthChild(GtkTreeModel* Model, GtkTreeIter* Iter, GtkTreeIter* Parent, gint N) {
  const TNodes& Nodes = NodesOf(Model);
  const int Node = NodeOrRoot(Model, Parent);
  return N >= 0 && N < Nodes.ChildCount(Node) ? SetIter(Iter, Nodes.Child(Node, N)) : NoIter(Iter);
}

gboolean IterChildren(GtkTreeModel* Model, GtkTreeIter* Iter, GtkTreeIter* Parent) {
  return IterNthChild(Model, Iter, Parent, 0);
}

gboolean IterHasChild(GtkTreeModel* Model, GtkTreeIter* Iter) {
  return NodesOf(Model).ChildCount(NodeOf(Iter)) > 0;
}

gint IterNChildren(GtkTreeModel* Model, GtkTreeIter* Iter) {
  return NodesOf(Model).ChildCount(NodeOrRoot(Model, Iter));
}

gboolean IterParent(GtkTreeModel* Model, GtkTreeIter* Iter, GtkTreeIter* Child) {
  const int Parent = NodesOf(Model).Parent[NodeOf(Child)];
  return Parent >= 0 ? SetIter(Iter, Parent) : NoIter(Iter);
}

void OutlineModelTreeModelInit(GtkTreeModelIface* Iface) {
  Iface->get_flags = GetFlags;
  Iface->get_n_columns = GetNColumns;
  Iface->get_column_type = GetColumnType;
  Iface->get_iter = GetIter;
  Iface->get_path = GetPath;
  Iface->get_value = GetValue;
  Iface->iter_next = IterNext;
  Iface->iter_previous = IterPrevious;
  Iface->iter_children = IterChildren;
  Iface->iter_has_child = IterHasChild;
  Iface->iter_n_children = IterNChildren;
  Iface->iter_nth_child = IterNthChild;
  Iface->iter_parent = IterParent;
}

GtkTreeModel* NewOutlineModel(std::shared_ptr<const TNodes> Nodes) {
  auto* Model =
      static_cast<QuorvelOutlineModel*>(g_object_new(quorvel_outline_model_get_type(), nullptr));
  Model->Nodes = std::move(Nodes);
  return GTK_TREE_MODEL(Model);
}

} // namespace

TTreeView::TTreeView() : FNodes(std::make_shared<const TNodes>(std::vector<TOutlineLine>())) {
  auto* Column = Gtk::make_managed<Gtk::TreeViewColumn>();
  auto* Cell = Gtk::make_managed<Gtk::CellRendererText>();
  Column->pack_start(*Cell, true);
  gtk_tree_view_column_add_attribute(Column->gobj(), GTK_CELL_RENDERER(Cell->gobj()), "text", 0);
  // Fixed row heights keep a tree of many nodes from measuring every row before it draws.
  Column->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
  FView.append_column(*Column);
  FView.set_fixed_height_mode(true);
  FView.set_headers_visible(false);
  FView.set_enable_search(false);
  add(FView);
  set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  set_shadow_type(Gtk::SHADOW_IN);
  SetNodes({});
  FView.get_selection()->signal_changed().connect(
      sigc::mem_fun(*this, &TTreeView::SelectionChanged));
}

int TTreeView::Selected() const {
  GtkTreeIter Iter;
  GtkTreeSelection* Selection = gtk_tree_view_get_selection(const_cast<GtkTreeView*>(FView.gobj()));
  return gtk_tree_selection_get_selected(Selection, nullptr, &Iter) ? NodeOf(&Iter) : -1;
}

std::string TTreeView::NodeText(int Node) const {
  return Node >= 0 && Node < FNodes->Size() ? FNodes->Lines[Node].Text : std::string();
}

// A new model leaves no selection, which raises nothing.
void TTreeView::SelectionChanged() {
  const int Node = Selected();
  if (Node >= 0 && OnChange)
    OnChange(this, Node);
}

void TTreeView::SetNodes(std::vector<TOutlineLine> Lines) {
  auto Nodes = std::make_shared<const TNodes>(std::move(Lines));
  GtkTreeModel* Model = NewOutlineModel(Nodes);
  gtk_tree_view_set_model(FView.gobj(), Model);
  g_object_unref(Model);
  FNodes = std::move(Nodes);
}

void TTreeView::FullExpand() {
  FView.expand_all();
}

int TTreeView::Count() const {
  return FNodes->Size();
}

std::vector<std::string> TTreeView::Lines() const {
  std::vector<std::string> Result;
  Result.reserve(FNodes->Lines.size());
  for (const TOutlineLine& Line : FNodes->Lines)
    Result.push_back(std::string(static_cast<std::size_t>(Line.Depth), '\t') + Line.Text);
  return Result;
}

} // namespace Quorvel
