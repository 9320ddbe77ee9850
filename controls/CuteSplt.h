#pragma once

#include "controls/CuteCtrlbar.h"
#include "platform/Splitter.h"

#include <cstdint>

namespace Quorvel {

// A splitter with a painted band, BandWidth pixels long and centred along it, that works
// as a button: a click on the band folds the neighbour to MinSize, the next click gives
// it back the size it had. Arrows on the band point the way the next click moves the
// splitter.
class TCuteSplitter : public TSplitter {
public:
  TCuteSplitter();

  TCuteBandType BandType() const { return FBandType; }
  void SetBandType(TCuteBandType Value);
  bool BandVisible() const { return FBandVisible; }
  void SetBandVisible(bool Value);
  std::uint16_t BandWidth() const { return FBandWidth; }
  void SetBandWidth(std::uint16_t Value);

  // The band in client coordinates.
  TRect GetBandRect() const;
  bool PointerOnBand() const { return FPointerOnBand; }
  int RestoreSize() const { return FRestoreSize; }

  void Loaded() override;

  TMouseMoveEvent OnMouseEnter;
  TMouseMoveEvent OnMouseLeave;

protected:
  void Paint() override;
  void Click() override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  virtual void DoMouseEnter(TShiftState Shift, int X, int Y);
  virtual void DoMouseLeave(TShiftState Shift, int X, int Y);
  void CMMouseEnter() override;
  void CMMouseLeave() override;

private:
  void SetPointerOnBand(bool Value);
  TColor GlyphColor() const;
  void PaintArrows(TCanvas& C, TRect& R, bool Folded);
  void PaintGrip(TCanvas& C, const TRect& R, TColor Glyph);

  bool FBandVisible = true;
  TCuteBandType FBandType = cbtNormal;
  std::uint16_t FBandWidth = 118;
  TCursor FSavedCursor = crDefault;
  bool FPointerOnBand = false;
  int FRestoreSize = 0;
};

} // namespace Quorvel
