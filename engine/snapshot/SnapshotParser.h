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
using ElementPartPtr = std::shared_ptr<TElementPart>;
ElementPartPtr ReadElementPart(std::string_view Json);

// Joins part Next, which came right after the parts of Joined, to their end, so that the one
// part reads as they would one after the other: only where neither failed and one's tag table
// begins the other's. An empty Joined takes Next as it is. Answers whether it did; Next is
// taken then, and both are left as they were otherwise. Both must be held by the caller alone.
bool JoinElementPart(ElementPartPtr& Joined, ElementPartPtr& Next);
// A part that stands for parts that cannot be read: building its answer raises What.
ElementPartPtr MalformedElementPart(const std::string& What);

// Builds the document objects from the page script's answer (AnswerFormat.h); raises an
// EOleError for an answer that is not of that format. Reading a member that failed in the
// page raises its text. FileSize is the page's own; when it is missing, FileSizeError is
// raised on reading it. Mark names the reading in the places of its objects (ElementPlace.h).
// LongTexts are the body texts and ElementParts the parts of the element table that came
// apart from a posted answer, in their order, and FirstClean the clean form of the first long
// text, kept for its document's body to give. A first part held by the caller alone, with room
// for the rest, becomes the snapshot's own table without a copy.
DispatchPtr BuildDocumentSnapshot(std::string_view Answer, std::optional<std::uint64_t> FileSize,
                                  const std::string& FileSizeError, std::uint64_t Mark = 0,
                                  std::vector<std::u16string> LongTexts = {},
                                  std::vector<ElementPartPtr> ElementParts = {},
                                  std::unique_ptr<TCleanText> FirstClean = nullptr);

} // namespace Quorvel
