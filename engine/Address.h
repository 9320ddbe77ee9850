#pragma once

#include <string>
#include <string_view>

namespace Quorvel {

// The address the engine loads for one typed into an address line: an absolute file path
// becomes a file URI, an address without a scheme (a bare host, host:port) gets "http://",
// anything with a scheme stays as it is. Surrounding blanks are dropped; a blank address
// gives "".
std::string TypedAddressToUri(std::string_view Typed);

} // namespace Quorvel
