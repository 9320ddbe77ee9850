#pragma once

#include "platform/ElementPlace.h"

#include <cstdint>
#include <functional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace Quorvel {

// A new mark for a reading of a page, never given out before in this process.
std::uint64_t NewReadingMark();

// The script that removes the outline and stamps the page and its same-site frames with the
// mark given as the call's argument `mark`; it runs ahead of the snapshot script, in the same
// evaluation and world.
std::string MarkScript();

// Removes the outline in View and, with a Place, outlines the element there and scrolls it into
// view, labelled with Label. Done, when given, learns later whether it was drawn: not when the
// page no longer holds the reading of Place's mark or the element there is gone. Done must not
// rely on the view still being there.
void RunOutlineScript(WebKitWebView* View, const TElementPlace* Place, const std::string& Label,
                      std::function<void(bool Shown)> Done);

} // namespace Quorvel
