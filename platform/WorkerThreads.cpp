#include "platform/WorkerThreads.h"

#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace Quorvel {

namespace {

// Long enough to keep the threads of one analysis for the next one a user asks for.
constexpr std::chrono::seconds IdleEnd(20);

class TWorkers {
public:
  TWorkers() = default;
  TWorkers(const TWorkers&) = delete;
  TWorkers& operator=(const TWorkers&) = delete;
  ~TWorkers() {
    std::list<TWorker> All;
    std::vector<std::thread> Ended;
    {
      const std::lock_guard Lock(FMutex);
      FStopping = true;
      for (TWorker* Idle : FIdle)
        Idle->Wake.notify_one();
      All = std::move(FWorkers);
      Ended = std::move(FEnded);
    }
    for (TWorker& Worker : All)
      Worker.Thread.join();
    for (std::thread& Thread : Ended)
      Thread.join();
  }

  void Start(std::function<void()> Work) {
    std::vector<std::thread> Ended;
    {
      const std::lock_guard Lock(FMutex);
      if (!FIdle.empty()) {
        TWorker* Idle = FIdle.back();
        FIdle.pop_back();
        Idle->Work = std::move(Work);
        Idle->Wake.notify_one();
      } else {
        Spawn(std::move(Work));
      }
      Ended = std::exchange(FEnded, {});
    }
    for (std::thread& Thread : Ended)
      Thread.join();
  }

private:
  struct TWorker {
    std::thread Thread;
    std::function<void()> Work;
    std::condition_variable Wake;
    std::list<TWorker>::iterator Self;
  };

  // A thread the system refuses leaves no worker behind; the refusal goes to the caller, as
  // that of a thread of its own would.
  void Spawn(std::function<void()> Work) {
    TWorker& Worker = FWorkers.emplace_back();
    Worker.Self = std::prev(FWorkers.end());
    Worker.Work = std::move(Work);
    try {
      Worker.Thread = std::thread([this, &Worker] { Serve(Worker); });
    } catch (...) {
      FWorkers.pop_back();
      throw;
    }
  }

  // Runs the worker's works until it has been idle too long; it then leaves its thread to
  // be joined by the next start.
  void Serve(TWorker& Worker) {
    std::unique_lock Lock(FMutex);
    for (;;) {
      std::function<void()> Work = std::move(Worker.Work);
      Worker.Work = nullptr;
      Lock.unlock();
      Work();
      Work = nullptr;
      Lock.lock();
      FIdle.push_back(&Worker);
      if (!Worker.Wake.wait_for(Lock, IdleEnd, [&] { return Worker.Work || FStopping; }) ||
          !Worker.Work)
        break;
    }
    std::erase(FIdle, &Worker);
    if (!FStopping) {
      FEnded.push_back(std::move(Worker.Thread));
      FWorkers.erase(Worker.Self);
    }
  }

  std::mutex FMutex;
  std::list<TWorker> FWorkers;
  std::vector<TWorker*> FIdle;
  std::vector<std::thread> FEnded;
  bool FStopping = false;
};

TWorkers& Workers() {
  static TWorkers Kept;
  return Kept;
}

} // namespace

void StartOnWorker(std::function<void()> Work) {
  Workers().Start(std::move(Work));
}

} // namespace Quorvel
