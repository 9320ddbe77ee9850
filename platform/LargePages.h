#pragma once

#include <cstddef>

namespace Quorvel {

// Asks the system to back the whole 2 MiB pages within a large block with huge pages, before
// the block is first written: a fresh block of many megabytes then costs a fault for every
// 2 MiB instead of one for every 4 KiB, which on a virtual machine is most of the cost of
// filling it. Smaller blocks, and systems that do not have huge pages, are left as they are.
void AdviseLargePages(void* Data, std::size_t Bytes);

// Reserves room for Count items in Container (a vector or a string) with that advice.
template <typename T> void ReserveLarge(T& Container, std::size_t Count) {
  Container.reserve(Count);
  AdviseLargePages(Container.data(), Container.capacity() * sizeof(*Container.data()));
}

} // namespace Quorvel
