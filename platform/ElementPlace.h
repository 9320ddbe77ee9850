#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvel {

// Where an element of a page stood when its document was read, without holding the page:
// the frames to pass through from the top document (each an index into its document's frames),
// then the element's index among its parent's element children at each level from the
// document down. An empty Path names the element of the last frame itself. Mark names the
// reading: a page shows the element only while it still holds the document that was read.
struct TElementPlace {
  std::uint64_t Mark = 0;
  std::vector<std::uint32_t> Frames;
  std::vector<std::uint32_t> Path;
  // The element's tag name as read; a different element at that place is not the one.
  std::u16string TagName;
};

// The places of one reading's objects, each object by its entry number.
class IPlaceTable {
public:
  virtual ~IPlaceTable() = default;
  virtual std::optional<TElementPlace> PlaceOf(std::uint32_t Entry) const = 0;
};

// A document object that knows where it stood. The table outlives the objects of the reading.
class IPlacedObject {
public:
  static constexpr std::uint32_t NoEntry = UINT32_MAX;
  virtual std::uint32_t PlaceEntry() const = 0;
  virtual std::shared_ptr<const IPlaceTable> PlaceTable() const = 0;

protected:
  ~IPlacedObject() = default;
};

} // namespace Quorvel
