#pragma once

#include <string>

namespace Quorvel {

enum class TSnapshotMode {
  Json,  // the whole snapshot as JSON text
  Count, // the same reads, answering only how many values were read
};

// The page script (PageScript.js) called with the answer format's numbers, ready to run.
std::string SnapshotScript(TSnapshotMode Mode);

} // namespace Quorvel
