#include "engine/snapshot/DocumentSnapshot.h"

#include "engine/ElementOutline.h"

#include "engine/snapshot/PageScript.h"
#include "engine/snapshot/ScriptRunner.h"
#include "engine/snapshot/SnapshotParser.h"

#include <webkit2/webkit2.h>

namespace Quorvel {

DispatchPtr TakeDocumentSnapshot(WebKitWebView* View, std::chrono::milliseconds Timeout) {
  if (!View || !webkit_web_view_get_uri(View))
    return nullptr;
  // The page is stamped in the same evaluation, so that no other document can come between
  // the stamp and the reading.
  const std::uint64_t Mark = NewReadingMark();
  const TScriptAnswer Answer = RunSnapshotScript(
      View, MarkScript(Mark) + SnapshotScript(TSnapshotMode::Json), Timeout, true);
  return BuildDocumentSnapshot(Answer.Text(), Answer.FileSize, Answer.FileSizeError, Mark);
}

} // namespace Quorvel
