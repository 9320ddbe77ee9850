#pragma once

#include "platform/Dispatch.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Quorvel {

// Builds the document objects from the snapshot script's answer, flat arrays all:
//   {"t": [tagName, kind]...,
//    "d": [URL, base, title, lastModified, cookie, body, bodyText, first, count, frameFirst,
//          frameCount]...,
//    "f": [name, document]...,
//    "e": [parentDistance, tag, present, name?, id?, className?, extra...]...}
// Documents come in the order found (0 is the page itself), with the innerText of their
// body (a body element or a frame set) in bodyText; each document's elements are a
// contiguous run of the element table in document order. An element's parent lies
// parentDistance entries before it (0: none); tag indexes the tag table; present says
// which of name (1), id (2) and className (4) follow, the others being empty; the tag's
// kind says which extra values follow: 1 innerText, 2 href and innerText, 3 alt,
// 4 httpEquiv and content. An href that begins with U+0001 continues its document's base;
// one that begins with U+0002 is the rest as it stands. Any value may be {"x": text}: the read
// failed in the page with that text, and reading the member from the snapshot raises it. FileSize
// is the page's own; when it is missing, FileSizeError is raised on reading it. Json is read in
// place when its capacity leaves 64 bytes past its end, else copied first.
DispatchPtr BuildDocumentSnapshot(const std::string& Json, std::optional<std::uint64_t> FileSize,
                                  const std::string& FileSizeError);

} // namespace Quorvel
