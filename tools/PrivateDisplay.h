#pragma once

#include <string>
#include <sys/types.h>

namespace Quorvel {

// An X server of this program's own (Xvfb), for runs without a display. It ends with the
// object, and with the program if the program is killed.
class TPrivateDisplay {
public:
  TPrivateDisplay() = default;
  ~TPrivateDisplay();
  TPrivateDisplay(const TPrivateDisplay&) = delete;
  TPrivateDisplay& operator=(const TPrivateDisplay&) = delete;

  // Starts the server and points DISPLAY at it; false, with the reason in Error, when
  // Xvfb is not installed or does not come up.
  bool Start(std::string& Error);

private:
  pid_t FServer = -1;
};

} // namespace Quorvel
