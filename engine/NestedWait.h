#pragma once

#include <chrono>
#include <functional>

namespace Quorvel {

// Runs the main loop, nested, until Done holds or Timeout has passed; true when Done held.
// Other handlers run inside the wait, so Done must also hold when what it waits on is gone.
bool NestedWait(const std::function<bool()>& Done, std::chrono::milliseconds Timeout);

} // namespace Quorvel
