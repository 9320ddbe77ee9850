#pragma once

#include <string>

namespace Quorvel {

enum class TSnapshotMode {
  Json,  // the whole snapshot as JSON text
  Count, // the same reads, answering only how many values were read
};

// The page script (PageScript.js) called with the answer format's numbers, as a function
// body ready to run; a large JSON answer is posted to AnswerUrl when one is given.
std::string SnapshotScript(TSnapshotMode Mode, const std::string& AnswerUrl = {});

} // namespace Quorvel
