#pragma once

#include "platform/Control.h"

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
class TPanel : public Gtk::ScrolledWindow, public TObject, public TSizedControl {
public:
  TPanel();

  int Width() const override { return FWidth; }
  void SetWidth(int Value) override;
  int Height() const override { return FHeight; }
  void SetHeight(int Value) override;

  const std::string& Caption() const { return FCaptionText; }
  void SetCaption(const std::string& Value);
  // Makes the caption the accessible name of Control, which it labels.
  void Label(Gtk::Widget& Control);

  Gtk::Box& Client() { return FClient; }
  // A layer over Client() for controls placed by position.
  Gtk::Overlay& Surface() { return FSurface; }

protected:
  void get_preferred_width_vfunc(int& Minimum, int& Natural) const override;
  void get_preferred_height_vfunc(int& Minimum, int& Natural) const override;
  // A panel folded to a sliver shows none of its controls, so the focus passes it by.
  bool on_focus(Gtk::DirectionType Direction) override;

private:
  Gtk::Overlay FSurface;
  Gtk::Box FClient{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label FCaption;
  std::string FCaptionText;
  int FWidth = -1, FHeight = -1;
};

// The left pane: a panel that holds its controls as a scroll box does.
class TScrollBox : public TPanel {};

} // namespace Quorvel
