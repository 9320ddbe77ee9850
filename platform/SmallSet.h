/*
 * Keeps membership in one Storage integer, which makes sets cheap to copy and compare; an
 * element's value must be below the number of bits in Storage.
 */
#pragma once

#include <cstdint>
#include <initializer_list>

namespace Quorvel {

// A set of enumeration elements held as a bit set, bit n for element n.
template <typename Element, typename Storage> class TSmallSet {
public:
  constexpr TSmallSet() = default;
  constexpr TSmallSet(std::initializer_list<Element> Elements) {
    for (Element E : Elements)
      Include(E);
  }
  // Takes the bits unchanged, even those that match no element.
  static constexpr TSmallSet FromBits(Storage Bits) {
    TSmallSet S;
    S.FBits = Bits;
    return S;
  }

  constexpr bool Contains(Element E) const { return (FBits & Bit(E)) != 0; }
  constexpr void Include(Element E) { FBits = static_cast<Storage>(FBits | Bit(E)); }
  constexpr void Exclude(Element E) { FBits = static_cast<Storage>(FBits & ~Bit(E)); }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr Storage Bits() const { return FBits; }
  constexpr bool operator==(const TSmallSet&) const = default;

private:
  // Elements 0 and 2 give 1 and 4, so a set of both holds 5.
  static constexpr Storage Bit(Element E) {
    return static_cast<Storage>(Storage(1) << static_cast<unsigned>(E));
  }
  Storage FBits = 0;
};

} // namespace Quorvel
