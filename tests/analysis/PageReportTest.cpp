/*
 * Checks the page report line by line, and the cleaned body text that it prints. Report runs the
 * writer over a list that already holds a line, so comparisons of whole reports also show that old
 * content is cleared. Between cuts out one section, and the constant blocks spell out what an
 * empty document gives, so that a test names only what differs. Later tests make single reads
 * fail, to pin down which errors end one section and which end the whole report.
 */
#include "analysis/PageReport.h"
#include "platform/OleError.h"
#include "platform/WideString.h"
#include "tests/analysis/ReportMatchers.h"
#include "tests/support/CaseName.h"
#include "tests/support/TestDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

using TLines = std::vector<std::string>;

// The lines of a report from the link section header on, for a document with no images,
// b, i or h elements.
const TLines EmptyTagSections = {"［IMGタグのALT文字］", "", "［Bタグ］",  "", "［Iタグ］",  "",
                                 "［h1タグ］",           "", "［h2タグ］", "", "［h3タグ］", "",
                                 "［h4タグ］",           "", "［h5タグ］", "", "［h6タグ］", ""};

TLines Concat(std::initializer_list<TLines> Parts) {
  TLines All;
  for (const TLines& Part : Parts)
    All.insert(All.end(), Part.begin(), Part.end());
  return All;
}

// Clean is handed to the writer directly, so a test can choose the body text without giving the
// document's body an innerText.
TLines Report(TTestDocument& Doc, const std::u16string& Clean = u"") {
  TStringList Lines;
  Lines.Add("left over from the last run");
  WritePageReport(Doc.Dispatch(), MakeCleanText(Clean), Lines);
  return Lines.Lines;
}

// The report's lines between the first line equal to From and the next line equal to To.
TLines Between(const TLines& Lines, const std::string& From, const std::string& To) {
  const auto Begin = std::find(Lines.begin(), Lines.end(), From);
  // A missing heading gives a marker line, so that a lost section cannot pass for an empty one. A
  // missing To lets the range run to the end of the report.
  if (Begin == Lines.end())
    return {"<no " + From + ">"};
  return TLines(Begin + 1, std::find(Begin + 1, Lines.end(), To));
}

const TLines Header = {"URL:", "TITLE:", "LastModified:", "Cookie:", "FileSize:"};
// The empty strings are the clean text itself, printed once as the head and once in full. The
// lines of a single space are separators, the first of which closes the meta section.
const TLines BodyPart = {" ", "［InnerTextの先頭１００文字］", "", " ", "［InnerTextの全文字］", "",
                         " "};

TEST(WritePageReport, WholeReportOfASmallDocument) {
  TTestDocument Doc;
  const auto D = Doc.Document();
  Doc.Set(D, u"URL", u"http://example.test/index.html");
  Doc.Set(D, u"title", u"例のページ");
  Doc.Set(D, u"LastModified", u"12/20/2026 03:00:00");
  Doc.Set(D, u"Cookie", u"a=1; b=2");
  Doc.Set(D, u"FileSize", u"1234");
  Doc.Add(Doc.Head(), u"META",
          {{u"httpEquiv", u"Content-Type"}, {u"content", u"text/html; charset=UTF-8"}});
  // Meta values are not trimmed, so the joining space and the content's own leading space stand
  // side by side in the expected line.
  Doc.Add(Doc.Head(), u"META", {{u"name", u"description"}, {u"content", u" 説明 "}});
  Doc.Add(Doc.Head(), u"META", {{u"name", u"robots"}});
  const auto Body = Doc.Body();
  Doc.Add(Body, u"H1", {{u"innerText", u"見出し"}});
  const auto P = Doc.Add(Body, u"P");
  Doc.Add(P, u"A", {{u"href", u"http://a.test/"}, {u"innerText", u" リンク\r\n"}});
  // With no text, this link adds its address and no second line.
  Doc.Add(P, u"A", {{u"href", u"http://b.test/"}});
  Doc.Add(P, u"IMG", {{u"alt", u"画像"}});
  // Nothing is left of this text after trimming, so it adds no line; the same goes for the H2
  // below.
  Doc.Add(P, u"IMG", {{u"alt", u" \t"}});
  Doc.Add(P, u"B", {{u"innerText", u"太字"}});
  // Ideographic spaces survive the trimming that removes the space and line break around the link
  // text above.
  Doc.Add(P, u"I", {{u"innerText", u"\u3000斜体\u3000"}});
  Doc.Add(Body, u"H2", {{u"innerText", u"  "}});
  Doc.Add(Body, u"H6", {{u"innerText", u"小"}});

  const TLines Expected = {
      "URL:http://example.test/index.html",
      "TITLE:例のページ",
      "LastModified:12/20/2026 03:00:00",
      "Cookie:a=1; b=2",
      "FileSize:1234",
      "［メタタグ］",
      "Content-Type text/html; charset=UTF-8",
      "description  説明 ",
      "robots",
      " ",
      "［InnerTextの先頭１００文字］",
      "見出し本文です\u3000。",
      " ",
      "［InnerTextの全文字］",
      "見出し本文です\u3000。",
      " ",
      "［Aタグ］",
      "http://a.test/",
      "リンク",
      "http://b.test/",
      "",
      "［IMGタグのALT文字］",
      "画像",
      "",
      "［Bタグ］",
      "太字",
      "",
      "［Iタグ］",
      "\u3000斜体\u3000",
      "",
      "［h1タグ］",
      "見出し",
      "",
      "［h2タグ］",
      "",
      "［h3タグ］",
      "",
      "［h4タグ］",
      "",
      "［h5タグ］",
      "",
      "［h6タグ］",
      "小",
      "",
  };
  EXPECT_TRUE(SameLines(Report(Doc, u"見出し本文です\u3000。"), Expected));
}

