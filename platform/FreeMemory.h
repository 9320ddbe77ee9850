#pragma once

namespace Quorvel {

// Gives the heap's free memory back to the system. The allocator keeps what a large piece of
// work freed for later use, in the arena of each thread that allocated it, so after the
// analysis of a large page the program would otherwise go on holding its peak.
void ReleaseFreeMemory();

} // namespace Quorvel
