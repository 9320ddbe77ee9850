/*
 * Gathers a page's title and element figures through late-bound reads. The collection of all
 * elements is read once, and each tag count filters it by name. Nothing is caught here, so a
 * failing read leaves no half-filled result.
 */
#include "analysis/PageCounts.h"

#include "browser/DocumentModel.h"
#include "platform/StrUtils.h"
#include "platform/WideString.h"

namespace Quorvel {

namespace {

// How many elements of TagName answer a non-blank text for Member (all, without one).
std::int32_t CountTags(const DispatchPtr& All, std::u16string_view TagName,
                       const char16_t* Member = nullptr, bool Blank = false) {
  const DispatchPtr Elements = Tags(All, TagName);
  const std::int32_t Length = ReadLength(Elements);
  if (Member == nullptr)
    return Length;
  std::int32_t Count = 0;
  // Blank turns the test round: with it an alt of only spaces, trimmed to nothing, counts; without
  // it such an href does not.
  for (std::int32_t I = 0; I < Length; ++I)
    if (Trim(Utf16ToUtf8(ReadText(Item(Elements, I), Member))).empty() == Blank)
      ++Count;
  return Count;
}

} // namespace

TPageCounts CountPage(const DispatchPtr& Document) {
  TPageCounts Counts;
  Counts.Title = Utf16ToUtf8(ReadText(Document, u"title"));
  const DispatchPtr All = ReadObject(Document, u"all");
  Counts.Elements = ReadLength(All);
  Counts.Links = CountTags(All, u"a", u"href");
  Counts.ImagesWithoutAlt = CountTags(All, u"img", u"alt", true);
  for (const char16_t* Heading : {u"h1", u"h2", u"h3", u"h4", u"h5", u"h6"})
    Counts.Headings += CountTags(All, Heading);
  return Counts;
}

} // namespace Quorvel
