/*
 * Keeps an ordered list of pages in a Gtk::Stack and draws the tab strip above it. AddPage fills
 * the list and the stack together; removal runs the other way, as the stack's "remove" signal
 * leads to RemovePage, which brings FPages and FActive back in line. The strip stores no tab
 * positions: drawing, height requests and hit tests compute them anew through Layout, so a change
 * of captions, pages or row mode needs only TabsChanged. Once the strip's accessible object
 * exists, it is told of pages added, removed and selected.
 */
#include "platform/PageControl.h"

#include "platform/Application.h"
#include "platform/TabAccessible.h"
#include "platform/VisibleText.h"

#include <algorithm>

namespace Quorvel {

namespace {

constexpr int TabPadding = 8;
constexpr int MinTabWidth = 20;

} // namespace

TTabSheet::TTabSheet() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {}

void TTabSheet::SetCaption(const std::string& Value) {
  if (Value == FCaption)
    return;
  // Both forms are stored before the calls below, because the strip measures and draws the shown
  // one.
  FCaption = Value;
  FShownCaption = VisibleLine(Value);
  TabRenamed(*this);
  if (FPageControl != nullptr)
    FPageControl->TabsChanged();
}

int TTabSheet::TabIndex() const {
  if (FPageControl == nullptr)
    return -1;
  for (int I = 0; I < FPageControl->PageCount(); ++I)
    if (FPageControl->Pages(I) == this)
      return I;
  return -1;
}

int TTabSheet::ControlCount() const {
  return static_cast<int>(const_cast<TTabSheet*>(this)->get_children().size());
}

Gtk::Widget* TTabSheet::Controls(int Index) const {
  // The non-const overload of get_children is the one that gives widgets the caller may change.
  const std::vector<Gtk::Widget*> Children = const_cast<TTabSheet*>(this)->get_children();
  if (Index < 0 || Index >= static_cast<int>(Children.size()))
    return nullptr;
  return Children[static_cast<std::size_t>(Index)];
}

// For widths 60, 50 and 40 in a strip of 100 with rows of 20, the second tab would end at 110, so
// it moves to (0, 20), and the third follows at (50, 20). Without MultiLine they stand in one row
// at 0, 60 and 110, running past the strip.
std::vector<TTabRect> LayoutTabs(const std::vector<int>& Widths, int StripWidth, int RowHeight,
                                 bool MultiLine) {
  std::vector<TTabRect> Rects;
  Rects.reserve(Widths.size());
  int X = 0;
  int Y = 0;
  for (int Width : Widths) {
    if (MultiLine)
      Width = std::min(Width, std::max(StripWidth, 1));
    // A tab ending exactly at the strip's edge still fits. X > 0 keeps the first tab of a row
    // where it is; otherwise a strip of width 0 would start with an empty row.
    if (MultiLine && X > 0 && X + Width > StripWidth) {
      X = 0;
      Y += RowHeight;
    }
    Rects.push_back({X, Y, Width, RowHeight});
    X += Width;
  }
  return Rects;
}

TPageControl::TTabStrip::TTabStrip(TPageControl& Owner) : FOwner(Owner) {
  // A drawing area gets no button presses unless it asks for them.
  add_events(Gdk::BUTTON_PRESS_MASK);
}

TPageControl::TTabStrip::~TTabStrip() {
  // Assistive technology may hold the accessible object longer than the strip lives, so its
  // pointer to the widget is cleared here.
  if (FAccessible)
    gtk_accessible_set_widget(GTK_ACCESSIBLE(FAccessible->gobj()), nullptr);
}

Glib::RefPtr<Atk::Object> TPageControl::TTabStrip::get_accessible_vfunc() {
  // Made on the first request and kept, so that later requests get the same object.
  if (!FAccessible)
    FAccessible = Glib::wrap(NewTabListAccessible(GTK_WIDGET(gobj()), FOwner));
  return FAccessible;
}

AtkObject* TPageControl::TTabStrip::Accessible() const {
  return FAccessible ? FAccessible->gobj() : nullptr;
}

std::vector<int> TPageControl::TTabStrip::TabWidths() const {
  std::vector<int> Widths;
  for (const TPage& Page : FOwner.FPages) {
    auto Text = const_cast<TTabStrip*>(this)->create_pango_layout(Page.Sheet->ShownCaption());
    int Width = 0, Height = 0;
    Text->get_pixel_size(Width, Height);
    // A caption 30 pixels wide gives a tab of 46; an empty one would give 16 and is raised to 20.
    Widths.push_back(std::max(Width + 2 * TabPadding, MinTabWidth));
  }
  return Widths;
}

int TPageControl::TTabStrip::RowHeight() const {
  // A fixed sample with an ascender and a descender gives all rows the same height, whatever the
  // captions are.
  auto Text = const_cast<TTabStrip*>(this)->create_pango_layout("Ag");
  int Width = 0, Height = 0;
  Text->get_pixel_size(Width, Height);
  return Height + 8;
}

std::vector<TTabRect> TPageControl::TTabStrip::Layout(int Width) const {
  return LayoutTabs(TabWidths(), Width, RowHeight(), FOwner.FMultiLine);
}

Gtk::SizeRequestMode TPageControl::TTabStrip::get_request_mode_vfunc() const {
  // Tabs wrap, so the height can be known only once the width is.
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void TPageControl::TTabStrip::get_preferred_width_vfunc(int& Minimum, int& Natural) const {
  const std::vector<int> Widths = TabWidths();
  // The minimum of 1 lets the strip become narrower than its tabs; the natural width holds them
  // all in one row.
  Minimum = 1;
  Natural = std::max(1, [&] {
    int Sum = 0;
    for (int W : Widths)
      Sum += W;
    return Sum;
  }());
}

void TPageControl::TTabStrip::get_preferred_height_for_width_vfunc(int Width, int& Minimum,
                                                                   int& Natural) const {
  const std::vector<TTabRect> Rects = Layout(Width);
  // The last tab is in the lowest row, so its bottom is the height of all rows; 2 pixels more
  // leave room for the line on_draw puts under them. Without pages the strip has no height.
  Minimum = Natural = Rects.empty() ? 0 : Rects.back().Top + Rects.back().Height + 2;
}

void TPageControl::TTabStrip::get_preferred_height_vfunc(int& Minimum, int& Natural) const {
  int MinWidth = 0, NatWidth = 0;
  get_preferred_width_vfunc(MinWidth, NatWidth);
  get_preferred_height_for_width_vfunc(NatWidth, Minimum, Natural);
}

bool TPageControl::TTabStrip::on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) {
  const std::vector<TTabRect> Rects = Layout(get_allocated_width());
  if (Rects.empty())
    return true;
  const int Bottom = Rects.back().Top + Rects.back().Height;
  Cr->set_line_width(1);
  Cr->set_source_rgb(0.54, 0.54, 0.54);
  // A line one pixel wide centred on a half coordinate covers exactly one row of pixels instead of
  // blurring over two.
  Cr->move_to(0, Bottom + 0.5);
  Cr->line_to(get_allocated_width(), Bottom + 0.5);
  Cr->stroke();
  for (std::size_t I = 0; I < Rects.size(); ++I) {
    const TTabRect& R = Rects[I];
    const bool Active = FOwner.FPages[I].Sheet == FOwner.FActive;
    Cr->save();
    // The lower edge comes to Top + Height + 0.5, so in the last row the outline meets the line
    // drawn above.
    Cr->rectangle(R.Left + 1.5, R.Top + 1.5, R.Width - 2, R.Height - 1);
    if (Active)
      Cr->set_source_rgb(1, 1, 1);
    else
      Cr->set_source_rgb(0.87, 0.87, 0.86);
    Cr->fill_preserve();
    Cr->set_source_rgb(0.54, 0.54, 0.54);
    Cr->stroke();
    // The clip cuts off a caption wider than its tab; the restore at the end of the loop lifts it
    // for the next tab.
    Cr->rectangle(R.Left + 2, R.Top + 2, R.Width - 4, R.Height - 2);
    Cr->clip();
    auto Text = create_pango_layout(FOwner.FPages[I].Sheet->ShownCaption());
    int TextWidth = 0, TextHeight = 0;
    Text->get_pixel_size(TextWidth, TextHeight);
    Cr->set_source_rgb(0, 0, 0);
    Cr->move_to(R.Left + TabPadding, R.Top + (R.Height - TextHeight) / 2.0 + 1);
    Text->show_in_cairo_context(Cr);
    Cr->restore();
  }
  return true;
}

bool TPageControl::TTabStrip::on_button_press_event(GdkEventButton* Event) {
  FOwner.StripPressed(Event);
  return true;
}

TPageControl::TPageControl() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  pack_start(FStrip, false, false);
  pack_start(FStack, true, true);
  FStack.set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  // Connected after the default handling, so the child has already left the stack when RemovePage
  // runs.
  FRemoveHandler =
      g_signal_connect_after(FStack.gobj(), "remove", G_CALLBACK(&TPageControl::PageRemoved), this);
}

