#pragma once

#include "engine/snapshot/ScriptArguments.h"
#include "engine/snapshot/SnapshotParser.h"

#include <gio/gio.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;

namespace Quorvel {

class TAnswerPost;

// The isolated script world the snapshot runs in; page scripts never see it.
inline constexpr const char* SnapshotWorld = "quorvel-snapshot";

struct TScriptAnswer {
  struct TFree {
    void operator()(char* Text) const;
  };
  // The script's result as text, as the engine hands it over.
  std::unique_ptr<char, TFree> Buffer;
  std::size_t Length = 0;
  std::string_view Text() const { return {Buffer.get(), Length}; }
  // The long texts posted before a posted answer, in their order.
  std::vector<std::u16string> LongTexts;
  // The clean form of the first long text, when it was made as it came.
  std::unique_ptr<TCleanText> FirstClean;
  // The parts of the element table posted before a posted answer, read, in their order.
  std::vector<ElementPartPtr> ElementParts;
  // Takes the result of a call of the snapshot script (webkit_web_view_call_async_javascript_
  // function) as the answer, or the answer Post received when it came. Answers the engine's
  // error text when there is neither, else an empty text.
  std::string TakeResult(WebKitWebView* View, GAsyncResult* Result, TAnswerPost* Post);
  void TakePosted(TAnswerPost& Post);
  // The byte length of the view's main resource, when asked for and available.
  std::optional<std::uint64_t> FileSize;
  std::string FileSizeError;
};

// Runs Body (the page script, or a benchmark's own), a function body whose result or whose
// promise's is the answer, called with Arguments, in the snapshot's world of View and waits for the
// answer in a nested main loop, at most Timeout (the main resource's data too, when WithFileSize);
// an answer posted to Post stands for the result. Raises an EOleError when the time runs out, the
// view is destroyed meanwhile, or no script may run.
TScriptAnswer RunSnapshotScript(WebKitWebView* View, const std::string& Body,
                                std::chrono::milliseconds Timeout, bool WithFileSize,
                                TAnswerPost* Post = nullptr,
                                const TScriptArguments& Arguments = {});

// Arguments as a script call takes them: a new floating dictionary of strings; a value that is
// not valid UTF-8 has its faults replaced.
GVariant* NewScriptArguments(const TScriptArguments& Arguments);

// The failures of the snapshot script, for callers that wait for its answer themselves:
// the text for no answer within Timeout, and the error for what the engine reported.
std::string NoAnswerText(std::chrono::milliseconds Timeout);
void CheckScriptError(const std::string& ScriptError);

} // namespace Quorvel
