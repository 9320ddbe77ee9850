/*
 * Turns the engine's asynchronous script call into one that returns its answer or throws. The wait
 * starts the requests, runs a nested loop until the callbacks have marked the shared state as
 * finished, and only then chooses between answer and error. An answer has two ways in, the
 * script's own result and the post, and whichever is seen first is taken once. The callbacks hold
 * counted references to the state, because a cancelled or late operation may still report after
 * the wait has returned.
 */
#include "engine/snapshot/ScriptRunner.h"

#include "engine/NestedWait.h"
#include "engine/snapshot/AnswerPost.h"
#include "platform/Application.h"
#include "platform/OleError.h"
#include "platform/WideString.h"

#include <webkit2/webkit2.h>

#include <cstring>
#include <memory>

namespace Quorvel {

namespace {

struct TWaitState {
  // Borrowed from the caller, who may destroy it once the wait is over; ScriptFinished therefore
  // looks at Ended before it touches this.
  TAnswerPost* Post = nullptr;
  bool ScriptDone = false;
  // True until a data request is really started, so a call without the file size, or a view
  // without a main resource, waits for the script alone.
  bool DataDone = true;
  // The wait is over: a result that comes after it (the call of a reading that ended on its
  // posted answer) is of no more use.
  bool Ended = false;
  bool Gone = false;
  bool Terminated = false;
  std::string ScriptError;
  TScriptAnswer Answer;
};

using TStateRef = std::shared_ptr<TWaitState>;

// Passes a reference to the state through a C callback's user data; the callback takes it
// back, whether the operation finished, failed or was cancelled.
gpointer Pass(const TStateRef& State) {
  return std::make_unique<TStateRef>(State).release();
}
// Frees the reference Pass allocated, so each passed pointer may be taken once only.
TStateRef Take(gpointer Data) {
  std::unique_ptr<TStateRef> Holder(static_cast<TStateRef*>(Data));
  return *Holder;
}

// Consumes Error, which may be null. Only the local copy of the pointer is cleared, so the caller
// must not use its own afterwards.
std::string TakeError(GError* Error) {
  std::string Text = Error && Error->message ? Error->message : "";
  g_clear_error(&Error);
  return Text;
}

void ScriptFinished(GObject* Source, GAsyncResult* Result, gpointer Data) {
  const TStateRef State = Take(Data);
  if (State->Ended)
    return;
  Application().Guard([&] {
    State->ScriptError = State->Answer.TakeResult(WEBKIT_WEB_VIEW(Source), Result, State->Post);
    // Set for a failed script too: the error ends the wait and is raised later by
    // CheckScriptError, outside the callback.
    State->ScriptDone = true;
  });
}

// Needs no look at Ended: it writes only to the state, which its own reference keeps alive. A
// failure also counts as done, so a missing size does not fail the reading but is kept as text for
// whoever asks for it.
void DataFinished(GObject* Source, GAsyncResult* Result, gpointer Data) {
  const TStateRef State = Take(Data);
  Application().Guard([&] {
    GError* Error = nullptr;
    gsize Length = 0;
    guchar* Bytes =
        webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(Source), Result, &Length, &Error);
    if (Bytes)
      State->Answer.FileSize = Length;
    else
      State->Answer.FileSizeError = TakeError(Error);
    g_free(Bytes);
    State->DataDone = true;
  });
}

// Gets the bare state without a reference, so the handler has to be disconnected before the state
// goes; TWaitScope sees to that.
void ViewDestroyed(GtkWidget*, gpointer Data) {
  static_cast<TWaitState*>(Data)->Gone = true;
}

void ProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer Data) {
  static_cast<TWaitState*>(Data)->Terminated = true;
}

// Holds the view, its destroy handler and the cancellable for one wait.
class TWaitScope {
public:
  TWaitScope(WebKitWebView* View, TWaitState& State)
      : FView(WEBKIT_WEB_VIEW(g_object_ref(View))), FCancel(g_cancellable_new()) {
    FHandler = g_signal_connect(FView, "destroy", G_CALLBACK(ViewDestroyed), &State);
    FTerminatedHandler =
        g_signal_connect(FView, "web-process-terminated", G_CALLBACK(ProcessTerminated), &State);
  }
  ~TWaitScope() {
    g_cancellable_cancel(FCancel);
    // A destroyed object has already dropped its handlers, and disconnecting one a second time
    // would draw a GLib warning; hence the check.
    for (const gulong Handler : {FHandler, FTerminatedHandler})
      if (g_signal_handler_is_connected(FView, Handler))
        g_signal_handler_disconnect(FView, Handler);
    g_object_unref(FCancel);
    g_object_unref(FView);
  }
  TWaitScope(const TWaitScope&) = delete;
  TWaitScope& operator=(const TWaitScope&) = delete;

  WebKitWebView* View() const { return FView; }
  GCancellable* Cancel() const { return FCancel; }

private:
  WebKitWebView* FView;
  GCancellable* FCancel;
  gulong FHandler = 0;
  gulong FTerminatedHandler = 0;
};

// Rounds up to tenths, so that a short timeout is not shown as 0: 1250 ms gives 13 tenths and
// "1.3", 2000 ms gives "2", 1 ms gives "0.1".
std::string Seconds(std::chrono::milliseconds Timeout) {
  const auto Tenths = (Timeout.count() + 99) / 100;
  return std::to_string(Tenths / 10) + (Tenths % 10 ? "." + std::to_string(Tenths % 10) : "");
}

} // namespace