TPageControl::~TPageControl() {
  // The stack is destroyed after this body and can still drop its pages then; the handler must not
  // run on a page control that is half gone.
  g_signal_handler_disconnect(FStack.gobj(), FRemoveHandler);
}

void TPageControl::AddPage(TTabSheet& Page) {
  // Set first, because SetActivePage ignores a page that belongs to another page control or to
  // none.
  Page.FPageControl = this;
  FPages.push_back({&Page, GTK_WIDGET(Page.gobj())});
  // Gtk::Stack does not switch to a hidden child, so the page is shown before it can become
  // active.
  Page.show();
  FStack.add(Page);
  if (FActive == nullptr)
    SetActivePage(&Page);
  if (AtkObject* List = FStrip.Accessible())
    TabAdded(List, Page, PageCount() - 1);
  TabsChanged();
}

TTabSheet* TPageControl::Pages(int Index) const {
  if (Index < 0 || Index >= PageCount())
    return nullptr;
  return FPages[static_cast<std::size_t>(Index)].Sheet;
}

void TPageControl::SetActivePage(TTabSheet* Page) {
  if (Page == nullptr || Page->FPageControl != this || Page == FActive)
    return;
  TTabSheet* Old = FActive;
  FActive = Page;
  FStack.set_visible_child(*Page);
  FStrip.queue_draw();
  if (AtkObject* List = FStrip.Accessible())
    TabSelected(List, Old, Page);
}

