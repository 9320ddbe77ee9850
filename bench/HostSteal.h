#pragma once

#include <optional>
#include <string>

namespace Quorvel::Bench {

// The machine's CPU time as the kernel counts it, in clock ticks: the time its processors ran
// something, and the time a virtual machine's host kept them from running (steal).
struct TCpuTicks {
  unsigned long long Busy = 0, Stolen = 0;
};

// Of the time the processors were to run something between two counts, the share the host
// took. A benchmark's figures are those of a quiet machine only where it stays near zero.
class THostSteal {
public:
  THostSteal();
  // "host steal 3 %", or "host steal unknown" where the kernel does not count it.
  std::string Text() const;

private:
  std::optional<TCpuTicks> FStart;
};

} // namespace Quorvel::Bench
