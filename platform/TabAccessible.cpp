/*
 * Presents a strip of page tabs to ATK through two GObject types, one for the list and one for its
 * tabs. The list takes its answers from the page control; a tab object is made on first request
 * and stored on its sheet, so later requests meet the same one. Requests from assistive
 * technologies arrive through the class and interface tables and switch pages inside
 * Application().Guard. In the other direction, TabAdded, TabRemoved, TabSelected and TabRenamed
 * report changes to listeners.
 */
#include "platform/TabAccessible.h"

#include "platform/Application.h"
#include "platform/PageControl.h"

#include <gtk/gtk-a11y.h>

namespace Quorvel {

namespace {

constexpr const char* TabData = "quorvel-tab-accessible";

// The parent structure has to come first, because GObject uses one pointer for both the base and
// the derived instance.
struct QuorvelTabList {
  GtkWidgetAccessible Parent;
  TPageControl* Owner;
};
struct QuorvelTabListClass {
  GtkWidgetAccessibleClass Parent;
};

struct QuorvelTab {
  AtkObject Parent;
  // Cleared by GObject when the sheet goes: the tab is then defunct.
  GtkWidget* Sheet;
};
struct QuorvelTabClass {
  AtkObjectClass Parent;
};

// Declared ahead because the type macros below name them.
void TabListSelectionInit(AtkSelectionIface* Iface);
void TabActionInit(AtkActionIface* Iface);
void TabComponentInit(AtkComponentIface* Iface);

G_DEFINE_TYPE_WITH_CODE(QuorvelTabList, quorvel_tab_list, GTK_TYPE_WIDGET_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_SELECTION, TabListSelectionInit))
G_DEFINE_TYPE_WITH_CODE(QuorvelTab, quorvel_tab, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, TabActionInit)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, TabComponentInit))

TPageControl* OwnerOf(AtkObject* List) {
  // GTK clears the accessible's widget when the strip is destroyed. A client may still hold the
  // list then, and the null returned here keeps its requests away from Owner.
  if (gtk_accessible_get_widget(GTK_ACCESSIBLE(List)) == nullptr)
    return nullptr;
  return reinterpret_cast<QuorvelTabList*>(List)->Owner;
}

// Null once the sheet is gone, or if its C++ wrapper is no TTabSheet. TabStates then reports the
// tab as defunct, and its index in the parent is -1.
TTabSheet* SheetOf(AtkObject* Tab) {
  GtkWidget* Sheet = reinterpret_cast<QuorvelTab*>(Tab)->Sheet;
  return Sheet != nullptr ? dynamic_cast<TTabSheet*>(Glib::wrap(Sheet)) : nullptr;
}

// The list: its children are the page tabs.

void quorvel_tab_list_init(QuorvelTabList* List) {
  List->Owner = nullptr;
}

gint TabCount(AtkObject* List) {
  TPageControl* Owner = OwnerOf(List);
  return Owner != nullptr ? Owner->PageCount() : 0;
}

// ATK expects a reference that the caller will release, so one is added here; the sheet keeps its
// own.
AtkObject* RefTab(AtkObject* List, gint Index) {
  TPageControl* Owner = OwnerOf(List);
  TTabSheet* Sheet = Owner != nullptr ? Owner->Pages(Index) : nullptr;
  return Sheet != nullptr ? ATK_OBJECT(g_object_ref(TabAccessibleOf(*Sheet, List))) : nullptr;
}

void quorvel_tab_list_class_init(QuorvelTabListClass* Class) {
  AtkObjectClass* Atk = ATK_OBJECT_CLASS(Class);
  Atk->get_n_children = TabCount;
  Atk->ref_child = RefTab;
}

// TRUE says that the index had a page and the switch was asked for, not that the page is now
// active.
gboolean SelectTab(AtkSelection* List, gint Index) {
  TPageControl* Owner = OwnerOf(ATK_OBJECT(List));
  if (Owner == nullptr || Owner->Pages(Index) == nullptr)
    return FALSE;
  Application().Guard([&] { Owner->SetActivePageIndex(Index); });
  return TRUE;
}

// N counts selected tabs, not pages. At most one is selected, so only N = 0 can match: with page 3
// active it yields the tab at index 3.
AtkObject* RefSelectedTab(AtkSelection* List, gint N) {
  TPageControl* Owner = OwnerOf(ATK_OBJECT(List));
  if (N != 0 || Owner == nullptr || Owner->ActivePage() == nullptr)
    return nullptr;
  return RefTab(ATK_OBJECT(List), Owner->ActivePageIndex());
}

