#pragma once

#include <string>

namespace Quorvel {

// The address the program opens for one of its arguments: one with "://", or an "about:" or
// "quorvel:" address, as it stands; anything else is the path of a file, taken from the
// working folder, as a file: URL. Raises an EOleError for a file that does not exist.
std::string StartAddressOf(const std::string& Argument);

} // namespace Quorvel
