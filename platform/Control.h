#pragma once

#include "platform/Method.h"
#include "platform/ShiftState.h"

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

namespace Quorvel {

using TNotifyEvent = TMethod<void(TObject* Sender)>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
using TMouseEvent =
    TMethod<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

// A control whose width and height are values of its own, which can be set exactly, 0
// included; the window system may still show a control of size 0 one pixel wide.
class TSizedControl {
public:
  virtual ~TSizedControl() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetWidth(int Value) = 0;
  virtual void SetHeight(int Value) = 0;
};

// Frees a control that its container owns (made with Gtk::make_managed): it leaves its
// parent and is destroyed at once, with its children.
inline void FreeControl(Gtk::Widget& Control) {
  gtk_widget_destroy(Control.gobj());
}

// The shift state of a GDK modifier mask.
inline TShiftState ShiftStateOf(guint State) {
  TShiftState Shift;
  if ((State & GDK_SHIFT_MASK) != 0)
    Shift.Include(ssShift);
  if ((State & GDK_CONTROL_MASK) != 0)
    Shift.Include(ssCtrl);
  if ((State & GDK_MOD1_MASK) != 0)
    Shift.Include(ssAlt);
  if ((State & GDK_BUTTON1_MASK) != 0)
    Shift.Include(ssLeft);
  if ((State & GDK_BUTTON3_MASK) != 0)
    Shift.Include(ssRight);
  if ((State & GDK_BUTTON2_MASK) != 0)
    Shift.Include(ssMiddle);
  return Shift;
}

} // namespace Quorvel
