#pragma once

#include "platform/Method.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include <string>

namespace Quorvel {

// A panel: a container whose width and height are exactly what they are set to (-1:
// whatever its place gives it), however large its contents. What does not fit is cut
// off, so a panel can be folded to a single pixel. Its controls stack from the top in
// Client(); a caption shows centred.
class TPanel : public Gtk::ScrolledWindow, public TObject {
public:
  TPanel();

  int Width() const;
  void SetWidth(int Value);
  int Height() const;
  void SetHeight(int Value);

  const std::string& Caption() const { return FCaptionText; }
  void SetCaption(const std::string& Value);

  Gtk::Box& Client() { return FClient; }
  // A layer over Client() for controls placed by position.
  Gtk::Overlay& Surface() { return FSurface; }

private:
  Gtk::Overlay FSurface;
  Gtk::Box FClient{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label FCaption;
  std::string FCaptionText;
};

// The left pane: a panel that holds its controls as a scroll box does.
class TScrollBox : public TPanel {};

} // namespace Quorvel
