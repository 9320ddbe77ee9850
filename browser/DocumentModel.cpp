/*
 * Reads properties and calls methods of late-bound objects by name, turning the results into text,
 * numbers or further objects. Every access passes through Checked, so a null object raises
 * E_POINTER.
 */
#include "browser/DocumentModel.h"

#include "platform/OleError.h"
#include "platform/WideString.h"

namespace Quorvel {

namespace {
const DispatchPtr& Checked(const DispatchPtr& Object) {
  if (!Object)
    throw EOleError(E_POINTER, "オブジェクトがありません");
  return Object;
}

// Moves the object out of the variant. A value of another type and a null object both raise
// DISP_E_TYPEMISMATCH with the member's name, so callers of ReadObject, Item and Tags get a
// non-null pointer.
DispatchPtr ObjectOf(Variant&& Value, std::u16string_view Name) {
  DispatchPtr Object = Value.VarType() == VT_DISPATCH ? std::move(Value).AsDispatch() : nullptr;
  if (!Object)
    throw EOleError(DISP_E_TYPEMISMATCH, Utf16ToUtf8(Name) + " はオブジェクトではありません");
  return Object;
}
} // namespace

Variant ReadMember(const DispatchPtr& Object, std::u16string_view Name) {
  return Checked(Object)->GetProperty(Name);
}

DispatchPtr ReadObject(const DispatchPtr& Object, std::u16string_view Name) {
  return ObjectOf(ReadMember(Object, Name), Name);
}

std::u16string ReadText(const DispatchPtr& Object, std::u16string_view Name) {
  return ReadMember(Object, Name).AsString();
}

std::int32_t ReadLength(const DispatchPtr& Collection) {
  return ReadMember(Collection, u"length").AsInteger();
}

DispatchPtr Item(const DispatchPtr& Collection, std::int32_t Index) {
  const Variant Args[] = {Variant(Index)};
  return ObjectOf(Checked(Collection)->CallMethod(u"item", Args), u"item");
}

DispatchPtr Tags(const DispatchPtr& Collection, std::u16string_view TagName) {
  const Variant Args[] = {Variant(std::u16string(TagName))};
  return ObjectOf(Checked(Collection)->CallMethod(u"tags", Args), u"tags");
}

} // namespace Quorvel
