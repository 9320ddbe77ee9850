#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvel {

struct TTarget {
  std::string Text;
  // The shortcut's place, for a target from the Favorites folder.
  std::optional<std::string> Favorite;
};

// The targets in their order: those given, with "-" standing for the lines of standard
// input, read by a thread of its own as they come (so the tool works as a filter) and
// handed over through the main loop.
class TTargetQueue {
public:
  explicit TTargetQueue(std::vector<TTarget> Targets);
  ~TTargetQueue();
  TTargetQueue(const TTargetQueue&) = delete;
  TTargetQueue& operator=(const TTargetQueue&) = delete;

  enum class TState { Ready, Later, End };
  // The next target when there is one now; Later while standard input may bring more.
  TState Next(TTarget& Target);

  struct TInput;

private:
  std::deque<TTarget> FTargets;
  std::shared_ptr<TInput> FInput;
};

} // namespace Quorvel
