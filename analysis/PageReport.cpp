#include "analysis/PageReport.h"

#include "analysis/FixedDocument.h"

#include "browser/DocumentModel.h"
#include "platform/OleError.h"
#include "platform/WideString.h"

#include <cstddef>
#include <functional>
#include <future>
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

// Calls Visit with each element of that tag name in document order.
template <typename F>
void ForEachTag(const DispatchPtr& Document, std::u16string_view TagName, F&& Visit) {
  const DispatchPtr Elements = Tags(ReadObject(Document, u"all"), TagName);
  const std::int32_t Count = ReadLength(Elements);
  for (std::int32_t I = 0; I < Count; ++I)
    Visit(Item(Elements, I));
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

void WriteLinkSection(const DispatchPtr& Document, TStrings& Lines) {
  ForEachTag(Document, u"a", [&](const DispatchPtr& Link) {
    Lines.Add(Text(Link, u"href"));
    std::string Caption = Trim(Text(Link, u"innerText"));
    if (!Caption.empty())
      Lines.Add(std::move(Caption));
  });
}

void WriteTagSection(const DispatchPtr& Document, const TTagSection& Section, TStrings& Lines) {
  Lines.Add(Section.Header);
  ForEachTag(Document, Section.TagName, [&](const DispatchPtr& Element) {
    std::string Value = Trim(Text(Element, Section.Member));
    if (!Value.empty())
      Lines.Add(std::move(Value));
  });
  Lines.Add("");
}

// The sections after the body texts, each guarded, in the report's order.
std::vector<std::function<void(TStrings&)>> GuardedSections(const DispatchPtr& Document) {
  std::vector<std::function<void(TStrings&)>> Sections;
  Sections.emplace_back([&Document](TStrings& Lines) {
    Lines.Add("［Aタグ］");
    Guarded([&] { WriteLinkSection(Document, Lines); });
    Lines.Add("");
  });
  for (const TTagSection& Section : TagSections)
    Sections.emplace_back([&Document, &Section](TStrings& Lines) {
      Guarded([&] { WriteTagSection(Document, Section, Lines); });
    });
  return Sections;
}

// Of a large document that may be read from several threads, the sections are read at once,
// each into lines of its own, while the report's beginning is written.
std::vector<std::future<TStringList>>
ReadSectionsAside(const DispatchPtr& Document,
                  const std::vector<std::function<void(TStrings&)>>& Sections) {
  std::vector<std::future<TStringList>> Read;
  if (FixedElementCount(Document) < ThreadsFrom)
    return Read;
  for (const auto& Section : Sections)
    Read.push_back(std::async(std::launch::async, [&Section] {
      TStringList Lines;
      Section(Lines);
      return Lines;
    }));
  return Read;
}

} // namespace

// Works on the UTF-16 text as it stands, with the outcome of a round trip through UTF-8: an
// unpaired surrogate becomes the default character. The text is cleaned where it was read, as
// no character kept takes more room than it had.
std::u16string GetCleanBodyText(const DispatchPtr& Document) {
  std::u16string Text = ReadText(ReadObject(Document, u"body"), u"innerText");
  const auto IsHigh = [](char16_t C) { return C >= 0xD800 && C <= 0xDBFF; };
  const auto IsLow = [](char16_t C) { return C >= 0xDC00 && C <= 0xDFFF; };
  char16_t* P = Text.data();
  for (std::size_t I = 0; I < Text.size(); ++I) {
    const char16_t C = Text[I];
    if (C > u' ' && !IsHigh(C) && !IsLow(C)) {
      *P++ = C;
      continue;
    }
    if (C == u'\t' || C == u'\r' || C == u'\n' || C == u' ')
      continue;
    if (IsHigh(C) && I + 1 < Text.size() && IsLow(Text[I + 1])) {
      *P++ = C;
      *P++ = Text[++I];
    } else {
      *P++ = IsHigh(C) || IsLow(C) ? u'?' : C;
    }
  }
  Text.resize(static_cast<std::size_t>(P - Text.data()));
  return Text;
}

void WritePageReport(const DispatchPtr& Document, const std::u16string& CleanBodyText,
                     TStrings& Lines) {
  const auto Sections = GuardedSections(Document);
  auto Aside = ReadSectionsAside(Document, Sections);
  Lines.Clear();
  WriteHeader(Document, Lines);
  Lines.Add("［メタタグ］");
  Guarded([&] { WriteMetaSection(Document, Lines); });
  Lines.Add(" ");
  Lines.Add("［InnerTextの先頭１００文字］");
  Lines.Add(Utf16ToUtf8(std::u16string_view(CleanBodyText).substr(0, HeadLength)));
  Lines.Add(" ");
  Lines.Add("［InnerTextの全文字］");
  Lines.Add(Utf16ToUtf8(CleanBodyText));
  Lines.Add(" ");
  if (Aside.empty()) {
    for (const auto& Section : Sections)
      Section(Lines);
  }
  for (auto& Read : Aside) {
    TStringList Section = Read.get();
    for (std::string& Line : Section.Lines)
      Lines.Add(std::move(Line));
  }
}

} // namespace Quorvel
