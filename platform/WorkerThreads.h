#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

namespace Quorvel {

// Runs Work on a thread of its own at once, as a new thread would, on one kept from an
// earlier work where one is free: a thread's start and end each change the process's memory
// map, which every core that ran one of its threads must then be told of, and that costs more
// than many a small work itself. A work may wait on works it started. A thread left without
// work for a while ends.
void StartOnWorker(std::function<void()> Work);

// The result of a work started on a worker. It waits for the work as it goes, so that no work
// outlives what it touches.
template <typename R> class TLater {
public:
  TLater() = default;
  explicit TLater(std::future<R> Result) : FResult(std::move(Result)) {}
  TLater(TLater&&) noexcept = default;
  TLater& operator=(TLater&& Other) noexcept {
    Wait();
    FResult = std::move(Other.FResult);
    return *this;
  }
  ~TLater() { Wait(); }
  TLater(const TLater&) = delete;
  TLater& operator=(const TLater&) = delete;

  // Whether it holds a work's result not yet taken.
  bool Valid() const { return FResult.valid(); }
  // The work's result, or what it raised; once only.
  R Get() { return FResult.get(); }
  bool Running() const {
    return Valid() && FResult.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
  }

private:
  void Wait() const {
    if (FResult.valid())
      FResult.wait();
  }
  std::future<R> FResult;
};

// Starts Work on a worker; its result comes through the answer.
template <typename F> auto StartLater(F Work) -> TLater<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  auto Task = std::make_shared<std::packaged_task<R()>>(std::move(Work));
  std::future<R> Result = Task->get_future();
  // Only the work holds its task: where it gets no thread, the task goes with it and nothing
  // waits for it.
  StartOnWorker([Task = std::move(Task)] { (*Task)(); });
  return TLater<R>(std::move(Result));
}

} // namespace Quorvel
