#pragma once

#include "platform/Dispatch.h"

#include <cstddef>
#include <cstdint>

namespace Quorvel {

// Below this many elements, a thread of its own costs a walk of a document more than it
// saves.
inline constexpr std::int32_t ThreadsFrom = 4096;

// A large walk of such a document is cut into this many parts read at once, as far as the
// machine has threads for them.
std::size_t PartCount();

// Where part Part of Count elements cut into Parts begins; the parts differ by one at most.
inline std::int32_t PartBegin(std::int32_t Count, std::int32_t Part, std::int32_t Parts) {
  return static_cast<std::int32_t>(std::int64_t{Count} * Part / Parts);
}

// The number of elements of a document whose objects may be read from several threads at
// once (IsFixedModel); 0 for any other document, or when the count cannot be read. It is
// asked only to choose the way of a walk: a failure here is the walk's to meet, or not.
std::int32_t FixedElementCount(const DispatchPtr& Document);

} // namespace Quorvel
