#include "controls/CuteSplt.h"

#include <gdkmm/cursor.h>

#include <algorithm>

namespace Quorvel {

TCuteSplitter::TCuteSplitter(TAlign Align) : FAlign(Align) {
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK);
  SetThickness(Vertical() ? 8 : 7);
}

void TCuteSplitter::Attach(Gtk::Widget& Neighbour, Gtk::Widget& Rest) {
  FNeighbour = &Neighbour;
  FRest = &Rest;
}

void TCuteSplitter::SetThickness(int Value) {
  if (Vertical())
    set_size_request(Value, -1);
  else
    set_size_request(-1, Value);
}

void TCuteSplitter::on_realize() {
  Gtk::DrawingArea::on_realize();
  get_window()->set_cursor(Gdk::Cursor::create(get_display(), Vertical() ? Gdk::SB_H_DOUBLE_ARROW
                                                                         : Gdk::SB_V_DOUBLE_ARROW));
}

bool TCuteSplitter::on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) {
  const int W = get_allocated_width();
  const int H = get_allocated_height();
  get_style_context()->render_background(Cr, 0, 0, W, H);
  Cr->set_line_width(1);
  Cr->set_source_rgb(1, 1, 1);
  Cr->move_to(0.5, 0);
  Cr->line_to(0.5, H);
  Cr->move_to(0, 0.5);
  Cr->line_to(W, 0.5);
  Cr->stroke();
  Cr->set_source_rgb(0.5, 0.5, 0.5);
  Cr->move_to(W - 0.5, 0);
  Cr->line_to(W - 0.5, H);
  Cr->move_to(0, H - 0.5);
  Cr->line_to(W, H - 0.5);
  Cr->stroke();
  return true;
}

int TCuteSplitter::SizeOf(const Gtk::Widget& Control) const {
  return Vertical() ? Control.get_allocated_width() : Control.get_allocated_height();
}

int TCuteSplitter::MinimumOf(Gtk::Widget& Control) const {
  int Minimum = 0, Natural = 0;
  if (Vertical())
    Control.get_preferred_width(Minimum, Natural);
  else
    Control.get_preferred_height(Minimum, Natural);
  return Minimum;
}

int TCuteSplitter::DraggedSize(int Offset) const {
  const bool Grows = FAlign == alLeft || FAlign == alTop;
  const int Size = FStartSize + (Grows ? Offset : -Offset);
  return std::max(MinSize, std::min(Size, FRoom));
}

bool TCuteSplitter::on_button_press_event(GdkEventButton* Event) {
  if (Event->button != 1 || Event->type != GDK_BUTTON_PRESS || FNeighbour == nullptr)
    return false;
  FDragging = true;
  FStart = Vertical() ? Event->x_root : Event->y_root;
  FStartSize = SizeOf(*FNeighbour);
  FRoom = FStartSize + std::max(0, SizeOf(*FRest) - MinimumOf(*FRest));
  return true;
}

bool TCuteSplitter::on_motion_notify_event(GdkEventMotion* Event) {
  if (!FDragging)
    return false;
  const double Now = Vertical() ? Event->x_root : Event->y_root;
  Apply(DraggedSize(static_cast<int>(Now - FStart)));
  return true;
}

bool TCuteSplitter::on_button_release_event(GdkEventButton* Event) {
  if (!FDragging || Event->button != 1)
    return false;
  FDragging = false;
  const double Now = Vertical() ? Event->x_root : Event->y_root;
  Apply(DraggedSize(static_cast<int>(Now - FStart)));
  return true;
}

void TCuteSplitter::Apply(int Size) {
  int Width = -1, Height = -1;
  FNeighbour->get_size_request(Width, Height);
  if (Vertical())
    FNeighbour->set_size_request(Size, Height);
  else
    FNeighbour->set_size_request(Width, Size);
}

} // namespace Quorvel
