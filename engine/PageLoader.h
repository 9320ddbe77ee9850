#pragma once

#include <chrono>
#include <string>

namespace Quorvel {

class WebKitEngine;

// Sends Engine to Address and waits, at most Timeout, for the top-level load to end.
// Raises an EOleError when the load fails, the time runs out or the engine has no view.
void LoadPage(WebKitEngine& Engine, const std::string& Address, std::chrono::milliseconds Timeout);

} // namespace Quorvel
