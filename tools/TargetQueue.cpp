/*
 * Hands out targets front to back, replacing "-" with the lines a detached thread reads from
 * standard input. Reader and queue share one locked buffer, and the reader wakes the default main
 * context after each change so a caller told Later can ask again. Targets behind a "-" wait until
 * its input ends.
 */
#include "tools/TargetQueue.h"

#include <glib.h>

#include <iostream>
#include <mutex>
#include <thread>

namespace Quorvel {

struct TTargetQueue::TInput {
  std::mutex Lock;
  std::deque<std::string> Lines;
  bool Ended = false;
};

namespace {

constexpr const char* StandardInput = "-";

void ReadLines(const std::shared_ptr<TTargetQueue::TInput>& Input) {
  for (std::string Line; std::getline(std::cin, Line);) {
    if (!Line.empty() && Line.back() == '\r')
      Line.pop_back();
    // Tested after the trim, so a lone "\r" is skipped too.
    if (Line.empty())
      continue;
    const std::lock_guard Guard(Input->Lock);
    Input->Lines.push_back(std::move(Line));
    g_main_context_wakeup(nullptr);
  }
  const std::lock_guard Guard(Input->Lock);
  Input->Ended = true;
  g_main_context_wakeup(nullptr);
}

} // namespace

TTargetQueue::TTargetQueue(std::vector<TTarget> Targets)
    : FTargets(Targets.begin(), Targets.end()) {
  for (const TTarget& Target : FTargets)
    if (Target.Text == StandardInput && !Target.Favorite && !FInput) {
      // Shared ownership keeps the buffer alive for the reader after the queue is destroyed.
      FInput = std::make_shared<TInput>();
      // Left to itself: a run that ends early must not wait for more input.
      std::thread([Input = FInput] { ReadLines(Input); }).detach();
    }
}

TTargetQueue::~TTargetQueue() = default;

TTargetQueue::TState TTargetQueue::Next(TTarget& Target) {
  while (!FTargets.empty()) {
    if (FTargets.front().Text != StandardInput || FTargets.front().Favorite) {
      Target = std::move(FTargets.front());
      FTargets.pop_front();
      return TState::Ready;
    }
    const std::lock_guard Guard(FInput->Lock);
    // Lines come before Ended: with two buffered at the end, Next returns Ready twice before
    // dropping "-".
    if (!FInput->Lines.empty()) {
      Target = {std::move(FInput->Lines.front()), std::nullopt};
      FInput->Lines.pop_front();
      return TState::Ready;
    }
    if (!FInput->Ended)
      return TState::Later;
    // Standard input is read once: a second "-" finds it at its end.
    FTargets.pop_front();
  }
  return TState::End;
}

} // namespace Quorvel
