/*
 * Turns a tagged value into the type a caller asks for by visiting the alternative it holds.
 * Numbers and Booleans convert into one another and into text, while empty and null convert only
 * to an empty string or to no object. The remaining pairings end in Mismatch, which throws.
 */
#include "platform/Variant.h"

#include "platform/OleError.h"

namespace Quorvel {

namespace {
// Merges the lambdas into one callable, so that overload resolution picks the branch. A lambda
// naming the exact type beats the const auto& one, which takes only what is left.
template <class... Ts> struct TOverload : Ts... { using Ts::operator()...; };
template <class... Ts> TOverload(Ts...) -> TOverload<Ts...>;

[[noreturn]] void Mismatch() {
  throw EOleError(DISP_E_TYPEMISMATCH, {});
}

// The 64-bit parameter holds both 32-bit kinds without change of value; the result is ASCII, so
// each char widens to one unit.
std::u16string Decimal(std::int64_t Value) {
  std::string Text = std::to_string(Value);
  return {Text.begin(), Text.end()};
}
} // namespace

Variant Variant::Null() {
  return Variant(TNull{});
}

TVarType Variant::VarType() const {
  // Indexed by the alternative's position, so the order must follow that of the std::variant in
  // the header.
  static constexpr TVarType Types[] = {VT_EMPTY, VT_NULL, VT_I4,      VT_UI4,
                                       VT_BOOL,  VT_BSTR, VT_DISPATCH};
  return Types[FValue.index()];
}

std::int32_t Variant::AsInteger() const {
  // An unsigned value keeps its bits, so 4294967295 comes back as -1; true also gives -1, not 1.
  return std::visit(TOverload{[](std::int32_t V) { return V; },
                              [](std::uint32_t V) { return static_cast<std::int32_t>(V); },
                              [](bool V) { return V ? -1 : 0; },
                              [](const auto&) -> std::int32_t { Mismatch(); }},
                    FValue);
}

bool Variant::AsBoolean() const {
  return std::visit(TOverload{[](bool V) { return V; }, [](std::int32_t V) { return V != 0; },
                              [](std::uint32_t V) { return V != 0; },
                              [](const auto&) -> bool { Mismatch(); }},
                    FValue);
}

std::u16string Variant::AsString() const& {
  return std::visit(TOverload{[](std::monostate) { return std::u16string(); },
                              [](TNull) { return std::u16string(); },
                              [](std::int32_t V) { return Decimal(V); },
                              [](std::uint32_t V) { return Decimal(V); },
                              [](bool V) { return std::u16string(V ? u"True" : u"False"); },
                              [](const std::u16string& V) { return V; },
                              [](const DispatchPtr&) -> std::u16string { Mismatch(); }},
                    FValue);
}

DispatchPtr Variant::AsDispatch() const& {
  return std::visit(TOverload{[](std::monostate) { return DispatchPtr(); },
                              [](TNull) { return DispatchPtr(); },
                              [](const DispatchPtr& V) { return V; },
                              [](const auto&) -> DispatchPtr { Mismatch(); }},
                    FValue);
}

std::u16string Variant::AsString() && {
  // The variant keeps its string alternative afterwards, only with its contents moved away.
  if (auto* Text = std::get_if<std::u16string>(&FValue))
    return std::move(*Text);
  return static_cast<const Variant&>(*this).AsString();
}

DispatchPtr Variant::AsDispatch() && {
  if (auto* Object = std::get_if<DispatchPtr>(&FValue))
    return std::move(*Object);
  return static_cast<const Variant&>(*this).AsDispatch();
}

bool Variant::operator==(const Variant& Other) const {
  // The alternatives must match first: a signed 1 differs from an unsigned 1. Objects are equal
  // only as the same pointer.
  return FValue == Other.FValue;
}

} // namespace Quorvel
