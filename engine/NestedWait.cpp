/*
 * Blocks the caller until a condition holds while GLib's default main context keeps dispatching,
 * with a one-shot timer as the limit.
 */
#include "engine/NestedWait.h"

#include <glib.h>

namespace Quorvel {

namespace {

gboolean TimeUp(gpointer Data) {
  *static_cast<bool*>(Data) = true;
  return G_SOURCE_REMOVE;
}

// The timer wakes the loop when time is up, so the wait blocks instead of polling.
class TTimeLimit {
public:
  explicit TTimeLimit(std::chrono::milliseconds Timeout)
      : FSource(g_timeout_source_new(static_cast<guint>(Timeout.count()))) {
    g_source_set_callback(FSource, TimeUp, &FTimedOut, nullptr);
    g_source_attach(FSource, nullptr);
  }
  ~TTimeLimit() {
    // The source holds the address of FTimedOut, so it is destroyed before that flag goes away.
    g_source_destroy(FSource);
    g_source_unref(FSource);
  }
  TTimeLimit(const TTimeLimit&) = delete;
  TTimeLimit& operator=(const TTimeLimit&) = delete;
  bool TimedOut() const { return FTimedOut; }

private:
  GSource* FSource;
  bool FTimedOut = false;
};

} // namespace

bool NestedWait(const std::function<bool()>& Done, std::chrono::milliseconds Timeout) {
  const TTimeLimit Limit(Timeout);
  // Done is tested before the limit, so a condition met in the same round as the timeout still
  // returns true.
  while (!Done()) {
    if (Limit.TimedOut())
      return false;
    g_main_context_iteration(nullptr, TRUE);
  }
  return true;
}

} // namespace Quorvel
