/*
 * Reads a page by running a script in its web view and hands the answer back as if the call were
 * synchronous. RunSnapshotScript starts the script, if asked also a fetch of the main resource for
 * its size, and runs a nested main loop until the answers are in, the view is destroyed or the
 * time is up. The GLib callbacks write into a TWaitState that they and the waiting call own
 * jointly, because a callback may still arrive after the call has thrown. TWaitScope cancels what
 * is left over.
 */
#include "engine/SnapshotScript.h"

#include "engine/NestedWait.h"
#include "platform/Application.h"
#include "platform/OleError.h"

#include <webkit2/webkit2.h>

#include <cstring>
#include <memory>

namespace Quorvel {

namespace {

// Members are read through the getters of the DOM prototypes, never through the objects
// themselves: a named element (<img name="body">) shadows a document member even in an
// isolated world. The walk is iterative, so document depth costs no stack. Failed reads
// become {"x": error text}. Lone surrogates are the only \ud8xx-\udfxx escapes that a
// well-formed JSON.stringify writes; they become "?" before the text leaves the page (the
// rewrite runs only when such an escape may be present, as it costs a pass over the text).
// Each element's place, tag and present attributes travel as one number, and a link address
// travels as a marker and the part that its document's URL or folder does not already say.
constexpr const char* SnapshotSource = R"JS((function (countOnly) {
  'use strict';
  const getter = (proto, name) => Object.getOwnPropertyDescriptor(proto, name).get;
  const docBody = getter(Document.prototype, 'body');
  const docUrl = getter(Document.prototype, 'URL');
  const docTitle = getter(Document.prototype, 'title');
  const docModified = getter(Document.prototype, 'lastModified');
  const docCookie = getter(Document.prototype, 'cookie');
  const docView = getter(Document.prototype, 'defaultView');
  const docFirst = getter(Document.prototype, 'firstElementChild');
  const first = getter(Element.prototype, 'firstElementChild');
  const next = getter(Element.prototype, 'nextElementSibling');
  const tagName = getter(Element.prototype, 'tagName');
  const id = getter(Element.prototype, 'id');
  const className = getter(Element.prototype, 'className');
  const getAttribute = Element.prototype.getAttribute;
  const innerText = getter(HTMLElement.prototype, 'innerText');
  const href = getter(HTMLAnchorElement.prototype, 'href');
  const alt = getter(HTMLImageElement.prototype, 'alt');
  const httpEquiv = getter(HTMLMetaElement.prototype, 'httpEquiv');
  const content = getter(HTMLMetaElement.prototype, 'content');
  const kinds = new Map();
  for (const [tag, kind] of [['A', 2], ['B', 1], ['I', 1], ['H1', 1], ['H2', 1],
      ['H3', 1], ['H4', 1], ['H5', 1], ['H6', 1], ['IMG', 3], ['META', 4]]) {
    kinds.set(tag, kind);
    kinds.set(tag.toLowerCase(), kind);
  }
  const errorText = (e) => {
    try {
      if (e !== null && typeof e === 'object' && typeof e.name === 'string')
        return e.name + ': ' + e.message;
      return String(e);
    } catch (x) {
      return 'Error';
    }
  };
  const read = (get, object) => {
    try {
      const v = get.call(object);
      return v === null || v === undefined ? '' : String(v);
    } catch (e) {
      return {x: errorText(e)};
    }
  };
  const T = [], D = [], F = [], E = [];
  const tagIds = new Map();
  const documents = [document];
  const ancestors = [];
  let n = 0;
  for (let q = 0; q < documents.length; q++) {
    const doc = documents[q];
    let body = null, bodyIndex = -1;
    try {
      body = docBody.call(doc);
    } catch (e) {
      bodyIndex = {x: errorText(e)};
    }
    const url = read(docUrl, doc);
    const base = typeof url === 'string' ? url.slice(0, url.split(/[?#]/)[0].lastIndexOf('/') + 1) : '';
    const key = typeof url === 'string' ? url.split('#')[0] + '#' : '';
    const shorten = (h) => typeof h !== 'string' ? h
        : key.length > 1 && h.startsWith(key) ? '#' + h.slice(key.length)
        : base.length > 2 && h.startsWith(base) ? '+' + h.slice(base.length)
        : '=' + h;
    const firstIndex = n;
    let el = docFirst.call(doc), up = 0;
    while (el !== null) {
      const index = n++;
      if (el === body)
        bodyIndex = index;
      const tag = tagName.call(el);
      let info = tagIds.get(tag);
      if (info === undefined) {
        const tagKind = kinds.get(tag) || 0;
        info = (T.length / 2) * 8 + tagKind;
        tagIds.set(tag, info);
        T.push(tag, tagKind);
      }
      const kind = info & 7;
      const name = getAttribute.call(el, 'name'), elementId = id.call(el);
      const elementClass = className.call(el);
      const present = (name ? 1 : 0) | (elementId !== '' ? 2 : 0) | (elementClass !== '' ? 4 : 0);
      const place = ((info >> 3) * 8 + present) * 4;
      if (up < 3)
        E.push(place + up);
      else
        E.push(place + 3, up);
      if (present & 1)
        E.push(name);
      if (present & 2)
        E.push(elementId);
      if (present & 4)
        E.push(elementClass);
      if (kind === 1) {
        E.push(read(innerText, el));
      } else if (kind === 2) {
        E.push(shorten(read(href, el)), read(innerText, el));
      } else if (kind === 3) {
        E.push(read(alt, el));
      } else if (kind === 4) {
        E.push(read(httpEquiv, el), read(content, el));
      }
      const child = first.call(el);
      if (child !== null) {
        ancestors.push(el);
        el = child;
        up = 0;
        continue;
      }
      let sibling = next.call(el);
      up = 1;
      while (sibling === null && ancestors.length > 0) {
        sibling = next.call(ancestors.pop());
        up++;
      }
      el = sibling;
    }
    const frameIndex = F.length / 2;
    let frameCount = 0;
    const view = docView.call(doc);
    if (view !== null) {
      frameCount = view.length;
      for (let i = 0; i < frameCount; i++) {
        const w = view[i];
        let name, frameDoc;
        try {
          name = String(w.name);
        } catch (e) {
          name = {x: errorText(e)};
        }
        try {
          const d = w.document;
          frameDoc = documents.length;
          documents.push(d);
        } catch (e) {
          frameDoc = {x: errorText(e)};
        }
        F.push(name, frameDoc);
      }
    }
    D.push(url, base, read(docTitle, doc), read(docModified, doc), read(docCookie, doc),
           bodyIndex, body === null ? '' : read(innerText, body), firstIndex, n - firstIndex,
           frameIndex, frameCount);
  }
  if (countOnly)
    return T.length + D.length + F.length + E.length;
  let json = JSON.stringify({t: T, d: D, f: F, e: E});
  if (json.indexOf('\\ud') >= 0 || json.indexOf('\\uD') >= 0)
    json = json.replace(/\\(\\|u[dD][89a-fA-F][0-9a-fA-F]{2})/g, (m, g) => g === '\\' ? m : '?');
  return json;
}))JS";

// Walks the page's own document in the same order as the snapshot, but enters no frames and builds
// no tables; the result is the number of elements with a tag name. For an html element with head
// and body, and a p in body, it visits html, head, body and p, then pops body and html, finds no
// further sibling and returns 4. The closing () runs it at once, so it takes no mode.
constexpr const char* BareWalkSource = R"JS((function () {
  'use strict';
  const getter = (proto, name) => Object.getOwnPropertyDescriptor(proto, name).get;
  const docFirst = getter(Document.prototype, 'firstElementChild');
  const first = getter(Element.prototype, 'firstElementChild');
  const next = getter(Element.prototype, 'nextElementSibling');
  const tagName = getter(Element.prototype, 'tagName');
  const ancestors = [];
  let n = 0, el = docFirst.call(document);
  while (el !== null) {
    if (tagName.call(el) !== '')
      n++;
    const child = first.call(el);
    if (child !== null) {
      ancestors.push(el);
      el = child;
      continue;
    }
    let sibling = next.call(el);
    while (sibling === null && ancestors.length > 0)
      sibling = next.call(ancestors.pop());
    el = sibling;
  }
  return n;
})())JS";

