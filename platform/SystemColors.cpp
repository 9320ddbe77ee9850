/*
 * Reads named colours from a widget's GTK theme, packs them as 0xRRGGBB and blends two more from
 * the face colour. The result starts with the defaults of TSystemColors, and Lookup overwrites a
 * field only when the theme knows the name.
 */
#include "platform/SystemColors.h"

#include <gtkmm/stylecontext.h>

#include <algorithm>
#include <cmath>

namespace Quorvel {

namespace {

std::uint32_t PixelOf(const Gdk::RGBA& Color) {
  auto Channel = [](double V) {
    // Clamping first keeps a channel within 8 bits, so it cannot spill into its neighbour.
    return static_cast<std::uint32_t>(std::lround(std::clamp(V, 0.0, 1.0) * 255));
  };
  return (Channel(Color.get_red()) << 16) | (Channel(Color.get_green()) << 8) |
         Channel(Color.get_blue());
}

// Each channel moved the fraction Amount of the way from Color to Target.
std::uint32_t Mix(std::uint32_t Color, std::uint32_t Target, double Amount) {
  std::uint32_t Result = 0;
  for (int Shift = 0; Shift <= 16; Shift += 8) {
    const double From = (Color >> Shift) & 0xFF, To = (Target >> Shift) & 0xFF;
    // A face channel of 200 gives 120 for the shadow (0.4 towards 0) and 247 for the highlight
    // (0.85 towards 255).
    Result |= static_cast<std::uint32_t>(std::lround(From + (To - From) * Amount)) << Shift;
  }
  return Result;
}

bool Lookup(const Glib::RefPtr<Gtk::StyleContext>& Style, const char* Name, std::uint32_t& Pixel) {
  Gdk::RGBA Color;
  if (!Style->lookup_color(Name, Color))
    return false;
  Pixel = PixelOf(Color);
  return true;
}

} // namespace

TSystemColors ThemeSystemColors(Gtk::Widget& Control) {
  TSystemColors Colors;
  const auto Style = Control.get_style_context();
  // Without a background colour the defaults stay together, unmixed with other theme colours.
  if (!Lookup(Style, "theme_bg_color", Colors.BtnFace))
    return Colors;
  Lookup(Style, "theme_fg_color", Colors.BtnText);
  Lookup(Style, "theme_selected_bg_color", Colors.Highlight);
  Colors.BtnShadow = Mix(Colors.BtnFace, 0x000000, 0.4);
  Colors.BtnHighlight = Mix(Colors.BtnFace, 0xFFFFFF, 0.85);
  return Colors;
}

} // namespace Quorvel
