#include "platform/TreeView.h"

#include "platform/Application.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <new>

namespace Quorvel {

// GTK's tree view spends time that grows faster than the square of a row's depth on
// expanding it, so a hostile page of 100,000 levels would stall the program: the nodes
// keep rows below 1,000 levels at that level.

namespace {

// A GtkTreeModel over TTreeNodes with one text column. Iterators hold the node's number,
// which never changes, so they persist. Of the top-level rows it shows the first ShownRoots.
struct QuorvelOutlineModel {
  GObject Parent;
  std::shared_ptr<const TTreeNodes> Nodes;
  int ShownRoots;
};

struct QuorvelOutlineModelClass {
  GObjectClass Parent;
};

constexpr gint Stamp = 0x51756f72;

void OutlineModelTreeModelInit(GtkTreeModelIface* Iface);

G_DEFINE_TYPE_WITH_CODE(QuorvelOutlineModel, quorvel_outline_model, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, OutlineModelTreeModelInit))

const TTreeNodes& NodesOf(GtkTreeModel* Model) {
  return *reinterpret_cast<QuorvelOutlineModel*>(Model)->Nodes;
}

int& ShownRootsOf(GtkTreeModel* Model) {
  return reinterpret_cast<QuorvelOutlineModel*>(Model)->ShownRoots;
}

// The children of Node (-1 for the top) that the model shows.
int ShownChildren(GtkTreeModel* Model, int Node) {
  const int Count = NodesOf(Model).ChildCount(Node);
  return Node < 0 ? std::min(Count, ShownRootsOf(Model)) : Count;
}

int IdOf(const GtkTreeIter* Iter) {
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
  new (&Model->Nodes) std::shared_ptr<const TTreeNodes>;
  Model->ShownRoots = 0;
}

void OutlineModelFinalize(GObject* Object) {
  using TPtr = std::shared_ptr<const TTreeNodes>;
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
  const TTreeNodes& Nodes = NodesOf(Model);
  gint Depth = 0;
  const gint* Indices = gtk_tree_path_get_indices_with_depth(Path, &Depth);
  int Node = -1;
  for (gint L = 0; L < Depth; ++L) {
    if (Indices[L] < 0 || Indices[L] >= ShownChildren(Model, Node))
      return NoIter(Iter);
    Node = Nodes.Child(Node, Indices[L]);
  }
  return Depth > 0 ? SetIter(Iter, Node) : NoIter(Iter);
}

GtkTreePath* PathOfNode(const TTreeNodes& Nodes, int Node) {
  std::vector<int> Indices;
  for (; Node >= 0; Node = Nodes.Parent(Node))
    Indices.push_back(Nodes.Place(Node));
  std::reverse(Indices.begin(), Indices.end());
  return gtk_tree_path_new_from_indicesv(Indices.data(), Indices.size());
}

GtkTreePath* GetPath(GtkTreeModel* Model, GtkTreeIter* Iter) {
  return PathOfNode(NodesOf(Model), IdOf(Iter));
}

void GetValue(GtkTreeModel* Model, GtkTreeIter* Iter, gint, GValue* Value) {
  g_value_init(Value, G_TYPE_STRING);
  g_value_set_string(Value, NodesOf(Model).Text(IdOf(Iter)).c_str());
}

gboolean IterNext(GtkTreeModel* Model, GtkTreeIter* Iter) {
  const TTreeNodes& Nodes = NodesOf(Model);
  const int Node = IdOf(Iter);
  const int Parent = Nodes.Parent(Node);
  const int Next = Nodes.Place(Node) + 1;
  return Next < ShownChildren(Model, Parent) ? SetIter(Iter, Nodes.Child(Parent, Next))
                                             : NoIter(Iter);
}

gboolean IterPrevious(GtkTreeModel* Model, GtkTreeIter* Iter) {
  const TTreeNodes& Nodes = NodesOf(Model);
  const int Node = IdOf(Iter);
  const int Previous = Nodes.Place(Node) - 1;
  return Previous >= 0 ? SetIter(Iter, Nodes.Child(Nodes.Parent(Node), Previous)) : NoIter(Iter);
}

int NodeOrTop(GtkTreeIter* Iter) {
  return Iter ? IdOf(Iter) : -1;
}

gboolean IterNthChild(GtkTreeModel* Model, GtkTreeIter* Iter, GtkTreeIter* Parent, gint N) {
  const TTreeNodes& Nodes = NodesOf(Model);
  const int Node = NodeOrTop(Parent);
  return N >= 0 && N < ShownChildren(Model, Node) ? SetIter(Iter, Nodes.Child(Node, N))
                                                  : NoIter(Iter);
}

gboolean IterChildren(GtkTreeModel* Model, GtkTreeIter* Iter, GtkTreeIter* Parent) {
  return IterNthChild(Model, Iter, Parent, 0);
}

gboolean IterHasChild(GtkTreeModel* Model, GtkTreeIter* Iter) {
  return NodesOf(Model).ChildCount(IdOf(Iter)) > 0;
}

gint IterNChildren(GtkTreeModel* Model, GtkTreeIter* Iter) {
  return ShownChildren(Model, NodeOrTop(Iter));
}

gboolean IterParent(GtkTreeModel* Model, GtkTreeIter* Iter, GtkTreeIter* Child) {
  const int Parent = NodesOf(Model).Parent(IdOf(Child));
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

GtkTreeModel* NewOutlineModel(std::shared_ptr<const TTreeNodes> Nodes, int ShownRoots) {
  auto* Model =
      static_cast<QuorvelOutlineModel*>(g_object_new(quorvel_outline_model_get_type(), nullptr));
  Model->Nodes = std::move(Nodes);
  Model->ShownRoots = ShownRoots;
  return GTK_TREE_MODEL(Model);
}

// GTK takes about two microseconds a row to open a tree and half of one to take a top-level
// row, so a page of 100,000 elements would hold the window a fifth of a second: the rows show
// and open in steps of this many, the first at once (all of a smaller tree), the others when
// the loop is idle, after the frame.
constexpr int StepRows = 5000;

struct TPathHolder {
  GtkTreePath* Path;
  ~TPathHolder() { gtk_tree_path_free(Path); }
};

int ExpanderWidth(GtkWidget* View) {
  gint Size = 0, Separator = 0;
  gtk_widget_style_get(View, "expander-size", &Size, "horizontal-separator", &Separator, nullptr);
  return Size + Separator / 2;
}

} // namespace

std::string TTreeNode::Text() const {
  return FOwner->FNodes->Text(FId);
}

int TTreeNode::AbsoluteIndex() const {
  return FOwner->FNodes->AbsoluteIndex(FId);
}

int TTreeNode::StateIndex() const {
  return FOwner->FNodes->State(FId);
}

void TTreeNode::SetStateIndex(int Index) {
  if (Index == StateIndex())
    return;
  FOwner->FNodes->SetState(FId, Index);
  FOwner->NodeChanged(FId);
}

TTreeNode* TTreeNode::Parent() const {
  return FOwner->NodeOf(FOwner->FNodes->Parent(FId));
}

bool TTreeNode::HasChildren() const {
  return FOwner->FNodes->ChildCount(FId) > 0;
}

bool TTreeNode::Expanded() const {
  FOwner->FinishExpand();
  return FOwner->FExpanded[static_cast<std::size_t>(FId)];
}

TTreeView::TTreeView() {
  FColumn = Gtk::make_managed<Gtk::TreeViewColumn>();
  FColumn->pack_start(FTextCell, true);
  gtk_tree_view_column_add_attribute(FColumn->gobj(), GTK_CELL_RENDERER(FTextCell.gobj()), "text",
                                     0);
  // Fixed row heights keep a tree of many nodes from measuring every row before it draws.
  FColumn->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
  FView.append_column(*FColumn);
  FView.set_fixed_height_mode(true);
  FView.set_headers_visible(false);
  FView.set_enable_search(false);
  add(FView);
  set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  set_shadow_type(Gtk::SHADOW_IN);

  auto Expanded = +[](GtkTreeView*, GtkTreeIter* Iter, GtkTreePath*, gpointer Self) {
    Application().Guard([&] { static_cast<TTreeView*>(Self)->RowExpanded(IdOf(Iter)); });
  };
  auto Collapsed = +[](GtkTreeView*, GtkTreeIter* Iter, GtkTreePath*, gpointer Self) {
    Application().Guard([&] { static_cast<TTreeView*>(Self)->RowCollapsed(IdOf(Iter)); });
  };
  auto Collapsing = +[](GtkTreeView*, GtkTreeIter*, GtkTreePath*, gpointer Self) -> gboolean {
    static_cast<TTreeView*>(Self)->FCollapsing = true;
    return FALSE;
  };
  g_signal_connect(FView.gobj(), "row-expanded", G_CALLBACK(Expanded), this);
  g_signal_connect(FView.gobj(), "row-collapsed", G_CALLBACK(Collapsed), this);
  g_signal_connect(FView.gobj(), "test-collapse-row", G_CALLBACK(Collapsing), this);
  // Taking the focus selects the first row when none is selected; that is no choice of the
  // user's either.
  auto Focusing =
      +[](GtkWidget*, gpointer Self) { static_cast<TTreeView*>(Self)->FFocusing = true; };
  auto Focused =
      +[](GtkWidget*, gpointer Self) { static_cast<TTreeView*>(Self)->FFocusing = false; };
  g_signal_connect(FView.gobj(), "grab-focus", G_CALLBACK(Focusing), this);
  g_signal_connect_after(FView.gobj(), "grab-focus", G_CALLBACK(Focused), this);
  FView.get_selection()->signal_changed().connect(
      sigc::mem_fun(*this, &TTreeView::SelectionChanged));
  FView.signal_button_press_event().connect(sigc::mem_fun(*this, &TTreeView::ButtonPressed), false);
  FView.signal_key_press_event().connect(
      [this](GdkEventKey*) {
        FinishExpand();
        return false;
      },
      false);
  FView.signal_motion_notify_event().connect(sigc::mem_fun(*this, &TTreeView::PointerMoved), false);
  FView.signal_leave_notify_event().connect(
      [this](GdkEventCrossing*) {
        SetHot(-1);
        return false;
      },
      false);
  FView.signal_style_updated().connect(sigc::mem_fun(*this, &TTreeView::ApplyIndent));
  FTextCell.signal_edited().connect([this](const Glib::ustring& Path, const Glib::ustring& Text) {
    if (TTreeNode* Node = NodeAtRow(Gtk::TreePath(Path))) {
      FNodes->SetText(Node->FId, Text.raw());
      NodeChanged(Node->FId);
    }
  });
  SetReadOnly(false);
  ApplyIndent();
  SetNodes({});
}

TTreeView::~TTreeView() {
  FCollapseTimer.disconnect();
  FShowIdle.disconnect();
  StopExpand();
  if (FModel != nullptr)
    g_object_unref(FModel);
  g_signal_handlers_disconnect_by_data(FView.gobj(), this);
}

void TTreeView::SetNodes(std::vector<TOutlineLine> Lines) {
  auto Nodes = std::make_shared<TTreeNodes>(std::move(Lines));
  FItems.clear();
  for (int I = 0; I < Nodes->Size(); ++I)
    FItems.emplace_back(*this, I);
  FExpanded.assign(static_cast<std::size_t>(Nodes->Size()), false);
  FHot = FSelected = FAutoExpanded = -1;
  FCollapseTimer.disconnect();
  FPendingCollapse.clear();
  StopExpand();
  FShowIdle.disconnect();
  GtkTreeModel* Model = NewOutlineModel(Nodes, std::min(Nodes->ChildCount(-1), StepRows));
  FNodes = std::move(Nodes);
  if (FModel != nullptr)
    g_object_unref(FModel);
  FModel = Model;
  if (FUpdating == 0)
    gtk_tree_view_set_model(FView.gobj(), Model);
  if (ShownRoots() < FNodes->ChildCount(-1))
    FShowIdle = Glib::signal_idle().connect([this] {
      Application().Guard([this] { ShowRoots(ShownRoots() + StepRows); });
      return ShownRoots() < FNodes->ChildCount(-1);
    });
}

int TTreeView::ShownRoots() const {
  return ShownRootsOf(FModel);
}

// Shows the top-level rows up to Count, as if they had been added.
void TTreeView::ShowRoots(int Count) {
  Count = std::min(Count, FNodes->ChildCount(-1));
  GtkTreeIter Iter;
  // The model counts a row before GTK hears of it, as GTK asks the model about it at once.
  for (int& Shown = ShownRootsOf(FModel); Shown < Count;) {
    const int Place = Shown++;
    const int Node = FNodes->Child(-1, Place);
    SetIter(&Iter, Node);
    TPathHolder Path{gtk_tree_path_new_from_indices(Place, -1)};
    gtk_tree_model_row_inserted(FModel, Path.Path, &Iter);
    if (FNodes->ChildCount(Node) > 0)
      gtk_tree_model_row_has_child_toggled(FModel, Path.Path, &Iter);
  }
  if (ShownRoots() == FNodes->ChildCount(-1))
    FShowIdle.disconnect();
}

void TTreeView::FullExpand() {
  StopExpand();
  const int Count = FNodes->Size();
  FSubtreeSize.assign(static_cast<std::size_t>(Count), 1);
  for (int At = Count - 1; At >= 0; --At) {
    const int Node = FNodes->NodeAt(At);
    if (const int Parent = FNodes->Parent(Node); Parent >= 0)
      FSubtreeSize[static_cast<std::size_t>(Parent)] +=
          FSubtreeSize[static_cast<std::size_t>(Node)];
  }
  for (int C = FNodes->ChildCount(-1) - 1; C >= 0; --C)
    FExpandQueue.push_back(FNodes->Child(-1, C));
  ExpandSome(StepRows);
  if (Expanding())
    FExpandIdle = Glib::signal_idle().connect([this] {
      Application().Guard([this] { ExpandSome(StepRows); });
      return Expanding();
    });
}

// Opens about Rows rows in pre-order: a subtree that fits in one step at once, a larger
// one node by node.
void TTreeView::ExpandSome(int Rows) {
  while (Rows > 0 && !FExpandQueue.empty()) {
    const int Node = FExpandQueue.back();
    FExpandQueue.pop_back();
    if (FNodes->Parent(Node) < 0 && FNodes->Place(Node) >= ShownRoots()) {
      Rows -= FNodes->Place(Node) + 1 - ShownRoots();
      ShowRoots(FNodes->Place(Node) + 1);
    }
    const int Children = FNodes->ChildCount(Node);
    if (Children == 0)
      continue;
    const int Size = FSubtreeSize[static_cast<std::size_t>(Node)];
    const bool Whole = Size <= StepRows;
    FView.expand_row(PathOf(Node), Whole);
    Rows -= Whole ? Size : Children;
    if (!Whole)
      for (int C = Children - 1; C >= 0; --C)
        FExpandQueue.push_back(FNodes->Child(Node, C));
  }
  if (FExpandQueue.empty())
    StopExpand();
}

void TTreeView::FinishExpand() {
  ShowRoots(FNodes->ChildCount(-1));
  if (Expanding())
    ExpandSome(FNodes->Size());
}

void TTreeView::StopExpand() {
  FExpandIdle.disconnect();
  FExpandQueue.clear();
  FSubtreeSize.clear();
}

int TTreeView::Count() const {
  return FNodes->Size();
}

std::vector<std::string> TTreeView::Lines() const {
  std::vector<std::string> Result;
  Result.reserve(static_cast<std::size_t>(FNodes->Size()));
  for (const TOutlineLine& Line : FNodes->Lines())
    Result.push_back(std::string(static_cast<std::size_t>(Line.Depth), '\t') + Line.Text);
  return Result;
}

TTreeNode* TTreeView::Add(const std::string& Text) {
  return AddChild(nullptr, Text);
}

void TTreeView::BeginUpdate() {
  FinishExpand();
  if (FUpdating++ == 0)
    gtk_tree_view_set_model(FView.gobj(), nullptr);
}

void TTreeView::EndUpdate() {
  if (--FUpdating > 0)
    return;
  gtk_tree_view_set_model(FView.gobj(), FModel);
  ShowRoots(FNodes->ChildCount(-1));
  ReopenChildren(-1);
}

TTreeNode* TTreeView::AddChild(TTreeNode* Parent, const std::string& Text) {
  FinishExpand();
  const int Id = FNodes->Add(Parent != nullptr ? Parent->FId : -1, Text);
  FItems.emplace_back(*this, Id);
  FExpanded.push_back(false);
  if (FUpdating > 0)
    return &FItems.back();
  GtkTreeIter Iter;
  SetIter(&Iter, Id);
  TPathHolder Path{PathOfNode(*FNodes, Id)};
  gtk_tree_model_row_inserted(FModel, Path.Path, &Iter);
  if (const int Shown = FNodes->Parent(Id); Shown >= 0 && FNodes->ChildCount(Shown) == 1) {
    SetIter(&Iter, Shown);
    TPathHolder ParentPath{PathOfNode(*FNodes, Shown)};
    gtk_tree_model_row_has_child_toggled(FModel, ParentPath.Path, &Iter);
  }
  return &FItems.back();
}

int TTreeView::Selected() const {
  return FSelected < 0 ? -1 : FNodes->AbsoluteIndex(FSelected);
}

std::string TTreeView::NodeText(int AbsoluteIndex) const {
  const int Node = FNodes->NodeAt(AbsoluteIndex);
  return Node < 0 ? std::string() : FNodes->Text(Node);
}

TTreeNode* TTreeView::Item(int AbsoluteIndex) {
  return NodeOf(FNodes->NodeAt(AbsoluteIndex));
}

TTreeNode* TTreeView::NodeAtRow(const Gtk::TreePath& Path) {
  GtkTreeIter Iter;
  if (!gtk_tree_model_get_iter(FModel, &Iter, const_cast<GtkTreePath*>(Path.gobj())))
    return nullptr;
  return NodeOf(IdOf(&Iter));
}

Gtk::TreePath TTreeView::PathOf(int Id) const {
  return Gtk::TreePath(PathOfNode(*FNodes, Id), false);
}

void TTreeView::NodeChanged(int Id) {
  if (FUpdating > 0)
    return;
  GtkTreeIter Iter;
  SetIter(&Iter, Id);
  TPathHolder Path{PathOfNode(*FNodes, Id)};
  gtk_tree_model_row_changed(FModel, Path.Path, &Iter);
}

TTreeNode* TTreeView::GetNodeAt(int X, int Y) {
  FinishExpand();
  int BinX = 0, BinY = 0;
  FView.convert_widget_to_bin_window_coords(X, Y, BinX, BinY);
  Gtk::TreePath Path;
  Gtk::TreeViewColumn* Column = nullptr;
  int CellX = 0, CellY = 0;
  if (!FView.get_path_at_pos(BinX, BinY, Path, Column, CellX, CellY))
    return nullptr;
  return NodeAtRow(Path);
}

THitTests TTreeView::GetHitTestInfoAt(int X, int Y) {
  const Gtk::Allocation Area = FView.get_allocation();
  THitTests Result;
  if (Y < 0)
    Result.Include(htAbove);
  if (Y >= Area.get_height())
    Result.Include(htBelow);
  if (X < 0)
    Result.Include(htToLeft);
  if (X >= Area.get_width())
    Result.Include(htToRight);
  if (!Result.Empty())
    return Result;
  TTreeNode* Node = GetNodeAt(X, Y);
  if (Node == nullptr)
    return {htNowhere};
  int BinX = 0, BinY = 0;
  FView.convert_widget_to_bin_window_coords(X, Y, BinX, BinY);
  const Gtk::TreePath Path = PathOf(Node->FId);
  Gdk::Rectangle Cell;
  FView.get_cell_area(Path, *FColumn, Cell);
  if (BinX < Cell.get_x()) {
    const bool OnButton =
        Node->HasChildren() && BinX >= Cell.get_x() - ExpanderWidth(GTK_WIDGET(FView.gobj()));
    return {OnButton ? htOnButton : htOnIndent};
  }
  GtkTreeIter Iter;
  SetIter(&Iter, Node->FId);
  gtk_tree_view_column_cell_set_cell_data(FColumn->gobj(), FModel, &Iter, Node->HasChildren(),
                                          Node->Expanded());
  const int Offset = BinX - Cell.get_x();
  int Start = 0, Width = 0;
  if (FStateImages != nullptr && FColumn->get_cell_position(FStateCell, Start, Width) &&
      FStateCell.property_pixbuf().get_value() && Offset >= Start && Offset < Start + Width)
    return {htOnStateIcon, htOnItem};
  if (FColumn->get_cell_position(FTextCell, Start, Width)) {
    int Minimum = 0, Natural = 0;
    FTextCell.get_preferred_width(FView, Minimum, Natural);
    if (Offset >= Start && Offset < Start + Natural)
      return {htOnLabel, htOnItem};
  }
  return {htOnRight};
}

void TTreeView::ScreenToClient(int& X, int& Y) {
  int OriginX = 0, OriginY = 0;
  FView.get_window()->get_origin(OriginX, OriginY);
  if (!FView.get_has_window()) {
    OriginX += FView.get_allocation().get_x();
    OriginY += FView.get_allocation().get_y();
  }
  X -= OriginX;
  Y -= OriginY;
}

// gtkmm cannot wrap our model, so its cell data slots never see a row: a C callback does.
template <void (TTreeView::*Show)(GtkTreeIter*)>
void TTreeView::SetCellData(Gtk::CellRenderer& Cell) {
  gtk_tree_view_column_set_cell_data_func(
      FColumn->gobj(), Cell.gobj(),
      [](GtkTreeViewColumn*, GtkCellRenderer*, GtkTreeModel*, GtkTreeIter* Row, gpointer Self) {
        (static_cast<TTreeView*>(Self)->*Show)(Row);
      },
      this, nullptr);
}

void TTreeView::SetStateImages(const TImageList* Images) {
  if (Images == FStateImages)
    return;
  if (FStateImages == nullptr) {
    FColumn->pack_start(FStateCell, false);
    FColumn->reorder(FStateCell, 0);
    SetCellData<&TTreeView::ShowStateImage>(FStateCell);
  }
  FStateImages = Images;
  // Rows are not measured one by one (fixed height), so the picture's room is fixed.
  FStateCell.set_fixed_size(
      Images != nullptr ? Images->Width() + 2 * FStateCell.property_xpad() : 0, -1);
  FView.queue_draw();
}

void TTreeView::ShowStateImage(GtkTreeIter* Row) {
  const int State = FNodes->State(IdOf(Row));
  FStateCell.property_pixbuf() = State > 0 && FStateImages != nullptr ? FStateImages->Picture(State)
                                                                      : Glib::RefPtr<Gdk::Pixbuf>();
}

void TTreeView::SetHotTrack(bool Value) {
  if (Value && !FHotTrack)
    SetCellData<&TTreeView::ShowHot>(FTextCell);
  FHotTrack = Value;
  if (!Value)
    SetHot(-1);
}

void TTreeView::ShowHot(GtkTreeIter* Row) {
  const bool Hot = FHotTrack && IdOf(Row) == FHot;
  FTextCell.property_underline() = Hot ? Pango::UNDERLINE_SINGLE : Pango::UNDERLINE_NONE;
  FTextCell.property_foreground_set() = Hot;
  if (Hot)
    FTextCell.property_foreground() = "#0645ad";
}

void TTreeView::SetHot(int Id) {
  if (Id == FHot)
    return;
  const int Old = FHot;
  FHot = Id;
  for (int Node : {Old, Id})
    if (Node >= 0 && Node < FNodes->Size())
      NodeChanged(Node);
}

bool TTreeView::PointerMoved(GdkEventMotion* Event) {
  if (!FHotTrack || Event->window != gtk_tree_view_get_bin_window(FView.gobj()))
    return false;
  Gtk::TreePath Path;
  Gtk::TreeViewColumn* Column = nullptr;
  int CellX = 0, CellY = 0;
  const bool OnRow = FView.get_path_at_pos(static_cast<int>(Event->x), static_cast<int>(Event->y),
                                           Path, Column, CellX, CellY);
  TTreeNode* Node = OnRow ? NodeAtRow(Path) : nullptr;
  SetHot(Node != nullptr ? Node->FId : -1);
  return false;
}

void TTreeView::SetReadOnly(bool Value) {
  FReadOnly = Value;
  FTextCell.property_editable() = !Value;
}

void TTreeView::SetIndent(int Value) {
  FIndent = Value;
  ApplyIndent();
}

void TTreeView::ApplyIndent() {
  FView.set_level_indentation(std::max(0, FIndent - ExpanderWidth(GTK_WIDGET(FView.gobj()))));
}

void TTreeView::RowExpanded(int Id) {
  FExpanded[static_cast<std::size_t>(Id)] = true;
  if (FReopening)
    return;
  ReopenChildren(Id);
  if (OnExpanded)
    OnExpanded(this, NodeOf(Id));
}

void TTreeView::RowCollapsed(int Id) {
  FCollapsing = false;
  FExpanded[static_cast<std::size_t>(Id)] = false;
  if (OnCollapsed)
    OnCollapsed(this, NodeOf(Id));
}

// GTK forgets the expanded rows below a collapsed one; they open again with it.
void TTreeView::ReopenChildren(int Id) {
  FReopening = true;
  std::vector<int> Pending{Id};
  while (!Pending.empty()) {
    const int Node = Pending.back();
    Pending.pop_back();
    for (int C = 0; C < FNodes->ChildCount(Node); ++C) {
      const int Child = FNodes->Child(Node, C);
      if (FExpanded[static_cast<std::size_t>(Child)] && FNodes->ChildCount(Child) > 0) {
        FView.expand_row(PathOf(Child), false);
        Pending.push_back(Child);
      }
    }
  }
  FReopening = false;
}

bool TTreeView::Within(int Node, int Branch) const {
  for (int A = Node; A >= 0; A = FNodes->Parent(A))
    if (A == Branch)
      return true;
  return false;
}

void TTreeView::SelectionChanged() {
  GtkTreeIter Row;
  GtkTreeSelection* Selection = gtk_tree_view_get_selection(FView.gobj());
  const bool Selected = gtk_tree_selection_get_selected(Selection, nullptr, &Row);
  // A selection that goes (a new model clears it) needs no rows but those there are.
  if (Selected)
    FinishExpand();
  const int Old = FSelected;
  FSelected = Selected ? IdOf(&Row) : -1;
  // Taking the focus selects the first row when none was selected: no choice of the user's,
  // so it is undone, and a click on that row then selects it.
  if (FFocusing && Old < 0 && FSelected >= 0) {
    gtk_tree_selection_unselect_all(Selection);
    return;
  }
  if (FSelected >= 0 && OnChange)
    OnChange(this, FNodes->AbsoluteIndex(FSelected));
  // A collapse moves the selection out of the rows it hides; that is no choice either.
  if (!FAutoExpand || FCollapsing || FSelected < 0 || FSelected == Old)
    return;
  for (int Node = Old; Node >= 0 && !Within(FSelected, Node); Node = FNodes->Parent(Node))
    FPendingCollapse.push_back(Node);
  if (!FPendingCollapse.empty() && !FCollapseTimer.connected())
    FCollapseTimer = Glib::signal_timeout().connect(
        [this] {
          CollapsePending();
          return false;
        },
        static_cast<unsigned>(DoubleClickTime()));
  if (FNodes->ChildCount(FSelected) > 0 && !FView.row_expanded(PathOf(FSelected))) {
    FView.expand_row(PathOf(FSelected), false);
    FAutoExpanded = FSelected;
    FAutoExpandedAt = FLastPress;
  }
}

// The branch selected before closes once a double click can no longer follow: closing it at
// once would move the rows under the pointer between the two clicks.
void TTreeView::CollapsePending() {
  std::vector<int> Pending;
  Pending.swap(FPendingCollapse);
  for (int Node : Pending)
    if (!Within(FSelected, Node) && FView.row_expanded(PathOf(Node)))
      FView.collapse_row(PathOf(Node));
}

int TTreeView::DoubleClickTime() {
  gint Time = 400;
  g_object_get(gtk_widget_get_settings(GTK_WIDGET(FView.gobj())), "gtk-double-click-time", &Time,
               nullptr);
  return Time;
}

bool TTreeView::ButtonPressed(GdkEventButton* Event) {
  FinishExpand();
  if (Event->button != 1)
    return false;
  if (Event->type == GDK_BUTTON_PRESS) {
    FLastPress = Event->time;
    return false;
  }
  if (Event->type != GDK_2BUTTON_PRESS)
    return false;
  if (OnDblClick)
    OnDblClick(this);
  Gtk::TreePath Path;
  Gtk::TreeViewColumn* Column = nullptr;
  int CellX = 0, CellY = 0;
  if (Event->window != gtk_tree_view_get_bin_window(FView.gobj()) ||
      !FView.get_path_at_pos(static_cast<int>(Event->x), static_cast<int>(Event->y), Path, Column,
                             CellX, CellY))
    return false;
  TTreeNode* Node = NodeAtRow(Path);
  if (Node == nullptr || !Node->HasChildren())
    return false;
  Gdk::Rectangle Cell;
  FView.get_cell_area(Path, *FColumn, Cell);
  if (Event->x < Cell.get_x())
    return false;
  const bool JustOpened = FAutoExpanded == Node->FId &&
                          Event->time - FAutoExpandedAt <= static_cast<guint32>(DoubleClickTime());
  FAutoExpanded = -1;
  if (JustOpened)
    return false;
  if (FView.row_expanded(Path))
    FView.collapse_row(Path);
  else
    FView.expand_row(Path, false);
  return false;
}

} // namespace Quorvel
