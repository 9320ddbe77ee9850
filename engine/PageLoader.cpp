#include "engine/PageLoader.h"

#include "engine/NestedWait.h"
#include "engine/WebKitEngine.h"
#include "engine/snapshot/AnswerPost.h"
#include "engine/snapshot/PageScript.h"
#include "engine/snapshot/ScriptRunner.h"
#include "engine/snapshot/SnapshotParser.h"
#include "platform/Application.h"
#include "platform/OleError.h"
#include "platform/WideString.h"

#include <webkit2/webkit2.h>

#include <string_view>

namespace Quorvel {

namespace {

// How long a page that missed its load time gets to say how far its document came.
constexpr std::chrono::milliseconds ReadyStateBound{2000};

// A page whose answer is larger leaves its web process grown: the next page gets a new one.
constexpr std::size_t ReusableAnswerBound = 4 << 20;

// One task of the page's queue, then one animation frame (or a tenth of a second where
// the view draws none).
constexpr const char* SettleScript =
    "await new Promise(r => setTimeout(r, 0));"
    "await new Promise(r => { requestAnimationFrame(() => r()); setTimeout(r, 100); });";

enum class TPhase { Loading, Stopping, Settling, Waiting, Reading, Done };

std::string TakeError(GError* Error) {
  std::string Text = Error != nullptr && Error->message != nullptr ? Error->message : "";
  g_clear_error(&Error);
  return Text;
}

bool IsPdf(WebKitWebView* View) {
  WebKitWebResource* Resource = webkit_web_view_get_main_resource(View);
  WebKitURIResponse* Response = Resource ? webkit_web_resource_get_response(Resource) : nullptr;
  const gchar* Type = Response ? webkit_uri_response_get_mime_type(Response) : nullptr;
  return Type != nullptr && std::string_view(Type) == "application/pdf";
}

} // namespace

class TPageRun::TState : public std::enable_shared_from_this<TPageRun::TState> {
public:
  TState(WebKitEngine& Engine, std::string Address, TPageTimes Times, bool Snapshot)
      : FEngine(Engine), FAddress(std::move(Address)), FTimes(Times), FSnapshot(Snapshot),
        FCancel(g_cancellable_new()) {}

  void Start();
  void Stop();
  bool Done() const { return FPhase == TPhase::Done; }
  TPageOutcome Outcome;

  // The view's signals.
  void LoadChanged(WebKitLoadEvent Event);
  void LoadFailed(const char* Uri, GError* Error);
  void Terminated();
  void Asked() { FAsked = true; }

private:
  template <typename F> void After(std::chrono::milliseconds Delay, F Body);
  template <typename F> gpointer Pass(F Body);
  void LoadEnded();
  void LoadTimedOut();
  void ReadyStateRead(const std::string& State);
  void Settle();
  void WaitMore();
  void Read();
  void Answered();
  void Fail(const std::string& Error, bool Load);
  std::string TimedOutText() const {
    return "ページの読み込みが時間内に終わりませんでした: " + FAddress;
  }
  void Finish();
  void Connect();
  void CancelTimer();

  WebKitEngine& FEngine;
  WebKitWebView* FView = nullptr;
  std::string FAddress;
  TPageTimes FTimes;
  bool FSnapshot;
  TPhase FPhase = TPhase::Loading;
  bool FLoadFinished = false;
  bool FCommitted = false;
  bool FAsked = false;
  std::string FLoadError;
  guint FTimer = 0;
  GCancellable* FCancel;
  std::vector<gulong> FHandlers;
  bool FScriptDone = false, FDataDone = false;
  // Which reading an answer belongs to: one that comes after a new load began is dropped.
  int FReading = 0;
  TScriptAnswer FAnswer;
  std::unique_ptr<TAnswerPost> FPost;
  std::string FScriptError;
  friend class TPageRun;
};

namespace {

using TStateRef = std::weak_ptr<TPageRun::TState>;

template <typename F> struct TCallback {
  TStateRef State;
  F Body;
};

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent Event, gpointer Data) {
  Application().Guard([&] { static_cast<TPageRun::TState*>(Data)->LoadChanged(Event); });
}

// The failure is the run's result: the engine's own error page, which would load in its place
// and end as a page of its own, is not shown.
gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* Uri, GError* Error, gpointer Data) {
  Application().Guard([&] { static_cast<TPageRun::TState*>(Data)->LoadFailed(Uri, Error); });
  return TRUE;
}

void OnTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer Data) {
  Application().Guard([&] { static_cast<TPageRun::TState*>(Data)->Terminated(); });
}

// Nobody is there to answer: a page that asks for credentials goes on without them, as
// after a user cancelled the question, and shows the server's answer to that.
gboolean OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* Request, gpointer Data) {
  static_cast<TPageRun::TState*>(Data)->Asked();
  webkit_authentication_request_authenticate(Request, nullptr);
  return TRUE;
}

