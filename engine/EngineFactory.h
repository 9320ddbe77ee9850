#pragma once

#include "browser/WebBrowserEngine.h"

namespace Quorvel {

// The factory the program hands to the browser control: all that the main window's side
// sees of the real engine.
TEngineFactory WebKitEngineFactory();

} // namespace Quorvel
