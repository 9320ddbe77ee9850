#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tools/AnalyzeResult.h"

namespace Quorvel {

enum class TFormat;

struct TAnalyzeOptions {
  TFormat Format{};
  bool Help = false;
  bool Version = false;
  // For the load and for the snapshot each; longer than a window's snapshot wait, as it
  // covers the page's load from the network too.
  std::chrono::milliseconds Timeout{30000};
  // Waited after each page has settled, before it is read.
  std::chrono::milliseconds Wait{0};
  int Width = 1024;
  int Height = 768;
  // How many pages are analysed side by side.
  int Jobs = 1;
  // Targets taken from the Favorites folder (FavoritesDir, or the program's own when empty).
  bool Favorites = false;
  std::string FavoritesDir;
  // As given; "-" stands for the lines of standard input.
  std::vector<std::string> Targets;
};

// The jobs when none are asked for: one per core, at most 8.
int DefaultJobs();

// A target that can never give a page (empty, or a javascript: address); the reason in
// Error.
bool IsBadTarget(const std::string& Target, std::string& Error);

// The largest width and height a page is laid out in; each pixel of the area costs memory
// in the view's drawing buffers.
constexpr int MaxViewSize = 4096;

// The options of the command line (without the program name); none after writing the
// reason to Error.
std::optional<TAnalyzeOptions> ParseAnalyzeOptions(const std::vector<std::string>& Args,
                                                   std::string& Error);

extern const char* const AnalyzeUsage;

// Links with UTF-8 names to files whose path is not valid UTF-8, which the engine cannot
// open by their own address; removed with the object.
class TFileLinks {
public:
  TFileLinks() = default;
  ~TFileLinks();
  TFileLinks(const TFileLinks&) = delete;
  TFileLinks& operator=(const TFileLinks&) = delete;
  // A path with a UTF-8 name that leads to the file at Path.
  std::string LinkTo(const std::string& Path);

private:
  std::string FFolder;
  std::vector<std::string> FLinks;
};

// The address a target names: an existing file, a path or a name that looks like a file
// becomes a file URL, anything else is an address as typed. Raises an EOleError for a
// file name that names no file.
std::string TargetAddress(const std::string& Target, TFileLinks& Links);

} // namespace Quorvel
