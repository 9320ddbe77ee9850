#pragma once

#include "engine/WebKitEngine.h"

#include <cstdint>
#include <string>

namespace Quorvel {

// The calls the engine makes on its site. Each asks the site for the interface it needs at
// the moment of use and releases it after; a site without it gets the engine's default.
struct WebKitEngine::THostCalls {
  static std::uint32_t DownloadControl(WebKitEngine& E);
  static std::uint32_t HostFlags(WebKitEngine& E);
  // The host's address for Uri, or "" when it keeps it.
  static std::string TranslateUrl(WebKitEngine& E, const std::string& Uri);
  static bool ShowContextMenu(WebKitEngine& E, std::uint32_t Kind, TPoint Point);
  // True when the host answered; Result is its button.
  static bool ShowMessage(WebKitEngine& E, const std::u16string& Text, std::int32_t Type,
                          std::int32_t& Result);
  static bool TranslateAccelerator(WebKitEngine& E, TMsg& Msg);
};

} // namespace Quorvel
