#include "platform/RunAside.h"

#include <glib.h>

#include <atomic>
#include <thread>

namespace Quorvel {

std::vector<std::exception_ptr> RunAside(const std::vector<std::function<void()>>& Works) {
  std::vector<std::exception_ptr> Failures(Works.size());
  std::atomic<std::size_t> Running = Works.size();
  std::vector<std::thread> Workers;
  for (std::size_t I = 0; I < Works.size(); ++I)
    Workers.emplace_back([&, I] {
      try {
        Works[I]();
      } catch (...) {
        Failures[I] = std::current_exception();
      }
      // Wakes the loop even when it has nothing else to do; a wake-up before it blocks is
      // kept for it.
      if (Running.fetch_sub(1, std::memory_order_acq_rel) == 1)
        g_main_context_wakeup(nullptr);
    });
  while (Running.load(std::memory_order_acquire) > 0)
    g_main_context_iteration(nullptr, TRUE);
  for (std::thread& Worker : Workers)
    Worker.join();
  return Failures;
}

void RunAside(const std::function<void()>& Work) {
  if (const std::exception_ptr Failure = RunAside(std::vector{Work}).front())
    std::rethrow_exception(Failure);
}

} // namespace Quorvel
