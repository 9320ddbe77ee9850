#pragma once

#include "platform/Dispatch.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Quorvel {

// The late-bound reads the analysis makes of a document, its collections, elements and
// frames. Every read raises an EOleError when the object refuses it, lacks the member, or
// (for ReadObject) gives no object.
Variant ReadMember(const DispatchPtr& Object, std::u16string_view Name);
DispatchPtr ReadObject(const DispatchPtr& Object, std::u16string_view Name);
std::u16string ReadText(const DispatchPtr& Object, std::u16string_view Name);

// A collection's length, its item at Index, and (for `all`) its elements of one tag name.
std::int32_t ReadLength(const DispatchPtr& Collection);
DispatchPtr Item(const DispatchPtr& Collection, std::int32_t Index);
DispatchPtr Tags(const DispatchPtr& Collection, std::u16string_view TagName);

} // namespace Quorvel