// The engine answers alert, confirm and prompt silently (OK, cancel, cancel); a page
// that asks before it is left is left.
gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* Dialog, gpointer Data) {
  static_cast<TPageRun::TState*>(Data)->Asked();
  if (webkit_script_dialog_get_dialog_type(Dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
    return FALSE;
  webkit_script_dialog_confirm_set_confirmed(Dialog, TRUE);
  return TRUE;
}

} // namespace

// A callback's user data: the state, if it is still there, and what to do with it.
template <typename F> gpointer TPageRun::TState::Pass(F Body) {
  return new TCallback<F>{weak_from_this(), std::move(Body)};
}

template <typename F> void TPageRun::TState::After(std::chrono::milliseconds Delay, F Body) {
  CancelTimer();
  auto Fire = [](gpointer Data) -> gboolean {
    auto* Callback = static_cast<TCallback<F>*>(Data);
    if (const auto State = Callback->State.lock()) {
      State->FTimer = 0;
      Application().Guard([&] { Callback->Body(*State); });
    }
    return G_SOURCE_REMOVE;
  };
  auto Free = [](gpointer Data) { delete static_cast<TCallback<F>*>(Data); };
  FTimer = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(Delay.count()), Fire,
                              Pass(std::move(Body)), Free);
}

void TPageRun::TState::CancelTimer() {
  if (FTimer != 0)
    g_source_remove(FTimer);
  FTimer = 0;
}

void TPageRun::TState::Connect() {
  FHandlers = {
      g_signal_connect(FView, "load-changed", G_CALLBACK(OnLoadChanged), this),
      g_signal_connect(FView, "load-failed", G_CALLBACK(OnLoadFailed), this),
      g_signal_connect(FView, "web-process-terminated", G_CALLBACK(OnTerminated), this),
      g_signal_connect(FView, "authenticate", G_CALLBACK(OnAuthenticate), this),
      g_signal_connect(FView, "script-dialog", G_CALLBACK(OnScriptDialog), this),
  };
}

void TPageRun::TState::Start() {
  FView = FEngine.View();
  if (FView == nullptr) {
    Fail("ブラウザの表示がありません", true);
    return;
  }
  g_object_ref(FView);
  Connect();
  FEngine.SetPropertyByID(DISPID_SILENT, Variant(true));
  Variant Url(Utf8ToUtf16(FAddress)), Empty, Flags(std::int32_t(0));
  if (FEngine.Navigate2(Url, Flags, Empty, Empty, Empty) < 0) {
    Fail("ページを開けません: " + FAddress, true);
    return;
  }
  After(FTimes.Timeout, [](TState& S) { S.LoadTimedOut(); });
}

void TPageRun::TState::Stop() {
  CancelTimer();
  g_cancellable_cancel(FCancel);
  if (FView != nullptr) {
    for (const gulong Handler : FHandlers)
      if (g_signal_handler_is_connected(FView, Handler))
        g_signal_handler_disconnect(FView, Handler);
    // A page that never answered may still be running a script: its process goes too.
    if (FPhase != TPhase::Done || !Outcome.Error.empty())
      webkit_web_view_terminate_web_process(FView);
    g_object_unref(FView);
    FView = nullptr;
  }
  g_object_unref(FCancel);
}

void TPageRun::TState::LoadChanged(WebKitLoadEvent Event) {
  // A page that goes on to another address by script only after its load ended: that
  // load is this target's too.
  if (Event == WEBKIT_LOAD_STARTED && FPhase >= TPhase::Settling && FPhase <= TPhase::Reading) {
    FPhase = TPhase::Loading;
    ++FReading;
    After(FTimes.Timeout, [](TState& S) { S.LoadTimedOut(); });
  }
  if (FPhase != TPhase::Loading)
    return;
  if (Event == WEBKIT_LOAD_STARTED) {
    // A load the page started itself (a script redirect) replaces the one before it.
    FLoadFinished = false;
    FCommitted = false;
    FLoadError.clear();
  } else if (Event == WEBKIT_LOAD_COMMITTED) {
    FCommitted = true;
  } else if (Event == WEBKIT_LOAD_FINISHED) {
    FLoadFinished = true;
    // Whether the page goes on to another address is known only once its scripts ran.
    auto Check = [](gpointer Data) -> gboolean {
      auto* Callback = static_cast<TCallback<int>*>(Data);
      if (const auto State = Callback->State.lock())
        Application().Guard([&] { State->LoadEnded(); });
      return G_SOURCE_REMOVE;
    };
    auto Free = [](gpointer Data) { delete static_cast<TCallback<int>*>(Data); };
    g_idle_add_full(G_PRIORITY_LOW, Check, new TCallback<int>{weak_from_this(), 0}, Free);
  }
}