void TScriptAnswer::TFree::operator()(char* Text) const {
  g_free(Text);
}

std::string TScriptAnswer::TakeResult(WebKitWebView* View, GAsyncResult* Result,
                                      TAnswerPost* Post) {
  GError* Error = nullptr;
  JSCValue* Value = webkit_web_view_call_async_javascript_function_finish(View, Result, &Error);
  std::string ErrorText;
  // A page that went on after the post may end the call with an error: the answer came.
  if (Post != nullptr && Post->Arrived()) {
    TakePosted(*Post);
    g_clear_error(&Error);
  } else if (Value != nullptr) {
    Buffer.reset(jsc_value_to_string(Value));
    Length = Buffer ? std::strlen(Buffer.get()) : 0;
  } else {
    ErrorText = TakeError(Error);
    // An empty text means success to the callers, so a failure without a message must get some
    // text here.
    if (ErrorText.empty())
      ErrorText = "不明なエラー";
  }
  if (Value != nullptr)
    g_object_unref(Value);
  return ErrorText;
}

// Empties Post into this answer. It runs once for a reading: either ScriptFinished comes first and
// sets ScriptDone, or the wait does it after setting Ended.
void TScriptAnswer::TakePosted(TAnswerPost& Post) {
  Buffer.reset(Post.Take(Length));
  LongTexts = Post.TakeLongTexts();
  FirstClean = Post.TakeFirstClean();
  ElementParts = Post.TakeElementParts();
}

TScriptAnswer RunSnapshotScript(WebKitWebView* View, const std::string& Body,
                                std::chrono::milliseconds Timeout, bool WithFileSize,
                                TAnswerPost* Post, const TScriptArguments& Arguments) {
  const auto State = std::make_shared<TWaitState>();
  State->Post = Post;
  // Declared after State, so it is destroyed first and disconnects the handlers while the state
  // they point to still exists.
  const TWaitScope Scope(View, *State);
  // The page's process answers in the order it is asked: its bytes, asked first, come while
  // the script reads, not after it.
  if (WithFileSize) {
    if (WebKitWebResource* Resource = webkit_web_view_get_main_resource(Scope.View())) {
      State->DataDone = false;
      webkit_web_resource_get_data(Resource, Scope.Cancel(), DataFinished, Pass(State));
    } else {
      State->Answer.FileSizeError = "ページのデータがありません";
    }
  }
  webkit_web_view_call_async_javascript_function(
      Scope.View(), Body.data(), static_cast<gssize>(Body.size()), NewScriptArguments(Arguments),
      SnapshotWorld, nullptr, Scope.Cancel(), ScriptFinished, Pass(State));
  // The answer is there once posted: the script's own end, when the page has learnt that the
  // post arrived, comes a round trip later.
  const auto Answered = [&] { return State->ScriptDone || (Post != nullptr && Post->Arrived()); };
  // A posted answer does not end the wait while the file data is still due; a lost view or process
  // ends it at once, since neither callback may come any more.
  NestedWait([&] { return (Answered() && State->DataDone) || State->Gone || State->Terminated; },
             Timeout);
  // From here on a late ScriptFinished, such as one brought by the cancellation in Scope's
  // destructor, returns without touching Post.
  State->Ended = true;
  if (!State->ScriptDone && Post != nullptr && Post->Arrived()) {
    State->Answer.TakePosted(*Post);
    State->ScriptDone = true;
  }
  // Asked before the timeout, because a lost view or process also leaves the answer unfinished and
  // would otherwise be reported as a page that is too slow.
  if (State->Gone)
    throw EOleError(E_ABORT, "文書の読み取り中にページが閉じられました");
  if (State->Terminated)
    throw EOleError(E_FAIL, "ページを表示していたプロセスが終了したため、文書を読み取れません"
                            "でした");
  if (!State->ScriptDone || !State->DataDone)
    throw EOleError(E_TIMEOUT, NoAnswerText(Timeout));
  CheckScriptError(State->ScriptError);
  return std::move(State->Answer);
}

GVariant* NewScriptArguments(const TScriptArguments& Arguments) {
  GVariantBuilder Builder;
  g_variant_builder_init(&Builder, G_VARIANT_TYPE("a{sv}"));
  for (const auto& [Name, Value] : Arguments)
    g_variant_builder_add(&Builder, "{sv}", Name.c_str(),
                          g_variant_new_string(MakeValidUtf8(Value).c_str()));
  return g_variant_builder_end(&Builder);
}

std::string NoAnswerText(std::chrono::milliseconds Timeout) {
  return "ページが " + Seconds(Timeout) + " 秒以内に応答しないため、文書を読み取れませんでした";
}

// The refusal to run scripts is told apart by the engine's wording and must be tested first, as
// the second test catches every non-empty text.
void CheckScriptError(const std::string& ScriptError) {
  if (ScriptError.find("Cannot execute JavaScript") != std::string::npos)
    throw EOleError(E_ACCESSDENIED, "このページではスクリプトを実行できないため、文書を読み取れ"
                                    "ませんでした: " +
                                        ScriptError);
  if (!ScriptError.empty())
    throw EOleError(E_FAIL, "文書を読み取るスクリプトが失敗しました: " + ScriptError);
}

} // namespace Quorvel
