/*
 * Stores values of several types in a variant and reads them back as text, integer, boolean or
 * object. The type follows from the C++ type passed in, and a conversion either gives a value or
 * raises an error with the type mismatch code. Empty and null are different types, though both
 * read as an empty string.
 */
#include "platform/Variant.h"
#include "platform/Dispatch.h"
#include "platform/OleError.h"

#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

// The smallest object that can be stored; the checks need only its presence, never an answer from
// it.
class TNothing : public IDispatch {
public:
  Variant GetProperty(std::u16string_view) override { return {}; }
  Variant CallMethod(std::u16string_view, std::span<const Variant>) override { return {}; }
};

TEST(Variant, TypesFollowTheStoredValue) {
  EXPECT_EQ(Variant().VarType(), VT_EMPTY);
  EXPECT_EQ(Variant::Null().VarType(), VT_NULL);
  EXPECT_EQ(Variant(std::int32_t{-5}).VarType(), VT_I4);
  EXPECT_EQ(Variant(std::uint32_t{5}).VarType(), VT_UI4);
  EXPECT_EQ(Variant(true).VarType(), VT_BOOL);
  EXPECT_EQ(Variant(u"x").VarType(), VT_BSTR);
  EXPECT_EQ(Variant(DispatchPtr(std::make_shared<TNothing>())).VarType(), VT_DISPATCH);
}

TEST(Variant, StringsOfEveryScalar) {
  EXPECT_EQ(Variant().AsString(), u"");
  EXPECT_EQ(Variant::Null().AsString(), u"");
  // The lowest 32-bit integer, written as a subtraction because 2147483648 on its own does not fit
  // an int.
  EXPECT_EQ(Variant(std::int32_t{-2147483647 - 1}).AsString(), u"-2147483648");
  EXPECT_EQ(Variant(std::uint32_t{4294967295u}).AsString(), u"4294967295");
  EXPECT_EQ(Variant(false).AsString(), u"False");
  EXPECT_EQ(Variant(u"ａ\u3000b").AsString(), u"ａ\u3000b");
}

TEST(Variant, IntegersAndBooleans) {
  // True counts as -1, the value OLE uses for it, and not as the 1 of C++.
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_EQ(Variant(std::uint32_t{7}).AsInteger(), 7);
  EXPECT_TRUE(Variant(std::int32_t{2}).AsBoolean());
  EXPECT_FALSE(Variant(std::uint32_t{0}).AsBoolean());
}

TEST(Variant, ImpossibleConversionsRaiseTypeMismatch) {
  const Variant Object(DispatchPtr(std::make_shared<TNothing>()));
  // Each lambda has a type of its own; the plus turns it into a plain function pointer, so all
  // three fit in one list.
  for (const auto& Convert : {+[](const Variant& V) { (void)V.AsInteger(); },
                              +[](const Variant& V) { (void)V.AsBoolean(); },
                              +[](const Variant& V) { (void)V.AsString(); }}) {
    try {
      Convert(Object);
      ADD_FAILURE() << "no error";
    } catch (const EOleError& E) {
      EXPECT_EQ(E.ErrorCode(), DISP_E_TYPEMISMATCH);
    }
  }
  // Digits in a string are not parsed; asking for an integer is an error even for "12".
  EXPECT_THROW((void)Variant(u"12").AsInteger(), EOleError);
  EXPECT_THROW((void)Variant(std::int32_t{1}).AsDispatch(), EOleError);
  // Null is the exception among values that are not objects: it gives a null pointer instead of an
  // error.
  EXPECT_EQ(Variant::Null().AsDispatch(), nullptr);
}

TEST(Variant, EqualityComparesTypeAndValue) {
  EXPECT_EQ(Variant(std::int32_t{1}), Variant(std::int32_t{1}));
  // Both hold 1, but signed and unsigned are different types, and no conversion is made before
  // comparing.
  EXPECT_NE(Variant(std::int32_t{1}), Variant(std::uint32_t{1}));
  EXPECT_NE(Variant(), Variant::Null());
  // A literal and a string object are both stored as string values, so they can be equal.
  EXPECT_EQ(Variant(u"a"), Variant(std::u16string(u"a")));
}

} // namespace
