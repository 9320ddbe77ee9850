#pragma once

#include <glib.h>

#include <chrono>

namespace Quorvel {

// The bound of a wait in a nested main loop: TimedOut() turns true once Timeout has passed
// while the loop runs. The timer goes with the object.
class TTimeLimit {
public:
  explicit TTimeLimit(std::chrono::milliseconds Timeout);
  ~TTimeLimit();
  TTimeLimit(const TTimeLimit&) = delete;
  TTimeLimit& operator=(const TTimeLimit&) = delete;

  bool TimedOut() const { return FTimedOut; }

private:
  GSource* FSource;
  bool FTimedOut = false;
};

} // namespace Quorvel
