#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Quorvel {

enum class TElementAttribute { Name, Id, ClassName };

// A collection of an object model that never changes, which also answers for each element of
// the model by the element's number there, without late-bound calls: a walk over every element
// then makes no object, value or share for each read. Each answer is what the late-bound read of
// the same member gives, and stays valid while the model lives.
class IElementRun {
public:
  virtual std::uint32_t Count() const = 0;
  // The number of the collection's element Index.
  virtual std::uint32_t ElementAt(std::uint32_t Index) const = 0;
  virtual std::u16string_view TagName(std::uint32_t Element) const = 0;
  // None where the late-bound read of the attribute fails.
  virtual std::optional<std::u16string_view> Attribute(std::uint32_t Element,
                                                       TElementAttribute Which) const = 0;
  virtual const IElementRun& Children(std::uint32_t Element) const = 0;
  // The element's place entry, as its object answers it.
  virtual std::uint32_t PlaceEntry(std::uint32_t Element) const = 0;

protected:
  ~IElementRun() = default;
};

} // namespace Quorvel
