#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace Quorvel {

class IDispatch;
using DispatchPtr = std::shared_ptr<IDispatch>;

// Variant types, numbered as the engine contract numbers them.
enum TVarType : std::uint16_t {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_BOOL = 11,
  VT_UI4 = 19,
};

// A tagged value: empty, null, 32-bit signed, 32-bit unsigned, Boolean, wide string or a
// late-bound object.
class Variant {
public:
  Variant() = default;
  Variant(std::int32_t Value) : FValue(Value) {}
  Variant(std::uint32_t Value) : FValue(Value) {}
  Variant(bool Value) : FValue(Value) {}
  Variant(std::u16string Value) : FValue(std::move(Value)) {}
  Variant(const char16_t* Value) : FValue(std::u16string(Value)) {}
  Variant(DispatchPtr Value) : FValue(std::move(Value)) {}
  static Variant Null();

  TVarType VarType() const;
  bool IsEmpty() const { return VarType() == VT_EMPTY; }

  // Conversions raise an EOleError with DISP_E_TYPEMISMATCH where no sensible one exists.
  std::int32_t AsInteger() const;
  bool AsBoolean() const;
  std::u16string AsString() const&; // empty and null give ""
  std::u16string AsString() &&;     // the same, taking a string out of a temporary
  DispatchPtr AsDispatch() const&;  // empty and null give none
  DispatchPtr AsDispatch() &&;

  bool operator==(const Variant& Other) const;

private:
  struct TNull {
    bool operator==(const TNull&) const = default;
  };
  explicit Variant(TNull Value) : FValue(Value) {}
  std::variant<std::monostate, TNull, std::int32_t, std::uint32_t, bool, std::u16string,
               DispatchPtr>
      FValue;
};

} // namespace Quorvel
