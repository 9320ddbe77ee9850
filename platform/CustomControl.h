#pragma once

#include "platform/Canvas.h"
#include "platform/Control.h"

#include <gtkmm/fixed.h>

#include <cstdint>

namespace Quorvel {

// A pointer shape.
using TCursor = std::int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;

using TMouseMoveEvent = TMethod<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

// A control with a window of its own that paints itself on a raster canvas. The canvas
// is kept between paints and shown on the screen pixel for pixel. Paint runs at the next
// draw after Invalidate (or a change of size); code may also draw on the canvas at once
// and show that part with ShowCanvas. Mouse input arrives as MouseDown, MouseMove and
// MouseUp in client coordinates; a left-button release inside the control that also got
// the press calls Click first and MouseUp after it.
class TCustomControl : public Gtk::Fixed, public TObject {
public:
  TCustomControl();

  int Width() const { return get_allocated_width(); }
  int Height() const { return get_allocated_height(); }
  int ClientWidth() const { return Width(); }
  int ClientHeight() const { return Height(); }
  TRect ClientRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }

  TCanvas& Canvas() { return FCanvas; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TCursor Cursor() const { return FCursor; }
  // The pointer shape shown over the control.
  void SetCursor(TCursor Value);

  // Schedules a full repaint.
  void Invalidate();
  // Paints the canvas at once and schedules its showing.
  void Repaint();
  // Schedules showing the part Rect of the canvas, after drawing on it directly.
  void ShowCanvas(const TRect& Rect);
  TPoint ScreenToClient(TPoint Point) const;

  TNotifyEvent OnClick;

protected:
  // Fills the client area with Color.
  virtual void Paint();
  // Raises OnClick.
  virtual void Click();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  // The pointer entered or left the control's own area (moving onto a child control
  // leaves it).
  virtual void CMMouseEnter();
  virtual void CMMouseLeave();
  // The control has a new size or place; children are to be placed.
  virtual void Resize();

  bool on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) override;
  void on_realize() override;
  void on_size_allocate(Gtk::Allocation& Allocation) override;
  bool on_button_press_event(GdkEventButton* Event) override;
  bool on_button_release_event(GdkEventButton* Event) override;
  bool on_motion_notify_event(GdkEventMotion* Event) override;
  bool on_enter_notify_event(GdkEventCrossing* Event) override;
  bool on_leave_notify_event(GdkEventCrossing* Event) override;

private:
  bool Ours(GdkWindow* Window) const;
  void PaintCanvas();
  void ShowCursor();

  TCanvas FCanvas;
  TColor FColor = clBtnFace;
  TCursor FCursor = crDefault;
  bool FPaintPending = true;
  bool FClicked = false;
  bool FMouseInControl = false;
};

} // namespace Quorvel
