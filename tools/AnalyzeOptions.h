#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace Quorvel {

struct TAnalyzeOptions {
  bool Json = false;
  // For the load and for the snapshot each; longer than a window's snapshot wait, as it
  // covers the page's load from the network too.
  std::chrono::milliseconds Timeout{30000};
  int Width = 1024;
  int Height = 768;
  std::vector<std::string> Targets;
};

// The options of the command line (without the program name); none after writing the
// reason to Error.
std::optional<TAnalyzeOptions> ParseAnalyzeOptions(const std::vector<std::string>& Args,
                                                   std::string& Error);

extern const char* const AnalyzeUsage;

// The address a target names: an existing file or a path becomes a file URL, anything
// else is an address as typed.
std::string TargetAddress(const std::string& Target);

// Text as a JSON string, quotes included; invalid UTF-8 becomes "?".
std::string JsonString(const std::string& Text);

} // namespace Quorvel
