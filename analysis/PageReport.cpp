#include "analysis/PageReport.h"

#include "analysis/FixedDocument.h"

#include "browser/DocumentModel.h"
#include "platform/OleError.h"
#include "platform/WideString.h"
#include "platform/WorkerThreads.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace Quorvel {

namespace {

constexpr std::size_t HeadLength = 100;

struct TTagSection {
  const char* Header;
  const char16_t* TagName;
  const char16_t* Member;
};

constexpr TTagSection TagSections[] = {
    {"［IMGタグのALT文字］", u"img", u"alt"}, {"［Bタグ］", u"b", u"innerText"},
    {"［Iタグ］", u"i", u"innerText"},        {"［h1タグ］", u"h1", u"innerText"},
    {"［h2タグ］", u"h2", u"innerText"},      {"［h3タグ］", u"h3", u"innerText"},
    {"［h4タグ］", u"h4", u"innerText"},      {"［h5タグ］", u"h5", u"innerText"},
    {"［h6タグ］", u"h6", u"innerText"},
};

std::string Text(const DispatchPtr& Object, std::u16string_view Name) {
  return Utf16ToUtf8(ReadText(Object, Name));
}

// Runs one guarded section: its first failing read ends it without a word.
template <typename F> void Guarded(F&& Section) {
  try {
    Section();
  } catch (const EOleError&) {
  }
}

DispatchPtr TagElements(const DispatchPtr& Document, std::u16string_view TagName) {
  return Tags(ReadObject(Document, u"all"), TagName);
}

// Calls Visit with each element of that tag name in document order.
template <typename F>
void ForEachTag(const DispatchPtr& Document, std::u16string_view TagName, F&& Visit) {
  const DispatchPtr Elements = TagElements(Document, TagName);
  const std::int32_t Count = ReadLength(Elements);
  for (std::int32_t I = 0; I < Count; ++I)
    Visit(Item(Elements, I));
}

// Writes the lines of one element of a section.
using TItemWriter = std::function<void(const DispatchPtr& Element, TStrings& Lines)>;

// The lines of the elements First to End - 1 of a section, and the failure of the read that
// ended them, the lines before it kept.
struct TItems {
  TStringList Lines;
  std::exception_ptr Failure;
};

// The collection is read again on the thread that reads the part: what the document hands to
// a thread is counted on a share of that thread, which lives as long as something read there
// does.
TItems ReadItems(const DispatchPtr& Document, std::u16string_view TagName, std::int32_t First,
                 std::int32_t End, const TItemWriter& Write) {
  TItems Items;
  try {
    const DispatchPtr Elements = TagElements(Document, TagName);
    for (std::int32_t I = First; I < End; ++I)
      Write(Item(Elements, I), Items.Lines);
  } catch (const EOleError&) {
    Items.Failure = std::current_exception();
  }
  return Items;
}

// A section of this many elements, of a document that may be read from several threads, is
// read in parts at once.
constexpr std::int32_t SectionPartsFrom = 2048;

// The elements of that tag name in document order, each written by Write; a failing read
// raises, the lines before it kept. A large section's parts are read at once and joined in
// order, up to the first failing read.
void WriteTagItems(const DispatchPtr& Document, std::u16string_view TagName,
                   const TItemWriter& Write, bool InParts, TStrings& Lines) {
  const DispatchPtr Elements = TagElements(Document, TagName);
  const std::int32_t Count = ReadLength(Elements);
  if (!InParts || Count < SectionPartsFrom) {
    for (std::int32_t I = 0; I < Count; ++I)
      Write(Item(Elements, I), Lines);
    return;
  }
  const auto Parts = static_cast<std::int32_t>(PartCount());
  const auto Begin = [&](std::int32_t Part) { return PartBegin(Count, Part, Parts); };
  std::vector<TLater<TItems>> Later;
  for (std::int32_t Part = 1; Part < Parts; ++Part)
    Later.push_back(
        StartLater([&Document, TagName, First = Begin(Part), End = Begin(Part + 1), &Write] {
          return ReadItems(Document, TagName, First, End, Write);
        }));
  TItems Items = ReadItems(Document, TagName, 0, Begin(1), Write);
  for (std::size_t Part = 0;; ++Part) {
    for (std::string& Line : Items.Lines.Lines)
      Lines.Add(std::move(Line));
    if (Items.Failure)
      std::rethrow_exception(Items.Failure);
    if (Part == Later.size())
      return;
    Items = Later[Part].Get();
  }
}

void AppendJoined(std::string& Line, const std::string& Value) {
  if (Value.empty())
    return;
  if (!Line.empty())
    Line += ' ';
  Line += Value;
}

void WriteHeader(const DispatchPtr& Document, TStrings& Lines) {
  Lines.Add("URL:" + Text(Document, u"URL"));
  Lines.Add("TITLE:" + Text(Document, u"title"));
  Lines.Add("LastModified:" + Text(Document, u"LastModified"));
  Lines.Add("Cookie:" + Text(Document, u"Cookie"));
  Lines.Add("FileSize:" + Text(Document, u"FileSize"));
}

void WriteMetaSection(const DispatchPtr& Document, TStrings& Lines) {
  ForEachTag(Document, u"meta", [&](const DispatchPtr& Meta) {
    std::string Line = Text(Meta, u"httpequiv");
    AppendJoined(Line, Text(Meta, u"name"));
    AppendJoined(Line, Text(Meta, u"content"));
    if (!Line.empty())
      Lines.Add(std::move(Line));
  });
}

void WriteLink(const DispatchPtr& Link, TStrings& Lines) {
  Lines.Add(Text(Link, u"href"));
  std::string Caption = Trim(Text(Link, u"innerText"));
  if (!Caption.empty())
    Lines.Add(std::move(Caption));
}

void WriteTagSection(const DispatchPtr& Document, const TTagSection& Section, bool InParts,
                     TStrings& Lines) {
  Lines.Add(Section.Header);
  const TItemWriter WriteValue = [&Section](const DispatchPtr& Element, TStrings& Values) {
    std::string Value = Trim(Text(Element, Section.Member));
    if (!Value.empty())
      Values.Add(std::move(Value));
  };
  WriteTagItems(Document, Section.TagName, WriteValue, InParts, Lines);
  Lines.Add("");
}

// The sections after the body texts, each guarded, in the report's order; InParts where each
// may read its elements in parts at once.
std::vector<std::function<void(TStrings&)>> GuardedSections(const DispatchPtr& Document,
                                                            bool InParts) {
  std::vector<std::function<void(TStrings&)>> Sections;
  Sections.emplace_back([&Document, InParts](TStrings& Lines) {
    Lines.Add("［Aタグ］");
    Guarded([&] { WriteTagItems(Document, u"a", WriteLink, InParts, Lines); });
    Lines.Add("");
  });
  for (const TTagSection& Section : TagSections)
    Sections.emplace_back([&Document, &Section, InParts](TStrings& Lines) {
      Guarded([&] { WriteTagSection(Document, Section, InParts, Lines); });
    });
  return Sections;
}

// Of a large document that may be read from several threads, the sections are read at once,
// each into lines of its own, while the report's beginning is written.
std::vector<TLater<TStringList>>
ReadSectionsAside(const std::vector<std::function<void(TStrings&)>>& Sections) {
  std::vector<TLater<TStringList>> Read;
  Read.reserve(Sections.size());
  for (const auto& Section : Sections)
    Read.push_back(StartLater([&Section] {
      TStringList Lines;
      Section(Lines);
      return Lines;
    }));
  return Read;
}

} // namespace

