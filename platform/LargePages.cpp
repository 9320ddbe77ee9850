#include "platform/LargePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace Quorvel {

void AdviseLargePages(void* Data, std::size_t Bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t Huge = std::uintptr_t{2} << 20;
  if (Data == nullptr || Bytes < 2 * Huge)
    return;
  const auto Start = reinterpret_cast<std::uintptr_t>(Data);
  const std::uintptr_t Begin = (Start + Huge - 1) & ~(Huge - 1);
  const std::uintptr_t End = (Start + Bytes) & ~(Huge - 1);
  // Advice only: where it is refused, the block keeps its small pages.
  if (End > Begin)
    madvise(static_cast<char*>(Data) + (Begin - Start), End - Begin, MADV_HUGEPAGE);
#else
  static_cast<void>(Data);
  static_cast<void>(Bytes);
#endif
}

} // namespace Quorvel
