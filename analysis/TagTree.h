#pragma once

#include "platform/Dispatch.h"
#include "platform/ElementPlace.h"
#include "platform/TreeOutline.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Quorvel {

using TTagOutline = std::vector<TOutlineLine>;

// Where the element or frame of each node of a tag tree stood in the page, the nodes by their
// index in pre-order. Empty when the document's objects do not say.
struct TTagPlaces {
  std::shared_ptr<const IPlaceTable> Table;
  std::vector<std::uint32_t> Entries;
  std::optional<TElementPlace> PlaceOf(int Node) const;
};

// Replaces the nodes of TreeView1 by the tag structure of Document, its frames included,
// and expands them all; with Places, also replaces those by the nodes' places. A failing read
// other than a name, id or class ends the build and raises; TreeView1 and Places then keep
// what they held.
void BuildTagTree(const DispatchPtr& Document, TCustomTreeView& TreeView1,
                  TTagPlaces* Places = nullptr);

// Appends the nodes of the elements of Collection and of everything below them, from Depth,
// and with Entries the place entry of each. FRAME elements and what lies below them give no
// node.
void AddElementNodes(int Depth, TTagOutline& Outline, const DispatchPtr& Collection,
                     std::vector<std::uint32_t>* Entries = nullptr);

// Appends a node for each frame of Document from Depth, each followed by the content of the
// frame's document one level below it; with Entries, the place entry of each node.
void AddFrameNodes(int Depth, TTagOutline& Outline, const DispatchPtr& Document,
                   std::vector<std::uint32_t>* Entries = nullptr);

} // namespace Quorvel
