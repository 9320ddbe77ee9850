#pragma once

#include "engine/snapshot/ScriptArguments.h"

#include <string>

namespace Quorvel {

enum class TSnapshotMode {
  Json,  // the whole snapshot as JSON text
  Count, // the same reads, answering only how many values were read
};

// The page script (PageScript.js) called with the answer format's numbers, as a function
// body ready to run, the same text on every call.
std::string SnapshotScript(TSnapshotMode Mode);
// Its call's arguments: a large JSON answer is posted to AnswerUrl when one is given.
TScriptArguments SnapshotArguments(const std::string& AnswerUrl);

} // namespace Quorvel
