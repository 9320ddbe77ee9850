/*
 * Checks which status codes raise an error, and what code and text the raised error carries.
 */
#include "platform/OleError.h"

#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

TEST(OleCheck, PassesSuccessAndRaisesFailure) {
  EXPECT_NO_THROW(OleCheck(S_OK));
  // S_FALSE is not zero but still a success code, so a test against S_OK alone would wrongly
  // raise.
  EXPECT_NO_THROW(OleCheck(S_FALSE));
  try {
    OleCheck(E_ACCESSDENIED, "frame document");
    FAIL();
  } catch (const EOleError& E) {
    EXPECT_EQ(E.ErrorCode(), E_ACCESSDENIED);
    EXPECT_STREQ(E.what(), "frame document");
  }
}

TEST(EOleError, WithoutTextShowsTheStatusText) {
  EXPECT_EQ(std::string(EOleError(E_NOTIMPL, {}).what()), StatusText(E_NOTIMPL));
  EXPECT_EQ(StatusText(static_cast<HRESULT>(0x80001234)), "エラー 0x80001234");
}

} // namespace
