#pragma once

#include "platform/CustomControl.h"

#include <memory>

namespace Gtk {
class Window;
}

namespace Quorvel {

enum TResizeStyle : std::uint8_t { rsNone, rsLine, rsUpdate, rsPattern };

class TResizeLine;

// A thin control aligned to one side that resizes its neighbour, the control of the same
// parent that touches it on that side: the width for alLeft and alRight, the height for
// alTop and alBottom. A left-button press takes the neighbour and a pending size, which
// moves with the pointer between MinSize and the room the other controls can give (with
// AutoSnap a size at or below MinSize becomes 0). rsLine and rsPattern show a resize line
// meanwhile, rsUpdate resizes at once. The release gives the neighbour the pending size
// and forgets the neighbour; the pending size keeps its value.
class TSplitter : public TCustomControl {
public:
  TSplitter();
  ~TSplitter() override;

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);
  // The thickness: the width of a left or right splitter, the height of a top or bottom one.
  void SetWidth(int Value);
  void SetHeight(int Value);

  int MinSize = 30;
  TResizeStyle ResizeStyle = rsPattern;
  bool AutoSnap = true;

  // Called once the form has set the properties.
  virtual void Loaded();

protected:
  // The neighbour held from the press to the release, or null.
  Gtk::Widget* Neighbour() const { return FControl; }
  int PendingSize() const { return FNewSize; }
  void SetPendingSize(int Value) { FNewSize = Value; }
  bool Vertical() const { return FAlign == alLeft || FAlign == alRight; }
  // The neighbour's width or height, by the alignment.
  int SizeOf(const Gtk::Widget& Control) const;

  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  Gtk::Widget* FindNeighbour() const;
  int Room(const Gtk::Widget& Control) const;
  int PointerPos(int X, int Y) const;
  int SizeAt(int Pos) const;
  void UpdateControlSize();
  void ShowLine();
  void UpdateRequest();

  TAlign FAlign = alLeft;
  int FWidth = 3, FHeight = 3;
  Gtk::Widget* FControl = nullptr;
  int FDownPos = 0, FStartSize = 0, FMaxSize = 0;
  int FNewSize = 0;
  std::unique_ptr<TResizeLine> FLine;
};

} // namespace Quorvel
