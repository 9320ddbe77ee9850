/*
 * Arms a timer on the default main context that sets a flag inside the object, so the destructor
 * removes the source before the flag goes.
 */
#include "engine/TimeLimit.h"

#include <glib.h>

namespace Quorvel {

namespace {
gboolean TimeUp(gpointer Data) {
  *static_cast<bool*>(Data) = true;
  return G_SOURCE_REMOVE;
}
} // namespace

TTimeLimit::TTimeLimit(std::chrono::milliseconds Timeout)
    : FSource(g_timeout_source_new(static_cast<guint>(Timeout.count()))) {
  g_source_set_callback(FSource, TimeUp, &FTimedOut, nullptr);
  g_source_attach(FSource, nullptr);
}

TTimeLimit::~TTimeLimit() {
  g_source_destroy(FSource);
  g_source_unref(FSource);
}

} // namespace Quorvel