void TPageRun::TState::LoadFailed(const char* Uri, GError* Error) {
  // A load given up for the page's next one (a script redirect) is not this target's failure.
  if (FPhase != TPhase::Loading ||
      g_error_matches(Error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
    return;
  FLoadError = std::string(Uri ? Uri : "") + ": " + (Error ? Error->message : "");
}

void TPageRun::TState::Terminated() {
  if (FPhase != TPhase::Done)
    Fail("ページを表示するプロセスが終了しました: " + FAddress, FPhase == TPhase::Loading);
}

void TPageRun::TState::LoadEnded() {
  if (FPhase != TPhase::Loading || !FLoadFinished || webkit_web_view_is_loading(FView))
    return;
  if (!FLoadError.empty())
    return Fail("ページを読み込めませんでした: " + FLoadError, true);
  // A server that cannot be reached gives no failure signal: the view ends at about:blank.
  const char* Shown = webkit_web_view_get_uri(FView);
  if (Shown && std::string_view(Shown) == "about:blank" && FAddress != "about:blank")
    return Fail("ページを読み込めませんでした: " + FAddress, true);
  if (IsPdf(FView))
    return Fail("PDF 文書は分析できません: " + FAddress, false);
  Settle();
}

// The load did not end in time: a document that is there but for a subresource is read
// as it stands; one still being parsed, or a page that does not answer, fails.
void TPageRun::TState::LoadTimedOut() {
  if (FPhase != TPhase::Loading)
    return;
  // Before the commit, the document the view holds is still the one before this page.
  if (!FCommitted)
    return Fail(TimedOutText(), true);
  FPhase = TPhase::Stopping;
  const char* Script = "document.readyState";
  webkit_web_view_evaluate_javascript(
      FView, Script, -1, SnapshotWorld, nullptr, FCancel,
      [](GObject* Source, GAsyncResult* Result, gpointer Data) {
        std::unique_ptr<TCallback<int>> Callback(static_cast<TCallback<int>*>(Data));
        GError* Error = nullptr;
        JSCValue* Value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(Source), Result, &Error);
        g_clear_error(&Error);
        gchar* Text = Value ? jsc_value_to_string(Value) : nullptr;
        const std::string State = Text ? Text : "";
        g_free(Text);
        if (Value)
          g_object_unref(Value);
        if (const auto S = Callback->State.lock())
          Application().Guard([&] { S->ReadyStateRead(State); });
      },
      new TCallback<int>{weak_from_this(), 0});
  After(ReadyStateBound, [](TState& S) { S.ReadyStateRead(""); });
}

void TPageRun::TState::ReadyStateRead(const std::string& State) {
  if (FPhase != TPhase::Stopping)
    return;
  if (State != "interactive" && State != "complete")
    return Fail(TimedOutText(), true);
  Outcome.Warning = "ページの一部が時間内に読み込まれなかったため、読み込めた部分を分析しました";
  webkit_web_view_stop_loading(FView);
  Settle();
}

void TPageRun::TState::Settle() {
  FPhase = TPhase::Settling;
  if (!FSnapshot && FTimes.Wait.count() == 0)
    return Finish();
  webkit_web_view_call_async_javascript_function(
      FView, SettleScript, -1, nullptr, SnapshotWorld, nullptr, FCancel,
      [](GObject* Source, GAsyncResult* Result, gpointer Data) {
        std::unique_ptr<TCallback<int>> Callback(static_cast<TCallback<int>*>(Data));
        GError* Error = nullptr;
        if (JSCValue* Value = webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(Source), Result, &Error))
          g_object_unref(Value);
        g_clear_error(&Error);
        if (const auto S = Callback->State.lock())
          Application().Guard([&] { S->WaitMore(); });
      },
      new TCallback<int>{weak_from_this(), 0});
  // A page whose script never yields is not waited for beyond the read's own bound.
  After(FTimes.Timeout, [](TState& S) { S.WaitMore(); });
}

void TPageRun::TState::WaitMore() {
  if (FPhase != TPhase::Settling)
    return;
  FPhase = TPhase::Waiting;
  if (FTimes.Wait.count() == 0)
    return FSnapshot ? Read() : Finish();
  After(FTimes.Wait, [](TState& S) { S.FSnapshot ? S.Read() : S.Finish(); });
}

