#pragma once

#include "platform/CustomControl.h"
#include "platform/SmallSet.h"

#include <vector>

namespace Quorvel {

enum TBandPaintOption : std::uint8_t { bpoGrabber, bpoFrame };
using TBandPaintOptions = TSmallSet<TBandPaintOption, std::uint8_t>;
using TBandPaintEvent = TMethod<void(TObject* Sender, Gtk::Widget* Control, TCanvas& Canvas,
                                     TRect& ARect, TBandPaintOptions& Options)>;

// A band container: its child controls are bands laid out in rows. Each band has a frame
// rectangle, the control's bounds grown by the margins, whose left margin is the grip.
// Pressing on a band's frame and moving drags the band within its row or to another row
// (above the first or below the last makes a new row). A hidden child takes its band out
// of the layout. With AutoSize the height fits the visible bands.
class TControlBar : public TCustomControl {
public:
  static constexpr int GripMargin = 11;
  static constexpr int Margin = 2;

  TControlBar();

  // Makes Control the next band, in row Row (0 the top row) with its left edge at Left
  // as far as the bands before it leave room.
  void AddBand(Gtk::Widget& Control, int Left, int Row = 0);
  int ControlCount() const { return static_cast<int>(FBands.size()); }
  Gtk::Widget* Controls(int Index) const { return FBands[Index].Control; }

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  // The height without AutoSize.
  void SetHeight(int Value);

  // The band whose frame rectangle holds the client point, among the visible bands.
  Gtk::Widget* BandAt(int X, int Y) const;
  // The band's frame rectangle after the last layout.
  TRect BandRect(const Gtk::Widget& Control) const;
  // The band control's height: what it asks for while shown, and the last of that while
  // hidden (GTK asks nothing of a hidden control).
  int ControlHeight(const Gtk::Widget& Control) const;

  TBandPaintEvent OnBandPaint;

protected:
  // Fills in the height that fits the visible bands and answers true.
  virtual bool CanAutoSize(int& NewWidth, int& NewHeight);
  // Lays the bands out in Rect.
  virtual void AlignControls(Gtk::Widget* Control, TRect& Rect);
  // The background, then each visible band through DoBandPaint, its frame and grabber.
  void Paint() override;
  // Raises OnBandPaint.
  virtual void DoBandPaint(Gtk::Widget* Control, TCanvas& Canvas, TRect& ARect,
                           TBandPaintOptions& Options);
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Resize() override;

  void get_preferred_width_vfunc(int& Minimum, int& Natural) const override;
  void get_preferred_height_vfunc(int& Minimum, int& Natural) const override;
  void on_remove(Gtk::Widget* Child) override;

private:
  struct TBand {
    Gtk::Widget* Control = nullptr;
    int Row = 0;
    int Left = 0;
    TRect Frame;
    int Height = 0;
  };
  struct TRow {
    int Top = 0, Height = 0;
  };
  static int Natural(const Gtk::Widget& Control, bool Width);
  std::vector<TRow> Rows() const;
  int BandsHeight() const;
  void Place(TBand& Band, int Top, int& Right);
  void DragTo(int X, int Y);
  void Relayout();

  std::vector<TBand> FBands;
  bool FAutoSize = false;
  int FHeight = 34;
  TBand* FDragging = nullptr;
  int FGrabX = 0;
};

} // namespace Quorvel
