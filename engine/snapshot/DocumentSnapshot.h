#pragma once

#include "platform/Dispatch.h"

#include <chrono>

typedef struct _WebKitWebView WebKitWebView;

namespace Quorvel {

// Takes the current document of View as one snapshot: a single script in an isolated
// world reads every member the document model answers, for the document and each frame
// document, and the objects built from its answer answer the late-bound reads. Waits for
// the answer in a nested main loop, at most Timeout, and reads it on a thread of its own
// while the loop goes on; raises an EOleError when the page
// does not answer in time, when no script may run in it, or when the view goes away
// during the wait. Gives none when the view holds no document. The objects know where they
// stood (ElementPlace.h): the page is stamped with the reading's mark, and an outline drawn
// before is removed.
DispatchPtr TakeDocumentSnapshot(WebKitWebView* View, std::chrono::milliseconds Timeout);

} // namespace Quorvel