// DataDone starts true so that a wait for the script alone is over as soon as ScriptDone is set;
// RunSnapshotScript turns it false only when it starts a fetch. Once ScriptDone is true, an empty
// ScriptError is what tells success from failure.
struct TWaitState {
  bool ScriptDone = false;
  bool DataDone = true;
  bool Gone = false;
  std::string ScriptError;
  TScriptAnswer Answer;
};

using TStateRef = std::shared_ptr<TWaitState>;

// Passes a reference to the state through a C callback's user data; the callback takes it
// back, whether the operation finished, failed or was cancelled.
gpointer Pass(const TStateRef& State) {
  return std::make_unique<TStateRef>(State).release();
}
TStateRef Take(gpointer Data) {
  // Holder deletes the heap copy on return, so each Pass allows one Take. The returned copy keeps
  // the state alive for the rest of the callback, even when the wait has already been given up.
  std::unique_ptr<TStateRef> Holder(static_cast<TStateRef*>(Data));
  return *Holder;
}

// Takes ownership of Error, which may be null, and gives its text or an empty string. The caller's
// own pointer is not cleared, so it must not be used afterwards.
std::string TakeError(GError* Error) {
  std::string Text = Error && Error->message ? Error->message : "";
  g_clear_error(&Error);
  return Text;
}

void ScriptFinished(GObject* Source, GAsyncResult* Result, gpointer Data) {
  const TStateRef State = Take(Data);
  Application().Guard([&] {
    GError* Error = nullptr;
    JSCValue* Value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(Source), Result, &Error);
    if (Value) {
      // jsc_value_to_string gives newly allocated text, which Buffer takes over and TFree
      // releases. A number, as the counting mode returns, arrives as its decimal digits.
      State->Answer.Buffer.reset(jsc_value_to_string(Value));
      State->Answer.Length = State->Answer.Buffer ? std::strlen(State->Answer.Buffer.get()) : 0;
      g_object_unref(Value);
    } else {
      State->ScriptError = TakeError(Error);
      // An error without text would look like success to RunSnapshotScript, which tests only
      // whether ScriptError is empty.
      if (State->ScriptError.empty())
        State->ScriptError = "不明なエラー";
    }
    State->ScriptDone = true;
  });
}

