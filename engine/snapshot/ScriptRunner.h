#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

typedef struct _WebKitWebView WebKitWebView;

namespace Quorvel {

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
  // The byte length of the view's main resource, when asked for and available.
  std::optional<std::uint64_t> FileSize;
  std::string FileSizeError;
};

// Runs Script (the page script, or a benchmark's own) in the snapshot's world of View and waits for
// its answer in a nested main loop, at most Timeout (the main resource's data too, when
// WithFileSize). Raises an EOleError when the time runs out, the view is destroyed meanwhile, or no
// script may run.
TScriptAnswer RunSnapshotScript(WebKitWebView* View, const std::string& Script,
                                std::chrono::milliseconds Timeout, bool WithFileSize);

// The failures of the snapshot script, for callers that wait for its answer themselves:
// the text for no answer within Timeout, and the error for what the engine reported.
std::string NoAnswerText(std::chrono::milliseconds Timeout);
void CheckScriptError(const std::string& ScriptError);

} // namespace Quorvel
