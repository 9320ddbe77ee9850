/*
 * Compares member names with only the ASCII letters folded, and turns a failed lookup into an
 * EOleError that names the member in UTF-8.
 */
#include "platform/Dispatch.h"

#include "platform/OleError.h"
#include "platform/WideString.h"

#include <algorithm>

namespace Quorvel {

namespace {
char16_t Lower(char16_t C) {
  return C >= u'A' && C <= u'Z' ? static_cast<char16_t>(C + 32) : C;
}
} // namespace

bool SameNameFolded(std::u16string_view A, std::u16string_view B) {
  // The sizes are compared first because std::equal reads B as far as A reaches.
  return A.size() == B.size() &&
         std::equal(A.begin(), A.end(), B.begin(),
                    [](char16_t X, char16_t Y) { return Lower(X) == Lower(Y); });
}

void RaiseMemberNotFound(std::u16string_view Name) {
  throw EOleError(DISP_E_MEMBERNOTFOUND, "メンバが見つかりません: " + Utf16ToUtf8(Name));
}

} // namespace Quorvel