TEST(WritePageReport, EmptyDocument) {
  TTestDocument Doc;
  EXPECT_TRUE(
      SameLines(Report(Doc),
                Concat({Header, {"［メタタグ］"}, BodyPart, {"［Aタグ］", ""}, EmptyTagSections})));
}

struct TMetaCase {
  const char* Name;
  const char16_t *HttpEquiv, *MetaName, *Content;
  // Without a value the element must add no line at all, which is not the same as adding an empty
  // one.
  std::optional<std::string> Line;
};

class MetaLineTest : public testing::TestWithParam<TMetaCase> {};

TEST_P(MetaLineTest, JoinsTheNonEmptyValuesWithOneSpace) {
  const TMetaCase& Case = GetParam();
  TTestDocument Doc;
  Doc.Add(Doc.Head(), u"META",
          {{u"httpequiv", Case.HttpEquiv}, {u"name", Case.MetaName}, {u"content", Case.Content}});
  const TLines Expected = Case.Line ? TLines{*Case.Line} : TLines{};
  EXPECT_TRUE(SameLines(Between(Report(Doc), "［メタタグ］", " "), Expected));
}

// An empty value brings no joining space, so EquivOnly ends right after its word. In NotTrimmed
// the joining space follows the one that ends the first value, and the tab of the content stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, MetaLineTest,
    testing::Values(TMetaCase{"ContentOnly", u"", u"", u"text", "text"},
                    TMetaCase{"EquivAndContent", u"refresh", u"", u"5", "refresh 5"},
                    TMetaCase{"NameAndContent", u"", u"author", u"我", "author 我"},
                    TMetaCase{"AllThree", u"a", u"b", u"c", "a b c"},
                    TMetaCase{"EquivOnly", u"expires", u"", u"", "expires"},
                    TMetaCase{"NotTrimmed", u" a ", u"", u"\tc", " a  \tc"},
                    TMetaCase{"AllEmpty", u"", u"", u"", std::nullopt}),
    CaseName);

TEST(WritePageReport, NoMetaElementsGiveTheSpaceLineDirectly) {
  TTestDocument Doc;
  const TLines Lines = Report(Doc);
  // Indexes 0 to 4 are the header fields.
  EXPECT_EQ(Lines[5], "［メタタグ］");
  EXPECT_EQ(Lines[6], " ");
}

struct THeadCase {
  const char* Name;
  std::u16string Clean;
  std::string Head;
};

class HeadTest : public testing::TestWithParam<THeadCase> {};

TEST_P(HeadTest, FirstHundredUtf16Units) {
  TTestDocument Doc;
  const TLines Lines = Report(Doc, GetParam().Clean);
  EXPECT_EQ(Between(Lines, "［InnerTextの先頭１００文字］", " "), TLines{GetParam().Head});
  // The full text is never cut, so it must match the whole input even where the head above is
  // shorter.
  EXPECT_EQ(Between(Lines, "［InnerTextの全文字］", " "), TLines{Utf16ToUtf8(GetParam().Clean)});
}

// The limit counts UTF-16 units, not bytes or characters. In Ideographic the wide space is unit
// 100 and stays, while z is dropped. In SplitPair unit 100 is the first half of a pair; its second
// half falls outside, so the head ends in a question mark although the full text keeps the
// character.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeadTest,
    testing::Values(THeadCase{"Empty", u"", ""},
                    THeadCase{"Exactly100", std::u16string(100, u'あ'),
                              std::string(Utf16ToUtf8(std::u16string(100, u'あ')))},
                    THeadCase{"Of101", std::u16string(100, u'x') + u"y", std::string(100, 'x')},
                    THeadCase{"Ideographic", std::u16string(99, u'x') + u"\u3000z",
                              std::string(99, 'x') + "\u3000"},
                    THeadCase{"SplitPair", std::u16string(99, u'x') + u"\U0001F600",
                              std::string(99, 'x') + "?"}),
    CaseName);

