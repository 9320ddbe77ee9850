#pragma once

#include "analysis/TagTree.h"
#include "platform/Dispatch.h"
#include "platform/StrUtils.h"
#include "platform/TreeOutline.h"

#include <functional>

namespace Quorvel {

// Analyses Document: reads its clean body text, then rebuilds TreeView1, then rewrites
// Memo1Lines. The order keeps a failure from changing more than it must: a document without
// a readable body changes nothing, and a failing tree build leaves the report untouched.
// Places, when given, follows the tree (BuildTagTree). The document is read while the main
// loop goes on; when Wanted, given, then says no, nothing changes and the answer is false
// (nor does a failure of the reads raise).
bool RunAnalysis(const DispatchPtr& Document, TCustomTreeView& TreeView1, TStrings& Memo1Lines,
                 TTagPlaces* Places = nullptr, const std::function<bool()>& Wanted = {});

} // namespace Quorvel
