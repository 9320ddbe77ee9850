#pragma once

#include "platform/Dispatch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quorvel {

// Builds the document objects from the snapshot script's answer, flat arrays all, in this order:
//   {"t": [tagName, kind]...,
//    "d": [URL, base, title, lastModified, cookie, body, bodyText, first, count, frameFirst,
//          frameCount]...,
//    "f": [name, document]...,
//    "e": [place, up?, name?, id?, className?, extra...]...}
// Documents come in the order found (0 is the page itself), with the innerText of their
// body (a body element or a frame set) in bodyText; each document's elements are a
// contiguous run of the element table in document order. An element's place is
// (tag * 8 + present) * 4 + up: tag indexes the tag table; present says which of name (1),
// id (2) and className (4) follow, the others being empty; up says how many of the elements
// open before it close first (3: the count follows as up), the parent being the one still
// open then (a document's first element has up 0 and no parent). The tag's kind says which
// extra values follow: 1 innerText, 2 href and innerText, 3 alt, 4 httpEquiv and content. An
// href is a marker and the rest: "=" the address as it stands, "+" the rest after the
// document's base, "#" the fragment after the document's URL without its own. Any value may
// be {"x": text}: the read failed in the page with that text, and reading the member from the
// snapshot raises it. FileSize is the page's own; when it is missing, FileSizeError is raised
// on reading it.
DispatchPtr BuildDocumentSnapshot(std::string_view Json, std::optional<std::uint64_t> FileSize,
                                  const std::string& FileSizeError);

} // namespace Quorvel