gint SelectedCount(AtkSelection* List) {
  TPageControl* Owner = OwnerOf(ATK_OBJECT(List));
  return Owner != nullptr && Owner->ActivePage() != nullptr ? 1 : 0;
}

gboolean TabIsSelected(AtkSelection* List, gint Index) {
  TPageControl* Owner = OwnerOf(ATK_OBJECT(List));
  return Owner != nullptr && Owner->ActivePage() != nullptr && Owner->ActivePageIndex() == Index;
}

void TabListSelectionInit(AtkSelectionIface* Iface) {
  Iface->add_selection = SelectTab;
  Iface->ref_selection = RefSelectedTab;
  Iface->get_selection_count = SelectedCount;
  Iface->is_child_selected = TabIsSelected;
}

// A page tab.

void quorvel_tab_init(QuorvelTab* Tab) {
  Tab->Sheet = nullptr;
}

// Dispose can run more than once, so Sheet is cleared and a second run skips the removal. Were the
// weak pointer left registered, GObject would write null into this object's freed memory when the
// sheet goes later.
void TabDispose(GObject* Object) {
  auto* Tab = reinterpret_cast<QuorvelTab*>(Object);
  if (Tab->Sheet != nullptr)
    g_object_remove_weak_pointer(G_OBJECT(Tab->Sheet), reinterpret_cast<gpointer*>(&Tab->Sheet));
  Tab->Sheet = nullptr;
  G_OBJECT_CLASS(quorvel_tab_parent_class)->dispose(Object);
}

gint TabIndexInParent(AtkObject* Tab) {
  TTabSheet* Sheet = SheetOf(Tab);
  return Sheet != nullptr ? Sheet->TabIndex() : -1;
}

// Adds to the set that the parent class returns, which passes on to the caller. A tab without a
// page control gets the defunct state and none of the others below.
AtkStateSet* TabStates(AtkObject* Tab) {
  AtkStateSet* States = ATK_OBJECT_CLASS(quorvel_tab_parent_class)->ref_state_set(Tab);
  TTabSheet* Sheet = SheetOf(Tab);
  TPageControl* Owner = Sheet != nullptr ? Sheet->PageControl() : nullptr;
  if (Owner == nullptr) {
    atk_state_set_add_state(States, ATK_STATE_DEFUNCT);
    return States;
  }
  for (AtkStateType State :
       {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_SELECTABLE, ATK_STATE_VISIBLE})
    atk_state_set_add_state(States, State);
  // Follows the whole page control: while that is unmapped, its tabs stay visible but are not
  // showing.
  if (Owner->get_mapped())
    atk_state_set_add_state(States, ATK_STATE_SHOWING);
  if (Owner->ActivePage() == Sheet)
    atk_state_set_add_state(States, ATK_STATE_SELECTED);
  return States;
}

void quorvel_tab_class_init(QuorvelTabClass* Class) {
  G_OBJECT_CLASS(Class)->dispose = TabDispose;
  AtkObjectClass* Atk = ATK_OBJECT_CLASS(Class);
  Atk->get_index_in_parent = TabIndexInParent;
  Atk->ref_state_set = TabStates;
}

gint ActionCount(AtkAction*) {
  return 1;
}

const gchar* ActionName(AtkAction*, gint Index) {
  return Index == 0 ? "click" : nullptr;
}

// Index 0 is the one action there is; other indexes, and tabs without a page control, are refused.
gboolean ClickTab(AtkAction* Tab, gint Index) {
  TTabSheet* Sheet = SheetOf(ATK_OBJECT(Tab));
  TPageControl* Owner = Sheet != nullptr ? Sheet->PageControl() : nullptr;
  if (Index != 0 || Owner == nullptr)
    return FALSE;
  Application().Guard([&] { Owner->SetActivePage(Sheet); });
  return TRUE;
}

void TabActionInit(AtkActionIface* Iface) {
  Iface->get_n_actions = ActionCount;
  Iface->get_name = ActionName;
  Iface->do_action = ClickTab;
}

