#pragma once

#include <exception>
#include <functional>
#include <vector>

namespace Quorvel {

// Runs each of Works on a thread of its own and the main loop, nested, on this one until all
// have ended; answers what each raised (none for one that ended normally). The works must
// touch nothing the loop's handlers or each other touch. As in any nested wait, other
// handlers run meanwhile.
std::vector<std::exception_ptr> RunAside(const std::vector<std::function<void()>>& Works);

// The same for one work; raises what it raised.
void RunAside(const std::function<void()>& Work);

} // namespace Quorvel
