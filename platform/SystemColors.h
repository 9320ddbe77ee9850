#pragma once

#include "platform/Canvas.h"

#include <gtkmm/widget.h>

namespace Quorvel {

// The system colours as the GTK theme of Control shows them: the face and text of the
// window background, the selection colour, and a shadow and a highlight drawn from the
// face. A theme that names none of its colours gets the classic scheme.
TSystemColors ThemeSystemColors(Gtk::Widget& Control);

} // namespace Quorvel