void TabExtents(AtkComponent* Tab, gint* X, gint* Y, gint* Width, gint* Height,
                AtkCoordType Coords) {
  *X = *Y = *Width = *Height = 0;
  TTabSheet* Sheet = SheetOf(ATK_OBJECT(Tab));
  TPageControl* Owner = Sheet != nullptr ? Sheet->PageControl() : nullptr;
  // The zeros set above are the answer for a tab that has no place on the screen yet.
  if (Owner == nullptr || !Owner->get_realized())
    return;
  const TTabRect R = Owner->TabRect(Sheet->TabIndex());
  int OriginX = 0, OriginY = 0;
  Gtk::Widget* Top = Owner->get_toplevel();
  // The tab's rectangle is relative to the page control, so the control's offset in the toplevel
  // is added, and for screen coordinates the toplevel's origin too. With the control at x 10, the
  // window at x 100 and the tab's left at 60, X is 70 in the window and 170 on the screen.
  Owner->translate_coordinates(*Top, 0, 0, OriginX, OriginY);
  if (Coords == ATK_XY_SCREEN && Top->get_window()) {
    int TopX = 0, TopY = 0;
    Top->get_window()->get_origin(TopX, TopY);
    OriginX += TopX;
    OriginY += TopY;
  }
  *X = OriginX + R.Left;
  *Y = OriginY + R.Top;
  *Width = R.Width;
  *Height = R.Height;
}

void TabComponentInit(AtkComponentIface* Iface) {
  Iface->get_extents = TabExtents;
}

} // namespace

AtkObject* NewTabListAccessible(GtkWidget* Strip, TPageControl& Owner) {
  auto* List = static_cast<QuorvelTabList*>(
      g_object_new(quorvel_tab_list_get_type(), "widget", Strip, nullptr));
  // Set by hand because it is no GObject property; until then OwnerOf answers null and the list
  // looks empty.
  List->Owner = &Owner;
  AtkObject* Object = ATK_OBJECT(List);
  // Creating the object does not do this: the GTK base class ties itself to the widget in its
  // initialize step.
  atk_object_initialize(Object, Strip);
  atk_object_set_role(Object, ATK_ROLE_PAGE_TAB_LIST);
  return Object;
}

// The pointer returned is borrowed: the sheet owns the object, and a caller who keeps it must add
// a reference. List matters only on the first call, when it becomes the parent; a tab already made
// is returned unchanged.
AtkObject* TabAccessibleOf(TTabSheet& Sheet, AtkObject* List) {
  GObject* Owner = G_OBJECT(Sheet.gobj());
  if (auto* Known = static_cast<AtkObject*>(g_object_get_data(Owner, TabData)))
    return Known;
  auto* Tab = static_cast<QuorvelTab*>(g_object_new(quorvel_tab_get_type(), nullptr));
  Tab->Sheet = GTK_WIDGET(Sheet.gobj());
  g_object_add_weak_pointer(Owner, reinterpret_cast<gpointer*>(&Tab->Sheet));
  AtkObject* Object = ATK_OBJECT(Tab);
  atk_object_set_role(Object, ATK_ROLE_PAGE_TAB);
  atk_object_set_parent(Object, List);
  atk_object_set_name(Object, Sheet.ShownCaption().c_str());
  // The sheet takes over the creation reference and drops it when its data is cleared. A client
  // with a reference of its own can keep the tab longer and then finds Sheet null.
  g_object_set_data_full(Owner, TabData, Object, g_object_unref);
  return Object;
}

void TabAdded(AtkObject* List, TTabSheet& Sheet, int Index) {
  g_signal_emit_by_name(List, "children-changed::add", Index, TabAccessibleOf(Sheet, List));
}

// Call it while the sheet still exists, since its accessible is looked up on it, or made there if
// nobody has asked for it before.
void TabRemoved(AtkObject* List, TTabSheet& Sheet, int Index) {
  g_signal_emit_by_name(List, "children-changed::remove", Index, TabAccessibleOf(Sheet, List));
}

// Either sheet may be null, as when there was no active page before. The old tab loses its state
// before the new one gains it, and the list's own signal comes last.
void TabSelected(AtkObject* List, TTabSheet* Old, TTabSheet* New) {
  if (Old != nullptr)
    atk_object_notify_state_change(TabAccessibleOf(*Old, List), ATK_STATE_SELECTED, FALSE);
  if (New != nullptr)
    atk_object_notify_state_change(TabAccessibleOf(*New, List), ATK_STATE_SELECTED, TRUE);
  g_signal_emit_by_name(List, "selection-changed");
}

// A sheet without an accessible needs nothing here, because TabAccessibleOf reads the caption when
// it makes one.
void TabRenamed(TTabSheet& Sheet) {
  if (auto* Tab = static_cast<AtkObject*>(g_object_get_data(G_OBJECT(Sheet.gobj()), TabData)))
    atk_object_set_name(Tab, Sheet.ShownCaption().c_str());
}

} // namespace Quorvel
