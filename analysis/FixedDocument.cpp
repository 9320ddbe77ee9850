/*
 * Tells walks how many parts to use and how large a document is.
 */
#include "analysis/FixedDocument.h"

#include "browser/DocumentModel.h"
#include "platform/OleError.h"

#include <algorithm>
#include <thread>

namespace Quorvel {

std::size_t PartCount() {
  // hardware_concurrency may answer 0; that gives 2, and 16 gives 4.
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 4);
}

std::int32_t FixedElementCount(const DispatchPtr& Document) {
  if (!IsFixedModel(Document.get()))
    return 0;
  try {
    return ReadLength(ReadObject(Document, u"all"));
  } catch (const EOleError&) {
    return 0;
  }
}

} // namespace Quorvel
