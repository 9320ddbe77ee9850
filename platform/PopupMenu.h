#pragma once

namespace Gtk {
class Menu;
}

namespace Quorvel {

// A pop-up menu's AutoPopup: whether its owner control pops it up by itself. True unless
// set otherwise.
bool AutoPopup(Gtk::Menu& Menu);
void SetAutoPopup(Gtk::Menu& Menu, bool Value);

// Pops Menu up with its corner at a point in screen coordinates.
void PopupAtScreenPoint(Gtk::Menu& Menu, int X, int Y);

} // namespace Quorvel
