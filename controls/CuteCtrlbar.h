#pragma once

#include "platform/ControlBar.h"

#include <cstdint>
#include <vector>

namespace Quorvel {

enum TCuteBandType : std::uint8_t {
  cbtNormal,
  cbtNetscape,
  cbtJust,
  cbtOrangeLED,
  cbtGreenLED,
  cbtBlueLED,
};

constexpr TColor HotFill = 0xFFC8CF;
constexpr TColor DarkBlue = 0x60302F;
constexpr TColor MidBlue = 0xCF6760;
constexpr TColor BrightOrange = 0x4080FF;
constexpr TColor DarkOrange = 0x06679B;

// The shift state from the current key-state table.
TShiftState CurrentShiftState();

// The bar that holds the tool bars as bands. Its grips are painted in the style BandType,
// the grip under the pointer highlighted. With CanFold a click on a band's frame outside
// its control hides the band; each hidden band then shows as a tab in an 11-pixel strip
// along the bottom, and a click on the tab shows the band again.
class TCuteControlBar : public TControlBar {
public:
  TCuteControlBar();

  bool AutoSize() const { return TControlBar::AutoSize(); }
  void SetAutoSize(bool Value);
  TCuteBandType BandType() const { return FBandType; }
  void SetBandType(TCuteBandType Value);
  bool CanFold() const { return FCanFold; }
  void SetCanFold(bool Value);

  TColor GetLedColor(bool Hot) const;
  // Paints the fold strip on the canvas at once.
  virtual void PaintFoldTabs();

  // The hidden bands as the last auto-size found them, and the hover state.
  const std::vector<Gtk::Widget*>& FoldList() const { return FFoldList; }
  Gtk::Widget* HoverTab() const { return FHoverTab; }
  Gtk::Widget* HotBand() const { return FHotBand; }
  bool PointerOnBand() const { return FPointerOnBand; }

  TMouseMoveEvent OnMouseEnter;
  TMouseMoveEvent OnMouseLeave;

protected:
  bool CanAutoSize(int& NewWidth, int& NewHeight) override;
  void AlignControls(Gtk::Widget* Control, TRect& Rect) override;
  void Paint() override;
  void DoBandPaint(Gtk::Widget* Control, TCanvas& Canvas, TRect& ARect,
                   TBandPaintOptions& Options) override;
  void Click() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  virtual void DoMouseEnter(TShiftState Shift, int X, int Y);
  virtual void DoMouseLeave(TShiftState Shift, int X, int Y);
  void CMMouseEnter() override;
  void CMMouseLeave() override;
  void on_remove(Gtk::Widget* Child) override;

private:
  int TabWidth(const Gtk::Widget& Band) const;
  void SetHotBand(Gtk::Widget* Control);
  void SetPointerOnBand(bool Value);
  void TrackFoldStrip(int X);
  bool PointerIn(const TRect& Rect) const;
  void PaintNetscapeGrip(TCanvas& C, int L, int T, int B, bool Hot);
  void PaintJustGrip(TCanvas& C, int L, int T, int B);
  void PaintFoldTab(TCanvas& C, Gtk::Widget* Band, int K, int X0, int S);
  void PaintTabDecoration(TCanvas& C, bool Hovered, int K, int X0, int W, int S);

  std::vector<Gtk::Widget*> FFoldList;
  Gtk::Widget* FHoverTab = nullptr;
  bool FAlignedSinceDown = false;
  TCuteBandType FBandType = cbtNormal;
  bool FCanFold = false;
  bool FPointerOnBand = false;
  Gtk::Widget* FHotBand = nullptr;
  bool FInFoldStrip = false;
};

} // namespace Quorvel
