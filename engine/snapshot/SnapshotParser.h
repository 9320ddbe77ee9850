#pragma once

#include "platform/CleanText.h"
#include "platform/Dispatch.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quorvel {

// A part of the element table, read as it came before its answer (AnswerFormat.h): its
// elements, or the failure that building its answer raises.
struct TElementPart;
using ElementPartPtr = std::shared_ptr<const TElementPart>;
ElementPartPtr ReadElementPart(std::string_view Json);

// Builds the document objects from the page script's answer (AnswerFormat.h); raises an
// EOleError for an answer that is not of that format. Reading a member that failed in the
// page raises its text. FileSize is the page's own; when it is missing, FileSizeError is
// raised on reading it. Mark names the reading in the places of its objects (ElementPlace.h).
// LongTexts are the body texts and ElementParts the parts of the element table that came
// apart from a posted answer, in their order, and FirstClean the clean form of the first long
// text, kept for its document's body to give.
DispatchPtr BuildDocumentSnapshot(std::string_view Answer, std::optional<std::uint64_t> FileSize,
                                  const std::string& FileSizeError, std::uint64_t Mark = 0,
                                  std::vector<std::u16string> LongTexts = {},
                                  std::vector<ElementPartPtr> ElementParts = {},
                                  std::unique_ptr<TCleanText> FirstClean = nullptr);

} // namespace Quorvel
