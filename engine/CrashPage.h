#pragma once

#include <string>
#include <string_view>

namespace Quorvel {

// The page a view shows after its web process died while it showed Uri.
std::string CrashedPage(std::string_view Uri);

} // namespace Quorvel
