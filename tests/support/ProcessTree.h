#pragma once

#include <sys/types.h>

#include <vector>

namespace QuorvelTest {

// Root and every process below it, as /proc lists them now: the engine's web and network
// processes belong to the program that started them.
std::vector<pid_t> ProcessTree(pid_t Root);

} // namespace QuorvelTest
