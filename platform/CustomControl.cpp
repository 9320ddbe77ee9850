/*
 * Gives a Gtk::Fixed a window of its own, a canvas to paint on and overridable mouse methods.
 * Invalidate marks the canvas stale; on_draw repaints it through PaintCanvas when it is stale or
 * of the wrong size, copies it to the screen and then lets the base draw the children over it. The
 * event handlers pass on only what happened in the control's own window, with the button state
 * corrected to that after the event.
 */
#include "platform/CustomControl.h"

#include "platform/SystemColors.h"

#include <gdkmm/cursor.h>

#include <optional>

namespace Quorvel {

namespace {

std::optional<TMouseButton> ButtonOf(guint Button) {
  switch (Button) {
  case 1:
    return mbLeft;
  case 2:
    return mbMiddle;
  case 3:
    return mbRight;
  // Further buttons, such as the side buttons of a mouse, have no value here; the handlers then
  // return false and GTK offers the event to the parent.
  default:
    return std::nullopt;
  }
}

TShiftStateElement ShiftElementOf(TMouseButton Button) {
  return Button == mbLeft ? ssLeft : Button == mbRight ? ssRight : ssMiddle;
}

} // namespace

TCustomControl::TCustomControl() {
  set_has_window(true);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK |
             Gdk::ENTER_NOTIFY_MASK | Gdk::LEAVE_NOTIFY_MASK);
}

void TCustomControl::SetColor(TColor Value) {
  if (Value == FColor)
    return;
  FColor = Value;
  Invalidate();
}

void TCustomControl::SetCursor(TCursor Value) {
  if (Value == FCursor)
    return;
  FCursor = Value;
  ShowCursor();
}

void TCustomControl::ShowCursor() {
  // There is no window to set a cursor on before realisation; FCursor keeps the choice, and
  // on_realize calls this again.
  if (!get_realized())
    return;
  Glib::RefPtr<Gdk::Cursor> Shape;
  auto Display = get_display();
  switch (FCursor) {
  case crArrow:
    Shape = Gdk::Cursor::create(Display, Gdk::LEFT_PTR);
    break;
  case crHSplit:
    Shape = Gdk::Cursor::create(Display, Gdk::SB_H_DOUBLE_ARROW);
    break;
  case crVSplit:
    Shape = Gdk::Cursor::create(Display, Gdk::SB_V_DOUBLE_ARROW);
    break;
  default:
    // An empty Shape makes the window show its parent's cursor.
    break;
  }
  get_window()->set_cursor(Shape);
}

// Defers the painting to the next draw, so several calls in a row cost one Paint.
void TCustomControl::Invalidate() {
  FPaintPending = true;
  queue_draw();
}

// Unlike Invalidate, it has the canvas painted by the time it returns; only the copy to the screen
// waits for the draw.
void TCustomControl::Repaint() {
  PaintCanvas();
  queue_draw();
}

// Shows what was drawn directly on the canvas, without calling Paint unless a paint is pending or
// the size changed.
void TCustomControl::ShowCanvas(const TRect& Rect) {
  queue_draw_area(Rect.Left, Rect.Top, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top);
}

TPoint TCustomControl::ScreenToClient(TPoint Point) const {
  if (!get_realized())
    return Point;
  int X = 0, Y = 0;
  get_window()->get_origin(X, Y);
  return {Point.x - X, Point.y - Y};
}

void TCustomControl::Paint() {
  FCanvas.Brush.Color = FColor;
  FCanvas.Brush.Style = bsSolid;
  FCanvas.FillRect(ClientRect());
}

void TCustomControl::Click() {
  if (OnClick)
    OnClick(this);
}

void TCustomControl::MouseDown(TMouseButton, TShiftState, int, int) {}
void TCustomControl::MouseMove(TShiftState, int, int) {}
void TCustomControl::MouseUp(TMouseButton, TShiftState, int, int) {}
void TCustomControl::CMMouseEnter() {}
void TCustomControl::CMMouseLeave() {}
void TCustomControl::Resize() {}

void TCustomControl::PaintCanvas() {
  // Cleared before Paint, so that an Invalidate made while painting still leads to another paint.
  // The size and the theme's colours must be in place before Paint draws with them.
  FPaintPending = false;
  FCanvas.SetSize(Width(), Height());
  FCanvas.SystemColors = ThemeSystemColors(*this);
  Paint();
}

