#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Quorvel {

// The named text arguments of a script call. A script's text stays the same from call to call,
// so that the engine compiles it once and reuses it; what changes comes as these.
using TScriptArguments = std::vector<std::pair<std::string, std::string>>;

} // namespace Quorvel
