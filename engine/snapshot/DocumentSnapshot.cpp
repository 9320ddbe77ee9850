#include "engine/snapshot/DocumentSnapshot.h"

#include "engine/ElementOutline.h"

#include "engine/snapshot/AnswerPost.h"
#include "engine/snapshot/PageScript.h"
#include "engine/snapshot/ScriptRunner.h"
#include "engine/snapshot/SnapshotParser.h"
#include "platform/OleError.h"
#include "platform/RunAside.h"

#include <webkit2/webkit2.h>

namespace Quorvel {

namespace {

constexpr std::size_t ReadAsideFrom = 64 << 10;

// Notices the destruction of the view while its answer is read.
class TViewWatch {
public:
  explicit TViewWatch(WebKitWebView* View) : FView(WEBKIT_WEB_VIEW(g_object_ref(View))) {
    FHandler = g_signal_connect(FView, "destroy", G_CALLBACK(Destroyed), &FGone);
  }
  ~TViewWatch() {
    if (g_signal_handler_is_connected(FView, FHandler))
      g_signal_handler_disconnect(FView, FHandler);
    g_object_unref(FView);
  }
  TViewWatch(const TViewWatch&) = delete;
  TViewWatch& operator=(const TViewWatch&) = delete;
  bool Gone() const { return FGone; }

private:
  static void Destroyed(GtkWidget*, gpointer Gone) { *static_cast<bool*>(Gone) = true; }
  WebKitWebView* FView;
  gulong FHandler = 0;
  bool FGone = false;
};

} // namespace

DispatchPtr TakeDocumentSnapshot(WebKitWebView* View, std::chrono::milliseconds Timeout) {
  if (!View || !webkit_web_view_get_uri(View))
    return nullptr;
  const TViewWatch Watch(View);
  // The page is stamped in the same evaluation, so that no other document can come between
  // the stamp and the reading.
  const std::uint64_t Mark = NewReadingMark();
  TAnswerPost Post(View);
  TScriptArguments Arguments = SnapshotArguments(Post.Url());
  Arguments.emplace_back("mark", std::to_string(Mark));
  TScriptAnswer Answer = RunSnapshotScript(View, MarkScript() + SnapshotScript(TSnapshotMode::Json),
                                           Timeout, true, &Post, Arguments);
  // The answer of a large page takes a while to read: the window goes on meanwhile. A small
  // one is read sooner than a thread starts.
  DispatchPtr Document;
  const bool InParts = !Answer.ElementParts.empty();
  const auto Build = [&] {
    Document = BuildDocumentSnapshot(Answer.Text(), Answer.FileSize, Answer.FileSizeError, Mark,
                                     std::move(Answer.LongTexts), std::move(Answer.ElementParts),
                                     std::move(Answer.FirstClean));
  };
  if (Answer.Text().size() < ReadAsideFrom && !InParts)
    Build();
  else
    RunAside(Build);
  if (Watch.Gone())
    throw EOleError(E_ABORT, "文書の読み取り中にページが閉じられました");
  return Document;
}

} // namespace Quorvel
