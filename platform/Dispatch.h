#pragma once

#include "platform/Variant.h"

#include <cstring>
#include <span>
#include <string_view>

namespace Quorvel {

// A late-bound object: members are read and methods called by name, the name matched
// without regard to case. A member the object lacks, or a read that fails, raises an
// EOleError carrying the status and the text of the failure.
class IDispatch {
public:
  virtual ~IDispatch() = default;
  virtual Variant GetProperty(std::u16string_view Name) = 0;
  virtual Variant CallMethod(std::u16string_view Name, std::span<const Variant> Args) = 0;
};

// An object model that never changes once made: its objects may be read from several threads
// at once. A late-bound object says so by also being one of these.
class IFixedModel {
public:
  virtual ~IFixedModel() = default;
};

inline bool IsFixedModel(const IDispatch* Object) {
  return dynamic_cast<const IFixedModel*>(Object) != nullptr;
}

// ASCII case-insensitive comparison, as member names are matched. Names usually come spelt
// alike, so that case is answered first.
bool SameNameFolded(std::u16string_view A, std::u16string_view B);
inline bool SameName(std::u16string_view A, std::u16string_view B) {
  return A.size() == B.size() &&
         (A.empty() || std::memcmp(A.data(), B.data(), A.size() * sizeof(char16_t)) == 0 ||
          SameNameFolded(A, B));
}

// Raises the failure of a member that the object does not have.
[[noreturn]] void RaiseMemberNotFound(std::u16string_view Name);

} // namespace Quorvel
