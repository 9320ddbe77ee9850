#include "bench/HostSteal.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace Quorvel::Bench {

namespace {

// The first line of /proc/stat: "cpu" and the ticks spent in user, nice, system, idle, iowait,
// irq, softirq and steal, and more that this count does not need.
std::optional<TCpuTicks> ReadCpuTicks() {
  std::ifstream Stat("/proc/stat");
  std::string Line;
  if (!std::getline(Stat, Line))
    return std::nullopt;
  std::istringstream Fields(Line);
  std::string Name;
  unsigned long long User, Nice, System, Idle, Wait, Irq, SoftIrq, Steal;
  if (!(Fields >> Name >> User >> Nice >> System >> Idle >> Wait >> Irq >> SoftIrq >> Steal) ||
      Name != "cpu")
    return std::nullopt;
  return TCpuTicks{User + Nice + System + Irq + SoftIrq, Steal};
}

} // namespace

THostSteal::THostSteal() : FStart(ReadCpuTicks()) {}

std::string THostSteal::Text() const {
  const std::optional<TCpuTicks> End = ReadCpuTicks();
  if (!FStart || !End)
    return "host steal unknown";
  const double Stolen = static_cast<double>(End->Stolen - FStart->Stolen);
  const double Wanted = static_cast<double>(End->Busy - FStart->Busy) + Stolen;
  const long Percent = Wanted > 0 ? std::lround(100 * Stolen / Wanted) : 0;
  return "host steal " + std::to_string(Percent) + " %";
}

} // namespace Quorvel::Bench
