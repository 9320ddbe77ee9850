#pragma once

#include "platform/Dispatch.h"
#include "platform/TreeOutline.h"

#include <vector>

namespace Quorvel {

using TTagOutline = std::vector<TOutlineLine>;

// Replaces the nodes of TreeView1 by the tag structure of Document, its frames included,
// and expands them all. A failing read other than a name, id or class ends the build and
// raises; TreeView1 then keeps its previous nodes.
void BuildTagTree(const DispatchPtr& Document, TCustomTreeView& TreeView1);

// Appends the nodes of the elements of Collection and of everything below them, from Depth.
// FRAME elements and what lies below them give no node.
void AddElementNodes(int Depth, TTagOutline& Outline, const DispatchPtr& Collection);

// Appends a node for each frame of Document from Depth, each followed by the content of the
// frame's document one level below it.
void AddFrameNodes(int Depth, TTagOutline& Outline, const DispatchPtr& Document);

} // namespace Quorvel
