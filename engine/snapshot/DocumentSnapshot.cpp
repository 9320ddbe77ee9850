#include "engine/snapshot/DocumentSnapshot.h"

#include "engine/snapshot/PageScript.h"
#include "engine/snapshot/ScriptRunner.h"
#include "engine/snapshot/SnapshotParser.h"

#include <webkit2/webkit2.h>

namespace Quorvel {

DispatchPtr TakeDocumentSnapshot(WebKitWebView* View, std::chrono::milliseconds Timeout) {
  if (!View || !webkit_web_view_get_uri(View))
    return nullptr;
  const TScriptAnswer Answer =
      RunSnapshotScript(View, SnapshotScript(TSnapshotMode::Json), Timeout, true);
  return BuildDocumentSnapshot(Answer.Text(), Answer.FileSize, Answer.FileSizeError);
}

} // namespace Quorvel
