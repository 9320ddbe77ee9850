/*
 * Holds pictures of one size, scaling the others as they are added, and hands them out by index.
 */
#include "platform/ImageList.h"

namespace Quorvel {

int TImageList::Add(const Glib::RefPtr<Gdk::Pixbuf>& Picture) {
  if (Picture->get_width() == FWidth && Picture->get_height() == FHeight)
    FImages.push_back(Picture);
  else
    FImages.push_back(Picture->scale_simple(FWidth, FHeight, Gdk::INTERP_BILINEAR));
  return Count() - 1;
}

Glib::RefPtr<Gdk::Pixbuf> TImageList::Picture(int Index) const {
  if (Index < 0 || Index >= Count())
    return {};
  return FImages[static_cast<std::size_t>(Index)];
}

Gtk::Image* TImageList::NewImage(int Index) const {
  // A managed widget is deleted by the container it is added to.
  auto* Image = Gtk::make_managed<Gtk::Image>();
  if (auto P = Picture(Index))
    Image->set(P);
  else
    Image->set_size_request(FWidth, FHeight);
  return Image;
}

} // namespace Quorvel