TEST(WritePageReport, LinkSection) {
  TTestDocument Doc;
  Doc.Add(Doc.Body(), u"A", {{u"href", u"http://x/"}});
  Doc.Add(Doc.Body(), u"A", {{u"innerText", u"名前だけ"}});
  Doc.Add(Doc.Body(), u"A", {{u"href", u"h"}, {u"innerText", u" \u3000text\u3000\n"}});
  Doc.Add(Doc.Body(), u"A", {{u"href", u"b"}, {u"innerText", u"\r\n\t "}});
  // An address is written even when it is empty, which gives the empty line before the second
  // link's text, whereas text that is empty after trimming is left out. The last empty line closes
  // the section.
  EXPECT_TRUE(SameLines(Between(Report(Doc), "［Aタグ］", "［IMGタグのALT文字］"),
                        {"http://x/", "", "名前だけ", "h", "\u3000text\u3000", "b", ""}));
}

TEST(WritePageReport, TagTextWithInnerBreakIsOneLine) {
  TTestDocument Doc;
  Doc.Add(Doc.Body(), u"B", {{u"innerText", u"\r\n上\r\n下 "}});
  Doc.Add(Doc.Body(), u"IMG", {{u"alt", u""}});
  Doc.Add(Doc.Body(), u"IMG", {{u"alt", u"\t\u3000"}});
  const TLines Lines = Report(Doc);
  // Trimming works on the ends only, so the inner line break stays within a single entry of the
  // list.
  EXPECT_EQ(Between(Lines, "［Bタグ］", ""), TLines{"上\r\n下"});
  // The range stops at the first empty line, so an empty line written for the first image would
  // make this fail. The second image loses its tab but keeps the ideographic space.
  EXPECT_EQ(Between(Lines, "［IMGタグのALT文字］", ""), TLines{"\u3000"});
}

TEST(WritePageReport, FailingThirdOfFiveH2EndsOnlyThatSection) {
  TTestDocument Doc;
  for (const char16_t* Text : {u"一", u"二", u"三", u"四", u"五"})
    Doc.Add(Doc.Body(), u"H2", {{u"innerText", Text}});
  Doc.Add(Doc.Body(), u"H3", {{u"innerText", u"後"}});
  // The index counts from zero, so 2 is the third heading.
  Doc.Fail(Doc.Nth(Doc.Document(), u"h2", 2), u"innerText");
  const TLines Lines = Report(Doc);
  const TLines Tail(std::find(Lines.begin(), Lines.end(), "［h2タグ］"), Lines.end());
  // The section stops at the failing element: the fourth and fifth are not written, and neither is
  // the empty line that normally closes it. The h3 section then runs as usual.
  EXPECT_TRUE(SameLines(Tail, {"［h2タグ］", "一", "二", "［h3タグ］", "後", "", "［h4タグ］", "",
                               "［h5タグ］", "", "［h6タグ］", ""}));
}

TEST(WritePageReport, FailingMetaCountStillWritesTheSpaceLine) {
  TTestDocument Doc;
  Doc.Add(Doc.Head(), u"META", {{u"name", u"never"}});
  Doc.Add(Doc.Body(), u"A", {{u"href", u"http://x/"}});
  Doc.Fail(Doc.Tags(Doc.Document(), u"meta"), u"length");
  // The expected report is that of a document without meta elements, so the space line must be
  // written even when the count cannot be read.
  EXPECT_TRUE(SameLines(
      Report(Doc),
      Concat(
          {Header, {"［メタタグ］"}, BodyPart, {"［Aタグ］", "http://x/", ""}, EmptyTagSections})));
}

TEST(WritePageReport, GuardedSectionsKeepWhatTheyWroteBeforeTheError) {
  TTestDocument Doc;
  Doc.Add(Doc.Head(), u"META", {{u"content", u"m0"}});
  Doc.Add(Doc.Head(), u"META", {{u"content", u"m1"}});
  Doc.Add(Doc.Body(), u"A", {{u"href", u"a0"}, {u"innerText", u"t0"}});
  const auto A1 = Doc.Add(Doc.Body(), u"A", {{u"href", u"a1"}, {u"innerText", u"t1"}});
  Doc.Add(Doc.Body(), u"A", {{u"href", u"a2"}});
  Doc.FailItem(Doc.Tags(Doc.Document(), u"meta"), 1);
  Doc.Fail(A1, u"innerText");
  // The failing link's address was written before its text was read, so a1 stays while a2 is not
  // reached. The link section still gets its closing empty line, unlike the heading section in the
  // test above.
  EXPECT_TRUE(SameLines(Report(Doc), Concat({Header,
                                             {"［メタタグ］", "m0"},
                                             BodyPart,
                                             {"［Aタグ］", "a0", "t0", "a1", ""},
                                             EmptyTagSections})));
}