bool TCustomControl::on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) {
  if (FPaintPending || FCanvas.Width() != Width() || FCanvas.Height() != Height())
    PaintCanvas();
  // Nearest-neighbour and whole pixels: the screen shows exactly the canvas.
  auto Surface = Cairo::ImageSurface::create(reinterpret_cast<unsigned char*>(FCanvas.Data()),
                                             Cairo::FORMAT_RGB24, FCanvas.Width(), FCanvas.Height(),
                                             FCanvas.Width() * 4);
  auto Pattern = Cairo::SurfacePattern::create(Surface);
  Pattern->set_filter(Cairo::FILTER_NEAREST);
  Cr->save();
  Cr->set_antialias(Cairo::ANTIALIAS_NONE);
  Cr->set_source(Pattern);
  Cr->paint();
  Cr->restore();
  // The surface borrows the canvas's pixels; finishing it ends cairo's use of them before a later
  // SetSize may move them.
  Surface->finish();
  return Gtk::Fixed::on_draw(Cr);
}

void TCustomControl::on_realize() {
  Gtk::Fixed::on_realize();
  ShowCursor();
}

void TCustomControl::on_size_allocate(Gtk::Allocation& Allocation) {
  // The base version is not called, so its child positions play no part: a derived control places
  // its children in Resize.
  set_allocation(Allocation);
  if (get_realized())
    get_window()->move_resize(Allocation.get_x(), Allocation.get_y(), Allocation.get_width(),
                              Allocation.get_height());
  Resize();
}

bool TCustomControl::Ours(GdkWindow* Window) const {
  // GTK hands a child's unhandled events to its parent, with coordinates relative to the child's
  // window; the test keeps those out.
  return get_realized() && Window == get_window()->gobj();
}

bool TCustomControl::on_button_press_event(GdkEventButton* Event) {
  const auto Button = ButtonOf(Event->button);
  if (!Ours(Event->window) || !Button)
    return false;
  // GDK reports a double click as an extra event besides the ordinary presses. It is consumed
  // here, so MouseDown runs once per press.
  if (Event->type != GDK_BUTTON_PRESS)
    return true;
  TShiftState Shift = ShiftStateOf(Event->state);
  // GDK's state is that before the event: the button is still missing on a press, and still
  // present on a release, where it is excluded.
  Shift.Include(ShiftElementOf(*Button));
  if (*Button == mbLeft)
    FClicked = true;
  MouseDown(*Button, Shift, static_cast<int>(Event->x), static_cast<int>(Event->y));
  return true;
}

bool TCustomControl::on_button_release_event(GdkEventButton* Event) {
  const auto Button = ButtonOf(Event->button);
  if (!Ours(Event->window) || !Button)
    return false;
  TShiftState Shift = ShiftStateOf(Event->state);
  Shift.Exclude(ShiftElementOf(*Button));
  const int X = static_cast<int>(Event->x), Y = static_cast<int>(Event->y);
  // A click needs a left press that began here and a release inside the control; a release outside
  // just ends it. Click comes before MouseUp.
  if (*Button == mbLeft && FClicked) {
    FClicked = false;
    if (PtInRect(ClientRect(), {X, Y}))
      Click();
  }
  MouseUp(*Button, Shift, X, Y);
  return true;
}

bool TCustomControl::on_motion_notify_event(GdkEventMotion* Event) {
  if (!Ours(Event->window))
    return false;
  MouseMove(ShiftStateOf(Event->state), static_cast<int>(Event->x), static_cast<int>(Event->y));
  return true;
}

bool TCustomControl::on_enter_notify_event(GdkEventCrossing* Event) {
  // The flag keeps enter and leave calls strictly alternating.
  if (Ours(Event->window) && !FMouseInControl) {
    FMouseInControl = true;
    CMMouseEnter();
  }
  return false;
}

bool TCustomControl::on_leave_notify_event(GdkEventCrossing* Event) {
  if (Ours(Event->window) && FMouseInControl) {
    FMouseInControl = false;
    CMMouseLeave();
  }
  return false;
}

} // namespace Quorvel
