#include "app/Umain.h"

#include <gdk/gdk.h>

#include <algorithm>

namespace Quorvel {

namespace {

// A control shows when it and every control holding it are shown and wider and taller than
// a sliver; a pane folded to one pixel shows nothing.
bool Shows(Gtk::Widget& Control) {
  if (!Control.get_is_drawable())
    return false;
  for (Gtk::Widget* W = &Control; W != nullptr; W = W->get_parent())
    if (W->get_allocated_width() <= 1 || W->get_allocated_height() <= 1)
      return false;
  return true;
}

bool Holds(Gtk::Widget& Stop, Gtk::Widget* Focus) {
  return Focus != nullptr && (Focus == &Stop || Focus->is_ancestor(Stop));
}

} // namespace

std::vector<Gtk::Widget*> TForm1::TabStops() {
  std::vector<Gtk::Widget*> Stops{&TreeView1.View(), &Memo1.View()};
  if (TTabSheet* Page = MyPC.ActivePage()) {
    if (TMemo* Address = AddressLineOf(*Page))
      Stops.push_back(&Address->View());
    if (TUIWebBrowser* Browser = BrowserOf(*Page))
      Stops.push_back(Browser);
  }
  Stops.push_back(&TreeView2.View());
  std::erase_if(Stops, [](Gtk::Widget* Stop) { return !Shows(*Stop); });
  return Stops;
}

// Tab and Shift+Tab, and the page handing the focus on past its first or last field, come
// here: they move along the controls the user can see, left to right, and nowhere else.
bool TForm1::on_focus(Gtk::DirectionType Direction) {
  if (Direction != Gtk::DIR_TAB_FORWARD && Direction != Gtk::DIR_TAB_BACKWARD)
    return Gtk::Window::on_focus(Direction);
  const std::vector<Gtk::Widget*> Stops = TabStops();
  const auto Count = static_cast<int>(Stops.size());
  const int Step = Direction == Gtk::DIR_TAB_FORWARD ? 1 : -1;
  Gtk::Widget* Focus = get_focus();
  const auto Current =
      std::find_if(Stops.begin(), Stops.end(), [&](Gtk::Widget* S) { return Holds(*S, Focus); });
  const int From = Current != Stops.end() ? static_cast<int>(Current - Stops.begin())
                   : Step > 0             ? -1
                                          : Count;
  for (int I = 1; I <= Count; ++I) {
    Gtk::Widget* Next =
        Stops[static_cast<std::size_t>(((From + Step * I) % Count + Count) % Count)];
    if (Next->child_focus(Direction))
      return true;
  }
  return false;
}

bool TForm1::AddressLineShortcut(const TMsg& Msg) {
  if (Msg.message != WM_KEYDOWN || Msg.Event == nullptr)
    return false;
  const guint Modifiers =
      Msg.Event->key.state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK);
  const bool CtrlL = Msg.wParam == 'L' && Modifiers == GDK_CONTROL_MASK;
  const bool F6 = Msg.wParam == VK_F6 && Modifiers == 0;
  TTabSheet* Page = MyPC.ActivePage();
  TMemo* Address = Page != nullptr ? AddressLineOf(*Page) : nullptr;
  if ((!CtrlL && !F6) || Address == nullptr)
    return false;
  Address->View().grab_focus();
  Address->SelectAll();
  return true;
}

} // namespace Quorvel
