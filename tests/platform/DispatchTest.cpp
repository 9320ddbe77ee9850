/*
 * Checks the two helpers for looking up members by name: SameName, which compares names without
 * regard to ASCII case, and RaiseMemberNotFound, whose EOleError must carry both the status code
 * and the missing name.
 */
#include "platform/Dispatch.h"
#include "platform/OleError.h"

#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

TEST(SameName, IgnoresAsciiCaseOnly) {
  EXPECT_TRUE(SameName(u"innerText", u"INNERTEXT"));
  EXPECT_TRUE(SameName(u"", u""));
  EXPECT_FALSE(SameName(u"tag", u"tags"));
  EXPECT_FALSE(SameName(u"a", u"b"));
  EXPECT_FALSE(SameName(u"\u00e9", u"\u00c9"));
  // These pairs differ by 0x20, just as "A" and "a" do, so ignoring that bit for every character
  // would wrongly make them equal.
  EXPECT_FALSE(SameName(u"@", u"`")); // neighbours of the letter ranges
  EXPECT_FALSE(SameName(u"[", u"{"));
}

TEST(RaiseMemberNotFound, CarriesStatusAndName) {
  try {
    RaiseMemberNotFound(u"frames");
    FAIL();
  } catch (const EOleError& E) {
    EXPECT_EQ(E.ErrorCode(), DISP_E_MEMBERNOTFOUND);
    EXPECT_NE(std::string(E.what()).find("frames"), std::string::npos);
  }
}

} // namespace
