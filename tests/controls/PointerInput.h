#pragma once

#include "platform/CustomControl.h"
#include "platform/Input.h"
#include "tests/support/MainLoop.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtkmm/widget.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

namespace Quorvel {

inline void PrintTo(const TRect& R, std::ostream* Out) {
  *Out << "(" << R.Left << ", " << R.Top << ", " << R.Right << ", " << R.Bottom << ")";
}

} // namespace Quorvel

namespace QuorvelTest {

// Pointer input goes through the X server (xdotool), as the user's would.
#define QUORVEL_REQUIRE_XDOTOOL()                                                                  \
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0)                                      \
  GTEST_SKIP() << "xdotool is needed for real pointer input"

// Runs xdotool with Arguments and lets the events it causes arrive.
inline void Xdo(const std::string& Arguments) {
  const std::string Command = "xdotool " + Arguments;
  ASSERT_EQ(std::system(Command.c_str()), 0) << Command;
  Settle(0.15);
}

// The screen point of (X, Y) in Control's own coordinates.
inline Quorvel::TPoint ScreenPointOf(Gtk::Widget& Control, int X, int Y) {
  int OX = 0, OY = 0;
  Control.get_window()->get_origin(OX, OY);
  if (!Control.get_has_window()) {
    OX += Control.get_allocation().get_x();
    OY += Control.get_allocation().get_y();
  }
  return {OX + X, OY + Y};
}

inline std::string Place(Gtk::Widget& Control, int X, int Y) {
  const Quorvel::TPoint P = ScreenPointOf(Control, X, Y);
  return std::to_string(P.x) + " " + std::to_string(P.y);
}

// Moves the pointer to (X, Y) of Control and waits until it is there.
inline void PointerTo(Gtk::Widget& Control, int X, int Y) {
  const Quorvel::TPoint P = ScreenPointOf(Control, X, Y);
  // xdotool's wait for the move would wait forever for a move that is none.
  const bool Moves = !(Quorvel::GetCursorPos() == P);
  Xdo(std::string("mousemove ") + (Moves ? "--sync " : "") + std::to_string(P.x) + " " +
      std::to_string(P.y));
}

inline void ClickAt(Gtk::Widget& Control, int X, int Y) {
  PointerTo(Control, X, Y);
  Xdo("click 1");
}

// Presses at (X, Y), moves by (DX, DY) with the button held in small steps, and releases.
inline void DragBy(Gtk::Widget& Control, int X, int Y, int DX, int DY) {
  PointerTo(Control, X, Y);
  Xdo("mousedown 1");
  for (int Step = 1; Step <= 4; ++Step)
    PointerTo(Control, X + DX * Step / 4, Y + DY * Step / 4);
  Xdo("mouseup 1");
}

// Counts the pixels of the screen over Area of Control that differ from its canvas.
inline int ScreenDiffersFromCanvas(Quorvel::TCustomControl& Control, const Quorvel::TRect& Area) {
  const int Width = Area.Right - Area.Left, Height = Area.Bottom - Area.Top;
  const Quorvel::TPoint P = ScreenPointOf(Control, Area.Left, Area.Top);
  GdkPixbuf* Shot =
      gdk_pixbuf_get_from_window(gdk_get_default_root_window(), P.x, P.y, Width, Height);
  if (Shot == nullptr)
    return Width * Height;
  const guchar* Pixels = gdk_pixbuf_get_pixels(Shot);
  const int Stride = gdk_pixbuf_get_rowstride(Shot), Channels = gdk_pixbuf_get_n_channels(Shot);
  int Differ = 0;
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      const guchar* S = Pixels + Y * Stride + X * Channels;
      const std::uint32_t Screen = (std::uint32_t(S[0]) << 16) | (S[1] << 8) | S[2];
      Differ += Screen != Control.Canvas().Pixel(Area.Left + X, Area.Top + Y);
    }
  g_object_unref(Shot);
  return Differ;
}

} // namespace QuorvelTest