// A document that made the clean text as its body text came gives it; any other is cleaned
// here.
TCleanText GetCleanBodyText(const DispatchPtr& Document) {
  const DispatchPtr Body = ReadObject(Document, u"body");
  if (auto* Source = dynamic_cast<ICleanTextSource*>(Body.get()))
    if (std::unique_ptr<TCleanText> Made = Source->TakeCleanText(u"innerText"))
      return std::move(*Made);
  return MakeCleanText(ReadText(Body, u"innerText"));
}

void WritePageReport(const DispatchPtr& Document, TCleanText CleanBodyText, TStrings& Lines) {
  const bool AtOnce = FixedElementCount(Document) >= ThreadsFrom;
  const auto Sections = GuardedSections(Document, AtOnce);
  auto Aside = AtOnce ? ReadSectionsAside(Sections) : std::vector<TLater<TStringList>>();
  Lines.Clear();
  WriteHeader(Document, Lines);
  Lines.Add("［メタタグ］");
  Guarded([&] { WriteMetaSection(Document, Lines); });
  Lines.Add(" ");
  Lines.Add("［InnerTextの先頭１００文字］");
  Lines.Add(Utf16ToUtf8(std::u16string_view(CleanBodyText.Units).substr(0, HeadLength)));
  Lines.Add(" ");
  Lines.Add("［InnerTextの全文字］");
  Lines.Add(std::move(CleanBodyText.Utf8));
  Lines.Add(" ");
  if (Aside.empty()) {
    for (const auto& Section : Sections)
      Section(Lines);
  }
  for (auto& Read : Aside) {
    TStringList Section = Read.Get();
    for (std::string& Line : Section.Lines)
      Lines.Add(std::move(Line));
  }
}

} // namespace Quorvel
