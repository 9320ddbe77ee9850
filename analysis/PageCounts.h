#pragma once

#include "platform/Dispatch.h"

#include <cstdint>
#include <string>

namespace Quorvel {

// A page's figures for a table of many pages.
struct TPageCounts {
  std::string Title;
  std::int32_t Elements = 0;
  // Anchors with an address; named anchors are not links.
  std::int32_t Links = 0;
  std::int32_t ImagesWithoutAlt = 0;
  std::int32_t Headings = 0;
};

// Reads the figures of Document; raises the first failing read's EOleError.
TPageCounts CountPage(const DispatchPtr& Document);

} // namespace Quorvel
