/*
 * Checks how THashedStringList looks up "name=value" lines: the first line of a name wins, the
 * value starts after the first "=", and Clear also empties the lookup by name.
 */
#include "platform/HashedStringList.h"

#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

TEST(HashedStringListTest, ValueOfTheFirstLineOfAName) {
  THashedStringList List;
  List.Add("1=http://a.example/?x=1&y=2");
  List.Add("12=");
  List.Add("1=second");
  List.Add("no separator");
  EXPECT_EQ(List.Count(), 4);
  EXPECT_EQ(List.Values("1"), "http://a.example/?x=1&y=2");
  EXPECT_EQ(List.Values("12"), "");
  EXPECT_EQ(List.IndexOfName("12"), 1);
  // Names must match whole: "2" is not found through "12". An unknown name gives "" just like an
  // empty value, and only IndexOfName tells them apart.
  EXPECT_EQ(List.Values("2"), "");
  EXPECT_EQ(List.IndexOfName("no separator"), -1);
  EXPECT_EQ(List.Strings(2), "1=second");
  List.Clear();
  EXPECT_EQ(List.Count(), 0);
  EXPECT_EQ(List.IndexOfName("1"), -1);
}

} // namespace
