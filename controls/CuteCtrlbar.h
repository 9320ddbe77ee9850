#pragma once

#include "platform/Method.h"

#include <gtkmm/fixed.h>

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

// The bar along the top of the main window that holds the tool bars as bands in one row.
// Each band sits at its design left edge, or just right of the band before it when that
// one is wider than its room. With AutoSize the height follows the tallest band.
class TCuteControlBar : public Gtk::Fixed, public TObject {
public:
  TCuteControlBar();

  void AddBand(Gtk::Widget& Band, int Left, int Top);
  // The band's left edge in the bar's client coordinates after the last layout.
  int BandLeft(const Gtk::Widget& Band) const;

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  TCuteBandType BandType() const { return FBandType; }
  void SetBandType(TCuteBandType Value);
  bool CanFold() const { return FCanFold; }
  void SetCanFold(bool Value);
  void SetHeight(int Value);

protected:
  void get_preferred_width_vfunc(int& Minimum, int& Natural) const override;
  void get_preferred_height_vfunc(int& Minimum, int& Natural) const override;
  void on_size_allocate(Gtk::Allocation& Allocation) override;

private:
  struct TBand {
    Gtk::Widget* Control = nullptr;
    int Left = 0, Top = 0;
    int PlacedLeft = 0;
  };
  int BandsHeight() const;
  std::vector<TBand> FBands;
  bool FAutoSize = false;
  TCuteBandType FBandType = cbtNormal;
  bool FCanFold = false;
  int FHeight = 34;
};

} // namespace Quorvel
