#include "platform/RunAside.h"

#include "platform/WorkerThreads.h"

#include <glib.h>

#include <atomic>
#include <mutex>

namespace Quorvel {

std::vector<std::exception_ptr> RunAside(const std::vector<std::function<void()>>& Works) {
  std::vector<std::exception_ptr> Failures(Works.size());
  std::atomic<std::size_t> Running = Works.size();
  // The last work holds it until it has woken the loop: the wait below ends only then, so that
  // no work touches what this call owns once it has returned.
  std::mutex Waking;
  for (std::size_t I = 0; I < Works.size(); ++I)
    try {
      StartOnWorker([&, I] {
        try {
          Works[I]();
        } catch (...) {
          Failures[I] = std::current_exception();
        }
        // Wakes the loop even when it has nothing else to do; a wake-up before it blocks is
        // kept for it.
        const std::lock_guard Lock(Waking);
        if (Running.fetch_sub(1, std::memory_order_acq_rel) == 1)
          g_main_context_wakeup(nullptr);
      });
    } catch (...) {
      // A work the system gives no thread fails as if it had raised; those started are still
      // waited for, as they touch what this call owns.
      Failures[I] = std::current_exception();
      Running.fetch_sub(1, std::memory_order_acq_rel);
    }
  while (Running.load(std::memory_order_acquire) > 0)
    g_main_context_iteration(nullptr, TRUE);
  const std::lock_guard Done(Waking);
  return Failures;
}

void RunAside(const std::function<void()>& Work) {
  if (const std::exception_ptr Failure = RunAside(std::vector{Work}).front())
    std::rethrow_exception(Failure);
}

} // namespace Quorvel
