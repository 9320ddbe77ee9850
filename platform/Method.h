#pragma once

#include <utility>

namespace Quorvel {

class TObject {
public:
  virtual ~TObject() = default;
};

template <typename Signature> class TMethod;

// A method reference: an object and one of its member functions. Two references are
// equal when both the object and the member function are the same, so a handler can be
// found again in a list. An event is a TMethod field, raised only when assigned.
template <typename R, typename... Args> class TMethod<R(Args...)> {
public:
  TMethod() = default;

  template <auto Member, typename C> static TMethod Of(C* Object) {
    TMethod M;
    M.FObject = Object;
    M.FCode = [](void* Self, Args... A) -> R {
      return (static_cast<C*>(Self)->*Member)(std::forward<Args>(A)...);
    };
    return M;
  }

  explicit operator bool() const { return FCode != nullptr; }
  R operator()(Args... A) const { return FCode(FObject, std::forward<Args>(A)...); }
  bool operator==(const TMethod& Other) const = default;
  void* Object() const { return FObject; }

private:
  void* FObject = nullptr;
  R (*FCode)(void*, Args...) = nullptr;
};

} // namespace Quorvel
