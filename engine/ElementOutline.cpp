/*
 * Runs the outline script inside a page and reports whether it drew anything. RunOutlineScript
 * turns a place into text arguments and starts the call; OutlineFinished receives the answer later
 * and passes it to Done. The mark sent along ties a place to the reading of the page it was taken
 * from.
 */
#include "engine/ElementOutline.h"

#include "engine/ElementOutlineSource.h"
#include "engine/snapshot/ScriptRunner.h"
#include "platform/Application.h"
#include "platform/WideString.h"

#include <webkit2/webkit2.h>

#include <memory>

namespace Quorvel {

namespace {

// {0, 2, 5} becomes "0,2,5", and an empty list becomes "".
std::string Joined(const std::vector<std::uint32_t>& Indexes) {
  std::string Text;
  for (const std::uint32_t I : Indexes) {
    if (!Text.empty())
      Text += ',';
    Text += std::to_string(I);
  }
  return Text;
}

void OutlineFinished(GObject* Source, GAsyncResult* Result, gpointer Data) {
  // Takes back the callback that RunOutlineScript released, so it is freed however this function
  // ends.
  std::unique_ptr<std::function<void(bool)>> Done(static_cast<std::function<void(bool)>*>(Data));
  Application().Guard([&] {
    GError* Error = nullptr;
    JSCValue* Value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(Source),
                                                                            Result, &Error);
    // A failed call has no value; that and a value of another type both count as not shown.
    const bool Shown =
        Value != nullptr && jsc_value_is_boolean(Value) && jsc_value_to_boolean(Value);
    if (Value)
      g_object_unref(Value);
    g_clear_error(&Error);
    if (*Done)
      (*Done)(Shown);
  });
}

} // namespace

std::uint64_t NewReadingMark() {
  // Counting starts at 1, so the first mark given out is 1.
  static std::uint64_t Last = 0;
  return ++Last;
}

std::string MarkScript() {
  return std::string(ElementOutlineSource) + "('mark', mark, '', '', '', '');\n";
}

void RunOutlineScript(WebKitWebView* View, const TElementPlace* Place, const std::string& Label,
                      std::function<void(bool Shown)> Done) {
  const TScriptArguments Args = {
      {"command", Place ? "show" : "clear"},
      {"mark", Place ? std::to_string(Place->Mark) : ""},
      {"frames", Place ? Joined(Place->Frames) : ""},
      {"path", Place ? Joined(Place->Path) : ""},
      {"tag", Place ? Utf16ToUtf8(Place->TagName) : ""},
      {"label", Label},
  };
  // The parentheses keep the source's leading comments from ending the return statement.
  const std::string Body = std::string("return (") + ElementOutlineSource +
                           ")(command, mark, frames, path, tag, label);";
  webkit_web_view_call_async_javascript_function(
      View, Body.c_str(), static_cast<gssize>(Body.size()), NewScriptArguments(Args), SnapshotWorld,
      nullptr, nullptr, OutlineFinished,
      std::make_unique<std::function<void(bool)>>(std::move(Done)).release());
}

} // namespace Quorvel
