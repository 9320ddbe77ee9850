#pragma once

#include "controls/CuteCtrlbar.h"
#include "platform/Control.h"

#include <gtkmm/drawingarea.h>

namespace Quorvel {

enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };

// A splitter beside a pane: dragging it sets the pane's width (left and right splitters)
// or height (top and bottom), between MinSize and the room the filling control can give.
class TCuteSplitter : public Gtk::DrawingArea, public TObject {
public:
  explicit TCuteSplitter(TAlign Align);

  // Neighbour: the pane it resizes; Rest: the control that gives up or takes the room.
  void Attach(Gtk::Widget& Neighbour, Gtk::Widget& Rest);
  TAlign Align() const { return FAlign; }
  // The splitter's own thickness across its long side.
  void SetThickness(int Value);

  int MinSize = 1;
  TResizeStyle ResizeStyle = rsPattern;
  TCuteBandType BandType = cbtNormal;
  int BandWidth = 0;

  // The size a drag to Offset pixels from its start gives the pane (start size and room
  // as at the press).
  int DraggedSize(int Offset) const;

protected:
  void on_realize() override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) override;
  bool on_button_press_event(GdkEventButton* Event) override;
  bool on_motion_notify_event(GdkEventMotion* Event) override;
  bool on_button_release_event(GdkEventButton* Event) override;

private:
  bool Vertical() const { return FAlign == alLeft || FAlign == alRight; }
  int SizeOf(const Gtk::Widget& Control) const;
  int MinimumOf(Gtk::Widget& Control) const;
  void Apply(int Size);

  TAlign FAlign;
  Gtk::Widget* FNeighbour = nullptr;
  Gtk::Widget* FRest = nullptr;
  bool FDragging = false;
  double FStart = 0;
  int FStartSize = 0;
  int FRoom = 0;
};

} // namespace Quorvel