// A failed fetch does not fail the snapshot: its error text goes into FileSizeError beside the
// script's answer, and DataDone is set either way. The bytes are fetched only for their length and
// freed here.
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

// Data points straight at the state without holding a reference, so the handler must be gone
// before the state is. RunSnapshotScript declares the state before the TWaitScope, whose
// destructor therefore runs first.
void ViewDestroyed(GtkWidget*, gpointer Data) {
  static_cast<TWaitState*>(Data)->Gone = true;
}

// Holds the view, its destroy handler and the cancellable for one wait.
class TWaitScope {
public:
  TWaitScope(WebKitWebView* View, TWaitState& State)
      : FView(WEBKIT_WEB_VIEW(g_object_ref(View))), FCancel(g_cancellable_new()) {
    FHandler = g_signal_connect(FView, "destroy", G_CALLBACK(ViewDestroyed), &State);
  }
  ~TWaitScope() {
    // Operations still pending after a timeout or a closed page end as cancelled, and their
    // callbacks then write to a state that nobody reads. For finished operations the cancel has no
    // effect.
    g_cancellable_cancel(FCancel);
    // Disposing of a destroyed view may already have dropped its handlers, and GLib warns when an
    // unknown handler is disconnected.
    if (g_signal_handler_is_connected(FView, FHandler))
      g_signal_handler_disconnect(FView, FHandler);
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
};

// Rounds up to tenths of a second and leaves out a zero tenth: 1500 ms gives 15 tenths and "1.5",
// 2000 ms gives "2", and 1 ms gives (1 + 99) / 100 = 1 tenth, so "0.1" rather than "0".
std::string Seconds(std::chrono::milliseconds Timeout) {
  const auto Tenths = (Timeout.count() + 99) / 100;
  return std::to_string(Tenths / 10) + (Tenths % 10 ? "." + std::to_string(Tenths % 10) : "");
}

} // namespace

void TScriptAnswer::TFree::operator()(char* Text) const {
  g_free(Text);
}

// The source is a function in parentheses, so the appended argument list calls it. With true it
// returns the summed lengths of the four tables instead of the JSON. An example of a place: when A
// is the third tag met, T holds 4 values and info is 2 * 8 + 2 = 18, with the kind in the low
// three bits. With an id and a class, present is 6 and place is (2 * 8 + 6) * 4 = 88; one element
// to close makes it 89, five make it 91 followed by 5.
std::string SnapshotScript(TSnapshotMode Mode) {
  return std::string(SnapshotSource) + (Mode == TSnapshotMode::Count ? "(true)" : "(false)");
}

std::string BareWalkScript() {
  return BareWalkSource;
}

// Other handlers of the program can run during this call, so the caller must expect the view, and
// whatever else they touch, to have changed afterwards. A closed page, a timeout and a script
// error each throw EOleError.
TScriptAnswer RunSnapshotScript(WebKitWebView* View, const std::string& Script,
                                std::chrono::milliseconds Timeout, bool WithFileSize) {
  const auto State = std::make_shared<TWaitState>();
  const TWaitScope Scope(View, *State);
  webkit_web_view_evaluate_javascript(Scope.View(), Script.data(),
                                      static_cast<gssize>(Script.size()), SnapshotWorld, nullptr,
                                      Scope.Cancel(), ScriptFinished, Pass(State));
  if (WithFileSize) {
    if (WebKitWebResource* Resource = webkit_web_view_get_main_resource(Scope.View())) {
      State->DataDone = false;
      webkit_web_resource_get_data(Resource, Scope.Cancel(), DataFinished, Pass(State));
    } else {
      State->Answer.FileSizeError = "ページのデータがありません";
    }
  }
  NestedWait([&] { return (State->ScriptDone && State->DataDone) || State->Gone; }, Timeout);
  if (State->Gone)
    throw EOleError(E_ABORT, "文書の読み取り中にページが閉じられました");
  if (!State->ScriptDone || !State->DataDone)
    throw EOleError(E_TIMEOUT, "ページが " + Seconds(Timeout) +
                                   " 秒以内に応答しないため、文書を読み取れませんでした");
  // This case is told apart by the message text alone. It must be tested before the general one
  // below, which would match as well and report E_FAIL.
  if (State->ScriptError.find("Cannot execute JavaScript") != std::string::npos)
    throw EOleError(E_ACCESSDENIED, "このページではスクリプトを実行できないため、文書を読み取れ"
                                    "ませんでした: " +
                                        State->ScriptError);
  if (!State->ScriptError.empty())
    throw EOleError(E_FAIL, "文書を読み取るスクリプトが失敗しました: " + State->ScriptError);
  return std::move(State->Answer);
}

} // namespace Quorvel
