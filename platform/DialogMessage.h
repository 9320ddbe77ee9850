#pragma once

#include "platform/Messages.h"

namespace Gtk {
class Widget;
}

namespace Quorvel {

// For a message whose target is Window or lies inside it: delivers the message to its
// target directly and answers nonzero. A key goes to the focus widget of its window
// without passing the window's shortcuts; any other event goes through GTK's usual
// dispatch; a message the program posted goes to its target's WndProc. For any other
// message it does nothing and answers zero.
int IsDialogMessageA(Gtk::Widget* Window, TMsg& Msg);

} // namespace Quorvel
