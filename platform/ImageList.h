#pragma once

#include <gdkmm/pixbuf.h>
#include <gtkmm/image.h>

#include <vector>

namespace Quorvel {

// Pictures of one size, by index.
class TImageList {
public:
  TImageList(int Width, int Height) : FWidth(Width), FHeight(Height) {}

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Count() const { return static_cast<int>(FImages.size()); }
  // Adds a picture of the list's size; a picture of another size is scaled to it.
  int Add(const Glib::RefPtr<Gdk::Pixbuf>& Picture);
  // The picture at Index, or none.
  Glib::RefPtr<Gdk::Pixbuf> Picture(int Index) const;
  // A new image control showing the picture at Index (empty for none), made with
  // Gtk::make_managed.
  Gtk::Image* NewImage(int Index) const;

private:
  int FWidth, FHeight;
  std::vector<Glib::RefPtr<Gdk::Pixbuf>> FImages;
};

} // namespace Quorvel
