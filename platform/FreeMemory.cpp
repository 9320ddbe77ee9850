/*
 * Asks glibc to trim its heap; with another C library it does nothing.
 */
#include "platform/FreeMemory.h"

#include <malloc.h>

namespace Quorvel {

void ReleaseFreeMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

} // namespace Quorvel
