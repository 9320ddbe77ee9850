#pragma once

#include "platform/CustomControl.h"

#include <gtkmm/window.h>

namespace Quorvel {

// The line that shows where a splitter drag would put the splitter: a window of its own
// above everything, which the pointer passes through. Solid dark, or a half-tone pattern.
class TResizeLine {
public:
  explicit TResizeLine(bool Pattern);

  // Shows the line over the screen rectangle Rect.
  void Show(const TRect& Rect);
  void Hide();

private:
  class TLine : public TCustomControl {
  public:
    bool Pattern = false;

  protected:
    void Paint() override;
  };
  Gtk::Window FWindow{Gtk::WINDOW_POPUP};
  TLine FLine;
};

} // namespace Quorvel