int TPageControl::ActivePageIndex() const {
  return FActive != nullptr ? FActive->TabIndex() : -1;
}

void TPageControl::SetActivePageIndex(int Index) {
  // An index out of range, such as the -1 of a click beside the tabs, gives a null page and leaves
  // the active one as it is.
  SetActivePage(Pages(Index));
}

void TPageControl::PageRemoved(GtkContainer*, GtkWidget* Child, void* Data) {
  Application().Guard([&] { static_cast<TPageControl*>(Data)->RemovePage(Child); });
}

void TPageControl::RemovePage(GtkWidget* Child) {
  // The signal brings only the GtkWidget, so the page is found by the handle AddPage stored with
  // it.
  const auto Found =
      std::find_if(FPages.begin(), FPages.end(), [&](const TPage& P) { return P.Handle == Child; });
  if (Found == FPages.end())
    return;
  const auto Index = static_cast<std::size_t>(Found - FPages.begin());
  TTabSheet* Sheet = Found->Sheet;
  Sheet->FPageControl = nullptr;
  FPages.erase(Found);
  if (AtkObject* List = FStrip.Accessible())
    TabRemoved(List, *Sheet, static_cast<int>(Index));
  // Cleared first, so that SetActivePage neither returns early nor reports the removed page as the
  // old one. Of pages A, B and C, removing B activates C, now at index 1; removing C leaves index
  // 2 past the end, so A is chosen.
  FActive = nullptr;
  if (!FPages.empty())
    SetActivePage(FPages[Index < FPages.size() ? Index : 0].Sheet);
  TabsChanged();
}

void TPageControl::TabsChanged() {
  FStrip.queue_resize();
  FStrip.queue_draw();
}

void TPageControl::SetMultiLine(bool Value) {
  if (Value == FMultiLine)
    return;
  FMultiLine = Value;
  TabsChanged();
}

int TPageControl::IndexOfTabAt(int X, int Y) const {
  const std::vector<TTabRect> Rects = FStrip.Layout(FStrip.get_allocated_width());
  // A Gtk::Box has no window of its own, so both allocations count from the same origin and their
  // difference is the strip's offset in the control.
  const int StripX = X - (FStrip.get_allocation().get_x() - get_allocation().get_x());
  const int StripY = Y - (FStrip.get_allocation().get_y() - get_allocation().get_y());
  for (std::size_t I = 0; I < Rects.size(); ++I)
    if (Rects[I].Contains(StripX, StripY))
      return static_cast<int>(I);
  return -1;
}

TTabRect TPageControl::TabRect(int Index) const {
  const std::vector<TTabRect> Rects = FStrip.Layout(FStrip.get_allocated_width());
  if (Index < 0 || Index >= static_cast<int>(Rects.size()))
    return {};
  TTabRect R = Rects[static_cast<std::size_t>(Index)];
  R.Left += FStrip.get_allocation().get_x() - get_allocation().get_x();
  R.Top += FStrip.get_allocation().get_y() - get_allocation().get_y();
  return R;
}

void TPageControl::StripPressed(GdkEventButton* Event) {
  // GTK reports a double click as an extra event besides the two presses; skipping it handles each
  // press once.
  if (Event->type != GDK_BUTTON_PRESS)
    return;
  // The event counts from the strip's own window; IndexOfTabAt and OnMouseDown expect the
  // control's client coordinates.
  const int X =
      static_cast<int>(Event->x) + FStrip.get_allocation().get_x() - get_allocation().get_x();
  const int Y =
      static_cast<int>(Event->y) + FStrip.get_allocation().get_y() - get_allocation().get_y();
  const TMouseButton Button = Event->button == 3 ? mbRight : Event->button == 2 ? mbMiddle : mbLeft;
  // The page is switched before OnMouseDown runs, so a handler already sees the new active page.
  if (Button == mbLeft)
    SetActivePageIndex(IndexOfTabAt(X, Y));
  if (OnMouseDown)
    OnMouseDown(this, Button, ShiftStateOf(Event->state), X, Y);
  if (Button == mbRight && PopupMenu != nullptr)
    PopupMenu->popup_at_pointer(reinterpret_cast<GdkEvent*>(Event));
}

} // namespace Quorvel