void TPageRun::TState::Read() {
  FPhase = TPhase::Reading;
  FScriptDone = FDataDone = false;
  FScriptError.clear();
  FAnswer = {};
  if (webkit_web_view_get_uri(FView) == nullptr)
    return Finish();
  FPost = std::make_unique<TAnswerPost>(FView);
  // The page's process answers in order: its bytes, asked first, come while the script reads.
  WebKitWebResource* Resource = webkit_web_view_get_main_resource(FView);
  if (Resource == nullptr) {
    FAnswer.FileSizeError = "ページのデータがありません";
    FDataDone = true;
  } else {
    webkit_web_resource_get_data(
        Resource, FCancel,
        [](GObject* Source, GAsyncResult* Result, gpointer Data) {
          std::unique_ptr<TCallback<int>> Callback(static_cast<TCallback<int>*>(Data));
          GError* Error = nullptr;
          gsize Length = 0;
          guchar* Bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(Source), Result,
                                                              &Length, &Error);
          g_free(Bytes);
          auto S = Callback->State.lock();
          if (S && Callback->Body != S->FReading)
            S = nullptr;
          if (S && Bytes)
            S->FAnswer.FileSize = Length;
          else if (S)
            S->FAnswer.FileSizeError = TakeError(Error);
          g_clear_error(&Error);
          if (S) {
            S->FDataDone = true;
            Application().Guard([&] { S->Answered(); });
          }
        },
        new TCallback<int>{weak_from_this(), FReading});
  }
  const std::string Script = SnapshotScript(TSnapshotMode::Json);
  webkit_web_view_call_async_javascript_function(
      FView, Script.data(), static_cast<gssize>(Script.size()),
      NewScriptArguments(SnapshotArguments(FPost->Url())), SnapshotWorld, nullptr, FCancel,
      [](GObject* Source, GAsyncResult* Result, gpointer Data) {
        std::unique_ptr<TCallback<int>> Callback(static_cast<TCallback<int>*>(Data));
        auto S = Callback->State.lock();
        if (!S || Callback->Body != S->FReading) {
          TScriptAnswer Stale;
          Stale.TakeResult(WEBKIT_WEB_VIEW(Source), Result, nullptr);
          return;
        }
        S->FScriptError = S->FAnswer.TakeResult(WEBKIT_WEB_VIEW(Source), Result, S->FPost.get());
        S->FPost.reset();
        S->FScriptDone = true;
        Application().Guard([&] { S->Answered(); });
      },
      new TCallback<int>{weak_from_this(), FReading});
  After(FTimes.Timeout, [](TState& S) { S.Fail(NoAnswerText(S.FTimes.Timeout), false); });
}

void TPageRun::TState::Answered() {
  if (FPhase != TPhase::Reading || !FScriptDone || !FDataDone)
    return;
  try {
    CheckScriptError(FScriptError);
    Outcome.Document =
        BuildDocumentSnapshot(FAnswer.Text(), FAnswer.FileSize, FAnswer.FileSizeError, 0,
                              std::move(FAnswer.LongTexts), std::move(FAnswer.ElementParts));
  } catch (const std::exception& E) {
    FAnswer = {};
    return Fail(E.what(), false);
  }
  FAnswer = {};
  Finish();
}

void TPageRun::TState::Fail(const std::string& Error, bool Load) {
  Outcome.Error = Error;
  Outcome.LoadFailed = Load;
  Finish();
}

void TPageRun::TState::Finish() {
  CancelTimer();
  FPhase = TPhase::Done;
  Outcome.ViewReusable = Outcome.Error.empty() && Outcome.Warning.empty() && !FAsked &&
                         FAnswer.Length <= ReusableAnswerBound;
}

TPageRun::TPageRun(WebKitEngine& Engine, const std::string& Address, TPageTimes Times,
                   bool Snapshot)
    : FState(std::make_shared<TState>(Engine, Address, Times, Snapshot)) {
  FState->Start();
}

TPageRun::~TPageRun() {
  FState->Stop();
}

bool TPageRun::Done() const {
  return FState->Done();
}

TPageOutcome& TPageRun::Outcome() {
  return FState->Outcome;
}

std::unique_ptr<TPageRun> ClearView(WebKitEngine& Engine, std::chrono::milliseconds Bound) {
  // In the snapshot's own world, where no page script can stand in for the storage.
  if (WebKitWebView* View = Engine.View())
    webkit_web_view_evaluate_javascript(View, "try { sessionStorage.clear(); } catch (e) {}", -1,
                                        SnapshotWorld, nullptr, nullptr, nullptr, nullptr);
  return std::make_unique<TPageRun>(Engine, "about:blank", TPageTimes{Bound, {}}, false);
}

void LoadPage(WebKitEngine& Engine, const std::string& Address, std::chrono::milliseconds Timeout) {
  TPageRun Run(Engine, Address, {Timeout, {}}, false);
  NestedWait([&] { return Run.Done(); }, Timeout + ReadyStateBound * 2);
  if (!Run.Done())
    throw EOleError(E_TIMEOUT, "ページの読み込みが時間内に終わりませんでした: " + Address);
  if (!Run.Outcome().Error.empty())
    throw EOleError(E_FAIL, Run.Outcome().Error);
}

} // namespace Quorvel
