#include "analysis/FixedDocument.h"

#include "browser/DocumentModel.h"
#include "platform/OleError.h"

namespace Quorvel {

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
