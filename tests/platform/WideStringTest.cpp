/*
 * Pins down the conversions between UTF-16 and UTF-8 and the repair of malformed text. One table
 * of cases drives two tests, so converting directly and repairing in place first must agree;
 * separate tests cover a text of over a million units, round trips and broken UTF-8. Throughout,
 * what can't be decoded becomes '?', one for each lone surrogate or invalid byte.
 */
#include "platform/WideString.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

struct TConversionCase {
  const char* Name;
  std::u16string Utf16;
  std::string Utf8;
};

class Utf16ToUtf8Test : public testing::TestWithParam<TConversionCase> {};

TEST_P(Utf16ToUtf8Test, Converts) {
  EXPECT_EQ(Utf16ToUtf8(GetParam().Utf16), GetParam().Utf8);
  // The text already there ends in a cut-short sequence, so this fails if AppendUtf8 repairs more
  // than what it adds.
  std::string Appended = "前\xe2\x80";
  AppendUtf8(Appended, GetParam().Utf16);
  EXPECT_EQ(Appended, "前\xe2\x80" + GetParam().Utf8);
}

// A text made well-formed in place says what its conversion says, unit for unit.
TEST_P(Utf16ToUtf8Test, MadeWellFormedAsConverted) {
  std::u16string Text = GetParam().Utf16;
  MakeWellFormed(Text);
  EXPECT_EQ(Text.size(), GetParam().Utf16.size());
  EXPECT_EQ(Utf16ToUtf8(Text), GetParam().Utf8);
  EXPECT_EQ(Utf8ToUtf16(GetParam().Utf8), Text);
}

// A low surrogate ahead of a high one makes no pair, hence the two '?' of LoneLowFirst.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16ToUtf8Test,
    testing::Values(TConversionCase{"Empty", u"", ""}, TConversionCase{"Ascii", u"a b", "a b"},
                    TConversionCase{"TwoBytes", u"\u00e9", "\xc3\xa9"},
                    TConversionCase{"Japanese", u"［メタ］", "［メタ］"},
                    TConversionCase{
                        "LengthBoundaries", u"\u007f\u0080\u07ff\u0800\ud7ff\ue000\uffff",
                        "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf"},
                    TConversionCase{"Pair", u"\U0001F600", "\xf0\x9f\x98\x80"},
                    TConversionCase{"LoneHigh", u"a\xd800z", "a?z"},
                    TConversionCase{"LoneLowFirst", std::u16string{0xdc00, 0xd800}, "??"},
                    TConversionCase{"HighAtEnd", std::u16string{u'x', 0xdbff}, "x?"},
                    TConversionCase{"Nul", std::u16string(1, u'\0'), std::string(1, '\0')}),
    CaseName);

// A long text is converted in halves: it says what its parts say, a pair across the middle
// included.
TEST(Utf16ToUtf8, ALongTextConvertsAsItsPartsDo) {
  std::u16string Text;
  // Five units a turn end at 1,048,580, so Half is 524,290 and the pair written below replaces a
  // space and the 'a' after it. The 0xd800 just before them stays lone.
  while (Text.size() < (1u << 20))
    Text += u"a\u00e9\u898b\xd800 ";
  const std::size_t Half = Text.size() / 2;
  Text[Half - 1] = 0xd83d;
  Text[Half] = 0xde00;
  const std::u16string_view View(Text);
  EXPECT_EQ(Utf16ToUtf8(Text), Utf16ToUtf8(View.substr(0, Half - 1)) + "\xf0\x9f\x98\x80" +
                                   Utf16ToUtf8(View.substr(Half + 1)));
}

TEST(Utf8ToUtf16, RoundTripsValidText) {
  for (const std::u16string& Text :
       {std::u16string(u"［InnerTextの全文字］"), std::u16string(u"\U0010FFFF\u3000\u007f")})
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(Text)), Text);
}

TEST(Utf8ToUtf16, InvalidBytesBecomeTheDefaultCharacter) {
  // The literal is split because the b would otherwise be read as a further digit of the hex
  // escape.
  EXPECT_EQ(Utf8ToUtf16("a\xff"
                        "b"),
            u"a?b");
  EXPECT_EQ(Utf8ToUtf16("\xc0\xaf"), u"??");           // overlong
  EXPECT_EQ(Utf8ToUtf16("\xed\xa0\x80"), u"???");      // encoded surrogate
  EXPECT_EQ(Utf8ToUtf16("\xe3\x81"), u"??");           // cut short
  EXPECT_EQ(Utf8ToUtf16("\xf4\x90\x80\x80"), u"????"); // above U+10FFFF
}

TEST(MakeValidUtf8, KeepsValidAndReplacesInvalid) {
  EXPECT_EQ(MakeValidUtf8("ａ\xfe"
                          "b"),
            "ａ?b");
  EXPECT_EQ(MakeValidUtf8("\xf0\x9f\x98\x80"), "\xf0\x9f\x98\x80");
}

} // namespace
