#pragma once

typedef struct _WebKitWebContext WebKitWebContext;

namespace Quorvel {

// The one web context every view of the program shares: the web process runs sandboxed,
// with a memory limit that grows with the machine's memory, the built-in pages of the
// quorvel scheme and the snapshot's answers are served from memory, and pages are asked for
// in the user's languages. Set up on first use, which must come before the first view.
WebKitWebContext* SharedWebContext();

} // namespace Quorvel
