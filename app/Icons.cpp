/*
 * Draws the program's small pictures in code with cairo, so no image files are needed. Paint gives
 * a drawing function a fresh 16 x 16 surface and turns the result into a pixbuf; the drawing
 * functions share a few shapes and the palette below. The two Fill functions at the end append the
 * pictures to an image list, and the order of those calls is what gives a picture its index.
 */
#include "app/Icons.h"

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gdkmm/general.h>

#include <cmath>
#include <functional>

namespace Quorvel {

namespace {

using TCr = Cairo::RefPtr<Cairo::Context>;

// Components run from 0 to 1, as cairo takes them.
struct TColor {
  double R, G, B;
};

constexpr TColor Black{0.1, 0.1, 0.1};
constexpr TColor White{1, 1, 1};
constexpr TColor Grey{0.55, 0.55, 0.55};
constexpr TColor LightGrey{0.82, 0.82, 0.82};
constexpr TColor Blue{0.16, 0.38, 0.78};
constexpr TColor DarkBlue{0.1, 0.18, 0.5};
constexpr TColor Red{0.86, 0.1, 0.1};
constexpr TColor Green{0.12, 0.62, 0.16};
constexpr TColor DarkGreen{0.05, 0.4, 0.08};
constexpr TColor Yellow{1, 0.84, 0.16};
constexpr TColor Orange{0.8, 0.52, 0.05};

void Set(const TCr& Cr, TColor C) {
  Cr->set_source_rgb(C.R, C.G, C.B);
}

// Expects a finished path. fill_preserve keeps it so that stroke can trace the same outline, and
// stroke then clears it for the next shape.
void FillStroke(const TCr& Cr, TColor Fill, TColor Line) {
  Set(Cr, Fill);
  Cr->fill_preserve();
  Set(Cr, Line);
  Cr->stroke();
}

// The surface starts transparent, so whatever Draw leaves untouched shows the background. A new
// context for each picture means that a line width or colour left set by Draw cannot reach the
// next one.
Glib::RefPtr<Gdk::Pixbuf> Paint(const std::function<void(const TCr&)>& Draw) {
  auto Surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 16, 16);
  auto Cr = Cairo::Context::create(Surface);
  Cr->set_line_width(1);
  Cr->set_line_join(Cairo::LINE_JOIN_MITER);
  Draw(Cr);
  // Cairo may still hold drawing back; flush completes it before the pixels are copied.
  Surface->flush();
  return Gdk::Pixbuf::create(Surface, 0, 0, 16, 16);
}

// The half pixels keep one-pixel lines sharp: a line centred on 0.5 covers pixel 0 exactly, while
// one on 0 would smear over two. Window(Cr, 0, 3, 13, 12) outlines 0.5, 3.5 to 12.5, 14.5, and its
// title bar fills 1 to 12 across and 4 to 7 down, inside the border.
void Window(const TCr& Cr, double X, double Y, double W, double H) {
  Cr->rectangle(X + 0.5, Y + 0.5, W - 1, H - 1);
  FillStroke(Cr, White, DarkBlue);
  Cr->rectangle(X + 1, Y + 1, W - 2, 3);
  Set(Cr, Blue);
  Cr->fill();
}

void Page(const TCr& Cr) {
  Cr->move_to(2.5, 0.5);
  Cr->line_to(9.5, 0.5);
  Cr->line_to(13.5, 4.5);
  Cr->line_to(13.5, 15.5);
  Cr->line_to(2.5, 15.5);
  Cr->close_path();
  FillStroke(Cr, White, Grey);
  Cr->move_to(9.5, 0.5);
  Cr->line_to(9.5, 4.5);
  Cr->line_to(13.5, 4.5);
  Set(Cr, Grey);
  Cr->stroke();
}

// Lines lie two pixels apart from 6.5, so four of them end at 12.5, above the page's bottom edge
// at 15.5.
void PageLines(const TCr& Cr, int Count) {
  Set(Cr, Blue);
  for (int I = 0; I < Count; ++I) {
    Cr->move_to(4, 6.5 + 2 * I);
    Cr->line_to(12, 6.5 + 2 * I);
  }
  Cr->stroke();
}

// The left triangle mirrors the right one about x = 8: 4.5 becomes 11.5 and 12.5 becomes 3.5.
void Triangle(const TCr& Cr, bool Right) {
  if (Right) {
    Cr->move_to(4.5, 2.5);
    Cr->line_to(12.5, 8);
    Cr->line_to(4.5, 13.5);
  } else {
    Cr->move_to(11.5, 2.5);
    Cr->line_to(3.5, 8);
    Cr->line_to(11.5, 13.5);
  }
  Cr->close_path();
  FillStroke(Cr, Green, DarkGreen);
}

// save and restore keep the wide round stroke from changing what is drawn afterwards.
void Cross(const TCr& Cr, double Width, double From, double To) {
  Cr->save();
  Cr->set_line_width(Width);
  Cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  Set(Cr, Red);
  Cr->move_to(From, From);
  Cr->line_to(To, To);
  Cr->move_to(To, From);
  Cr->line_to(From, To);
  Cr->stroke();
  Cr->restore();
}

// Builds the path only; the caller paints it. Ten corners, 36 degrees apart, alternate between the
// two radii, starting straight up because y grows downwards. The first line_to acts as move_to,
// which holds only while no path is pending.
void Star(const TCr& Cr, double CX, double CY, double Outer, double Inner) {
  for (int I = 0; I < 10; ++I) {
    const double Angle = -M_PI / 2 + I * M_PI / 5;
    const double Radius = I % 2 == 0 ? Outer : Inner;
    Cr->line_to(CX + Radius * std::cos(Angle), CY + Radius * std::sin(Angle));
  }
  Cr->close_path();
}

void NewWindow(const TCr& Cr) {
  Window(Cr, 0, 3, 13, 12);
  Star(Cr, 12, 4, 4, 1.8);
  FillStroke(Cr, Yellow, Orange);
}

void Floppy(const TCr& Cr) {
  Cr->move_to(1.5, 1.5);
  Cr->line_to(13.5, 1.5);
  Cr->line_to(14.5, 2.5);
  Cr->line_to(14.5, 14.5);
  Cr->line_to(1.5, 14.5);
  Cr->close_path();
  FillStroke(Cr, Blue, DarkBlue);
  Cr->rectangle(4.5, 1.5, 7, 4);
  FillStroke(Cr, LightGrey, DarkBlue);
  Cr->rectangle(9, 2, 1.5, 3);
  Set(Cr, DarkBlue);
  Cr->fill();
  Cr->rectangle(3.5, 8.5, 9, 6);
  FillStroke(Cr, White, DarkBlue);
  Set(Cr, Grey);
  Cr->move_to(5, 10.5);
  Cr->line_to(11, 10.5);
  Cr->move_to(5, 12.5);
  Cr->line_to(11, 12.5);
  Cr->stroke();
}

// The handle comes before the lens, which then covers its inner end.
void Preview(const TCr& Cr) {
  Page(Cr);
  PageLines(Cr, 2);
  Cr->save();
  Cr->set_line_width(2.5);
  Cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  Cr->set_source_rgb(0.45, 0.25, 0.08);
  Cr->move_to(11.5, 12.5);
  Cr->line_to(14.5, 15);
  Cr->stroke();
  Cr->restore();
  Cr->arc(8.5, 9.5, 3.5, 0, 2 * M_PI);
  Cr->set_source_rgb(0.7, 0.88, 1);
  Cr->fill_preserve();
  Cr->set_line_width(1.5);
  Set(Cr, Black);
  Cr->stroke();
}

void Printer(const TCr& Cr) {
  Cr->rectangle(4.5, 0.5, 7, 6);
  FillStroke(Cr, White, Grey);
  Cr->rectangle(0.5, 5.5, 15, 6);
  FillStroke(Cr, LightGrey, Black);
  Cr->rectangle(12, 7, 2, 1.5);
  Set(Cr, Green);
  Cr->fill();
  Cr->rectangle(3.5, 9.5, 9, 6);
  FillStroke(Cr, White, Grey);
  Set(Cr, Black);
  Cr->move_to(5, 12.5);
  Cr->line_to(11, 12.5);
  Cr->stroke();
}

// The arcs run clockwise from 189 to 315 degrees and from 9 to 135, half a turn apart. They are
// stroked separately because arc would otherwise join the second to the end of the first with a
// straight line.
void Refresh(const TCr& Cr) {
  Cr->save();
  Cr->set_line_width(2.2);
  Set(Cr, Green);
  Cr->arc(8, 8, 5, M_PI * 1.05, M_PI * 1.75);
  Cr->stroke();
  Cr->arc(8, 8, 5, M_PI * 0.05, M_PI * 0.75);
  Cr->stroke();
  Cr->restore();
  // Arrow heads at the ends of the two arcs, turning clockwise.
  Cr->move_to(11, 0.5);
  Cr->line_to(15, 5);
  Cr->line_to(9.5, 6.5);
  Cr->close_path();
  FillStroke(Cr, Green, DarkGreen);
  Cr->move_to(5, 15.5);
  Cr->line_to(1, 11);
  Cr->line_to(6.5, 9.5);
  Cr->close_path();
  FillStroke(Cr, Green, DarkGreen);
}

void BarChart(const TCr& Cr) {
  const TColor Colors[] = {Red, Yellow, Green, Blue};
  const int Heights[] = {6, 11, 8, 13};
  // Bars stand on y = 14.5 and start three pixels apart; the tallest, 13 high, reaches up to 1.5.
  for (int I = 0; I < 4; ++I) {
    Cr->rectangle(2.5 + 3 * I, 14.5 - Heights[I], 2, Heights[I]);
    FillStroke(Cr, Colors[I], Black);
  }
  Set(Cr, Black);
  Cr->move_to(0.5, 0);
  Cr->line_to(0.5, 15.5);
  Cr->line_to(16, 15.5);
  Cr->stroke();
}

void YellowStar(const TCr& Cr) {
  Star(Cr, 8, 8.6, 7.6, 3.1);
  FillStroke(Cr, Yellow, Orange);
}

void ClosedWindow(const TCr& Cr) {
  Window(Cr, 0, 1, 15, 14);
  Cross(Cr, 2.5, 3.5, 12.5);
}

void Folder(const TCr& Cr, TColor Fill, TColor Line) {
  Cr->move_to(0.5, 3.5);
  Cr->line_to(5.5, 3.5);
  Cr->line_to(7, 5);
  Cr->line_to(15.5, 5);
  Cr->line_to(15.5, 14.5);
  Cr->line_to(0.5, 14.5);
  Cr->close_path();
  FillStroke(Cr, Fill, Line);
  Cr->move_to(0.5, 6.5);
  Cr->line_to(15.5, 6.5);
  Set(Cr, Line);
  Cr->stroke();
}

// The back of the folder is painted first, so that the front flap overlaps it.
void OpenFolder(const TCr& Cr) {
  Cr->move_to(0.5, 2.5);
  Cr->line_to(5.5, 2.5);
  Cr->line_to(7, 4);
  Cr->line_to(13.5, 4);
  Cr->line_to(13.5, 7);
  Cr->line_to(0.5, 14.5);
  Cr->close_path();
  FillStroke(Cr, {0.85, 0.65, 0.1}, Orange);
  Cr->move_to(3.5, 7.5);
  Cr->line_to(15.5, 7.5);
  Cr->line_to(12.5, 14.5);
  Cr->line_to(0.5, 14.5);
  Cr->close_path();
  FillStroke(Cr, Yellow, Orange);
}

void LinkPage(const TCr& Cr) {
  Page(Cr);
  PageLines(Cr, 4);
}

} // namespace

// CreateActions names these pictures by number, counted from an empty list: the triangles become 4
// and 5, the closed window 10. A picture inserted in the middle shifts those after it, and the
// action table must follow.
void FillCommandImages(TImageList& Images) {
  for (auto* Draw : {&NewWindow, &Floppy, &Preview, &Printer})
    Images.Add(Paint(Draw));
  Images.Add(Paint([](const TCr& Cr) { Triangle(Cr, true); }));
  Images.Add(Paint([](const TCr& Cr) { Triangle(Cr, false); }));
  Images.Add(Paint([](const TCr& Cr) { Cross(Cr, 3, 3, 13); }));
  for (auto* Draw : {&Refresh, &BarChart, &YellowStar, &ClosedWindow})
    Images.Add(Paint(Draw));
}

void FillFavoriteImages(TImageList& Images) {
  Images.Add(Paint([](const TCr& Cr) { Folder(Cr, LightGrey, Grey); }));
  Images.Add(Paint([](const TCr& Cr) { Folder(Cr, Yellow, Orange); }));
  Images.Add(Paint(&OpenFolder));
  Images.Add(Paint(&LinkPage));
}

} // namespace Quorvel