TEST(WritePageReport, FailingAllCollectionEndsEverySectionButNotTheReport) {
  TTestDocument Doc;
  Doc.Fail(Doc.Document(), u"all");
  TLines Tags;
  // Headings and closing empty lines alternate in EmptyTagSections, so a step of two keeps the
  // headings alone. That is what remains when each of these sections fails before its closing
  // line.
  for (std::size_t I = 0; I < EmptyTagSections.size(); I += 2)
    Tags.push_back(EmptyTagSections[I]);
  EXPECT_TRUE(SameLines(Report(Doc),
                        Concat({Header, {"［メタタグ］"}, BodyPart, {"［Aタグ］", ""}, Tags})));
}

TEST(WritePageReport, FailingHeaderReadEndsTheReportWithWhatWasWritten) {
  TTestDocument Doc;
  Doc.Set(Doc.Document(), u"URL", u"u");
  Doc.Fail(Doc.Document(), u"Cookie");
  TStringList Lines;
  Lines.Add("old");
  // Header reads are not guarded as the sections are: the error reaches the caller, and the list
  // keeps the lines written before the cookie was read. The old line is gone by then.
  EXPECT_THROW(WritePageReport(Doc.Dispatch(), {}, Lines), EOleError);
  EXPECT_TRUE(SameLines(Lines.Lines, {"URL:u", "TITLE:", "LastModified:"}));
}

struct TCleanCase {
  const char* Name;
  std::u16string Body;
  std::u16string Clean;
};

class CleanBodyTextTest : public testing::TestWithParam<TCleanCase> {};

TEST_P(CleanBodyTextTest, RemovesTabCrLfAndSpaceOnly) {
  TTestDocument Doc;
  Doc.Set(Doc.Body(), u"innerText", GetParam().Body);
  const TCleanText Clean = GetCleanBodyText(Doc.Dispatch());
  // The text is held in both encodings, which must describe the same characters.
  EXPECT_EQ(Clean.Units, GetParam().Clean);
  EXPECT_EQ(Clean.Utf8, Utf16ToUtf8(GetParam().Clean));
}

// Only the four ASCII blanks go; vertical tab, form feed, no-break space and ideographic space
// stay. In HalvesAcrossABlankStayApart the lone surrogates have to be replaced before the blank
// between them is removed, or the two would meet and form a valid pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, CleanBodyTextTest,
    testing::Values(TCleanCase{"Empty", u"", u""}, TCleanCase{"BlanksOnly", u" \t\r\n \r", u""},
                    TCleanCase{"Mixed", u" a b\tc\r\nd\ne ", u"abcde"},
                    TCleanCase{"IdeographicSpaceStays", u"前\u3000後", u"前\u3000後"},
                    TCleanCase{"OtherControlsStay", u"a\x0b\x0c\u00a0b", u"a\x0b\x0c\u00a0b"},
                    TCleanCase{"PairsStay", u"\U0001F600 !", u"\U0001F600!"},
                    TCleanCase{"LoneSurrogateBecomesDefault", u"x\xdc00 y", u"x?y"},
                    TCleanCase{"HalvesAcrossABlankStayApart", u"\xd800 \xdc00", u"??"},
                    TCleanCase{"HighSurrogateAtTheEnd", u"a\xd800", u"a?"}),
    CaseName);

TEST(GetCleanBodyText, RaisesWhenTheBodyCannotBeRead) {
  TTestDocument NoBody;
  NoBody.Fail(NoBody.Document(), u"body");
  EXPECT_THROW(GetCleanBodyText(NoBody.Dispatch()), EOleError);
  TTestDocument NoText;
  NoText.Fail(NoText.Body(), u"innerText");
  EXPECT_THROW(GetCleanBodyText(NoText.Dispatch()), EOleError);
  TTestDocument NullBody;
  // A null body must raise like a failed read, so that a missing body is not reported as an empty
  // text.
  NullBody.Set(NullBody.Document(), u"body", Variant::Null());
  EXPECT_THROW(GetCleanBodyText(NullBody.Dispatch()), EOleError);
}

} // namespace
