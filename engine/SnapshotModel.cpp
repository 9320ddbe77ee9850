#include "engine/SnapshotModel.h"

#include "platform/OleError.h"
#include "platform/WideString.h"

#include <simdjson.h>

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

namespace Quorvel {

namespace {

namespace dom = simdjson::dom;

// A value read in the page, or the text of its failure.
struct TText {
  std::uint32_t Offset = 0;
  std::uint32_t Length = 0;
  bool Failed = false;
};

enum TKind : std::uint8_t { KindPlain, KindText, KindLink, KindImage, KindMeta };

struct TElement {
  std::int32_t Parent = -1;
  std::uint32_t Tag = 0;
  TKind Kind = KindPlain;
  TText Name, Id, Class;
  std::uint32_t Extra = 0;
  std::uint32_t ChildFirst = 0;
  std::uint32_t ChildCount = 0;
  std::int32_t BodyOf = -1;
  std::uint32_t Document = 0;
};

struct TDocument {
  TText Url, Base, Title, Modified, Cookie;
  std::int64_t Body = -1;
  TText BodyError;
  TText BodyText;
  std::uint32_t First = 0, Count = 0, FrameFirst = 0, FrameCount = 0;
};

struct TFrame {
  TText Name;
  std::int64_t Document = -1;
  TText DocumentError;
};

struct TSnapshot;

class TElementObject : public IDispatch {
public:
  TElementObject(TSnapshot& Snapshot, std::uint32_t Index) : FSnapshot(&Snapshot), FIndex(Index) {}
  Variant GetProperty(std::u16string_view Name) override;
  Variant CallMethod(std::u16string_view Name, std::span<const Variant>) override {
    RaiseMemberNotFound(Name);
  }

private:
  const TElement& Element() const;
  Variant Extra(std::uint32_t Offset) const;
  Variant Href() const;
  TSnapshot* FSnapshot;
  std::uint32_t FIndex;
};

// Elements in document order: a run of the element table, or a list of element indexes.
class TElementCollection : public IDispatch {
public:
  TElementCollection(TSnapshot& Snapshot, std::uint32_t First, std::uint32_t Count)
      : FSnapshot(&Snapshot), FFirst(First), FCount(Count) {}
  TElementCollection(TSnapshot& Snapshot, std::span<const std::uint32_t> List)
      : FSnapshot(&Snapshot), FList(List.data()), FCount(static_cast<std::uint32_t>(List.size())) {}
  Variant GetProperty(std::u16string_view Name) override;
  Variant CallMethod(std::u16string_view Name, std::span<const Variant> Args) override;

private:
  std::uint32_t At(std::uint32_t I) const { return FList ? FList[I] : FFirst + I; }
  DispatchPtr Tags(std::u16string_view TagName) const;
  DispatchPtr ScannedTags(const std::vector<std::uint32_t>& Matching) const;

  TSnapshot* FSnapshot;
  const std::uint32_t* FList = nullptr;
  std::uint32_t FFirst = 0;
  std::uint32_t FCount = 0;
};

// The snapshot owns one object per element and one children collection per element, so
// that the reads of a walk hand out shares of the snapshot instead of new objects.
struct TSnapshot : std::enable_shared_from_this<TSnapshot> {
  std::u16string Arena;
  std::vector<std::u16string> Tags;
  std::vector<TKind> TagKinds;
  std::vector<TElement> Elements;
  std::vector<TText> Extras;
  std::vector<std::uint32_t> Children;
  std::vector<TDocument> Documents;
  std::vector<TFrame> Frames;
  std::optional<std::uint64_t> FileSize;
  std::string FileSizeError;
  // The elements of each tag in document order: ByTag[TagFirst[T]] to ByTag[TagFirst[T + 1]].
  std::vector<std::uint32_t> TagFirst;
  std::vector<std::uint32_t> ByTag;
  std::vector<TElementObject> ElementObjects;
  std::vector<TElementCollection> ChildCollections;

  std::u16string_view View(const TText& T) const { return {Arena.data() + T.Offset, T.Length}; }
  Variant Value(const TText& T) const {
    if (T.Failed)
      throw EOleError(DISP_E_EXCEPTION, Utf16ToUtf8(View(T)));
    return std::u16string(View(T));
  }
  DispatchPtr Share(IDispatch& Object) { return DispatchPtr(shared_from_this(), &Object); }
  std::span<const std::uint32_t> TagRun(std::uint32_t Tag, std::uint32_t First,
                                        std::uint32_t Count) const {
    const std::uint32_t* Begin = ByTag.data() + TagFirst[Tag];
    const std::uint32_t* End = ByTag.data() + TagFirst[Tag + 1];
    const std::uint32_t* Low = std::lower_bound(Begin, End, First);
    return {Low, std::lower_bound(Low, End, First + Count)};
  }
  void BuildObjects();
};

// An object that keeps the snapshot alive, for the objects made on demand.
template <typename T> DispatchPtr Kept(TSnapshot& Snapshot, T Object) {
  struct TKept {
    TKept(std::shared_ptr<TSnapshot> S, T O) : Keep(std::move(S)), Object(std::move(O)) {}
    std::shared_ptr<TSnapshot> Keep;
    T Object;
  };
  auto Holder = std::make_shared<TKept>(Snapshot.shared_from_this(), std::move(Object));
  return DispatchPtr(Holder, &Holder->Object);
}

// A collection over its own list of element indexes.
DispatchPtr ListCollection(TSnapshot& Snapshot, std::vector<std::uint32_t> List) {
  struct TListed {
    TListed(std::shared_ptr<TSnapshot> S, std::vector<std::uint32_t> L)
        : Keep(std::move(S)), List(std::move(L)), Collection(*Keep, List) {}
    std::shared_ptr<TSnapshot> Keep;
    std::vector<std::uint32_t> List;
    TElementCollection Collection;
  };
  auto Holder = std::make_shared<TListed>(Snapshot.shared_from_this(), std::move(List));
  return DispatchPtr(Holder, &Holder->Collection);
}

void TSnapshot::BuildObjects() {
  TagFirst.assign(Tags.size() + 1, 0);
  for (const TElement& E : Elements)
    ++TagFirst[E.Tag + 1];
  for (std::size_t T = 1; T < TagFirst.size(); ++T)
    TagFirst[T] += TagFirst[T - 1];
  std::vector<std::uint32_t> Fill(TagFirst.begin(), TagFirst.end() - 1);
  ByTag.resize(Elements.size());
  ElementObjects.reserve(Elements.size());
  ChildCollections.reserve(Elements.size());
  for (std::uint32_t I = 0; I < Elements.size(); ++I) {
    const TElement& E = Elements[I];
    ByTag[Fill[E.Tag]++] = I;
    ElementObjects.emplace_back(*this, I);
    ChildCollections.emplace_back(
        *this, std::span<const std::uint32_t>(Children.data() + E.ChildFirst, E.ChildCount));
  }
}

// Appends UTF-8 that the parser has validated as UTF-16; the strings are decoded once here,
// so that every read is a copy.
void AppendUtf16(std::u16string& Out, std::string_view In) {
  const std::size_t Start = Out.size();
  Out.resize(Start + In.size());
  char16_t* P = Out.data() + Start;
  auto S = reinterpret_cast<const unsigned char*>(In.data());
  const auto* const End = S + In.size();
  while (S < End) {
    const unsigned C = *S;
    const std::ptrdiff_t Length = C < 0x80 ? 1 : C < 0xE0 ? 2 : C < 0xF0 ? 3 : 4;
    if (End - S < Length) {
      *P++ = u'?';
      break;
    }
    if (Length == 1) {
      *P++ = static_cast<char16_t>(C);
    } else if (Length == 2) {
      *P++ = static_cast<char16_t>(((C & 0x1F) << 6) | (S[1] & 0x3F));
    } else if (Length == 3) {
      *P++ = static_cast<char16_t>(((C & 0x0F) << 12) | ((S[1] & 0x3F) << 6) | (S[2] & 0x3F));
    } else {
      const char32_t Code =
          (((C & 0x07) << 18) | ((S[1] & 0x3F) << 12) | ((S[2] & 0x3F) << 6) | (S[3] & 0x3F)) -
          0x10000;
      *P++ = static_cast<char16_t>(0xD800 + ((Code >> 10) & 0x3FF));
      *P++ = static_cast<char16_t>(0xDC00 + (Code & 0x3FF));
    }
    S += Length;
  }
  Out.resize(static_cast<std::size_t>(P - Out.data()));
}

[[noreturn]] void Malformed(const std::string& What) {
  throw EOleError(E_UNEXPECTED, "文書の読み取り結果が不正です: " + What);
}

// Reads the flat tables of the answer into a snapshot.
class TParser {
public:
  explicit TParser(TSnapshot& Snapshot) : FSnapshot(Snapshot) {}

  void Parse(const std::string& Json) {
    FSnapshot.Arena.reserve(Json.size());
    dom::parser Parser;
    const dom::element Root = Parser.parse(Json);
    ReadTags(Root["t"].get_array());
    ReadElements(Root["e"].get_array());
    ReadFrames(Root["f"].get_array());
    ReadDocuments(Root["d"].get_array());
    LinkChildren();
  }

private:
  class TCursor {
  public:
    explicit TCursor(dom::array Array) : FIt(Array.begin()), FEnd(Array.end()) {}
    bool AtEnd() const { return !(FIt != FEnd); }
    dom::element Next() {
      if (AtEnd())
        Malformed("表が途中で終わっています");
      dom::element Value = *FIt;
      ++FIt;
      return Value;
    }

  private:
    dom::array::iterator FIt, FEnd;
  };

  TText Add(std::string_view Value, bool Failed) {
    const std::size_t Offset = FSnapshot.Arena.size();
    if (Offset + Value.size() > UINT32_MAX)
      Malformed("文書が大きすぎます");
    AppendUtf16(FSnapshot.Arena, Value);
    return {static_cast<std::uint32_t>(Offset),
            static_cast<std::uint32_t>(FSnapshot.Arena.size() - Offset), Failed};
  }

  TText Text(dom::element V) {
    if (V.is_string())
      return Add(V.get_string().value(), false);
    if (V.is_object())
      return Add(V["x"].get_string().value(), true);
    if (V.is_null())
      return Add({}, false);
    Malformed("文字列がありません");
  }

  static std::int64_t Index(dom::element V, std::int64_t Low, std::int64_t High) {
    const std::int64_t I = V.get_int64();
    if (I < Low || I >= High)
      Malformed("番号が範囲外です");
    return I;
  }

  // An index into a table, or the failure of the read that should have given it.
  std::int64_t IndexOrError(dom::element V, std::int64_t Low, std::int64_t High, TText& Error) {
    if (V.is_object()) {
      Error = Text(V);
      return -1;
    }
    return Index(V, Low, High);
  }

  void ReadTags(dom::array Array) {
    TCursor C(Array);
    while (!C.AtEnd()) {
      std::u16string Name;
      AppendUtf16(Name, C.Next().get_string().value());
      FSnapshot.Tags.push_back(std::move(Name));
      FSnapshot.TagKinds.push_back(static_cast<TKind>(Index(C.Next(), KindPlain, KindMeta + 1)));
    }
  }

  // Every element takes at least three values, most with an extra at least four.
  void ReadElements(dom::array Array) {
    const auto Tags = static_cast<std::int64_t>(FSnapshot.Tags.size());
    FSnapshot.Elements.reserve(Array.size() / 3);
    FSnapshot.Extras.reserve(Array.size() / 4);
    TCursor C(Array);
    while (!C.AtEnd()) {
      TElement E;
      const auto Own = static_cast<std::int64_t>(FSnapshot.Elements.size());
      const std::int64_t Distance = Index(C.Next(), 0, Own + 1);
      E.Parent = Distance ? static_cast<std::int32_t>(Own - Distance) : -1;
      E.Tag = static_cast<std::uint32_t>(Index(C.Next(), 0, Tags));
      E.Kind = FSnapshot.TagKinds[E.Tag];
      const std::int64_t Present = Index(C.Next(), 0, 8);
      E.Name = Present & 1 ? Text(C.Next()) : TText{};
      E.Id = Present & 2 ? Text(C.Next()) : TText{};
      E.Class = Present & 4 ? Text(C.Next()) : TText{};
      E.Extra = static_cast<std::uint32_t>(FSnapshot.Extras.size());
      const int Extras = E.Kind == KindLink || E.Kind == KindMeta ? 2 : E.Kind == KindPlain ? 0 : 1;
      for (int I = 0; I < Extras; ++I)
        FSnapshot.Extras.push_back(Text(C.Next()));
      FSnapshot.Elements.push_back(E);
    }
  }

  void ReadFrames(dom::array Array) {
    TCursor C(Array);
    while (!C.AtEnd()) {
      TFrame F;
      F.Name = Text(C.Next());
      F.Document = IndexOrError(C.Next(), 1, INT32_MAX, F.DocumentError);
      FSnapshot.Frames.push_back(F);
    }
  }

  void ReadDocuments(dom::array Array) {
    const auto Elements = static_cast<std::int64_t>(FSnapshot.Elements.size());
    const auto Frames = static_cast<std::int64_t>(FSnapshot.Frames.size());
    TCursor C(Array);
    while (!C.AtEnd()) {
      TDocument D;
      D.Url = Text(C.Next());
      D.Base = Text(C.Next());
      D.Title = Text(C.Next());
      D.Modified = Text(C.Next());
      D.Cookie = Text(C.Next());
      D.Body = IndexOrError(C.Next(), -1, Elements, D.BodyError);
      D.BodyText = Text(C.Next());
      D.First = static_cast<std::uint32_t>(Index(C.Next(), 0, Elements + 1));
      D.Count = static_cast<std::uint32_t>(Index(C.Next(), 0, Elements - D.First + 1));
      D.FrameFirst = static_cast<std::uint32_t>(Index(C.Next(), 0, Frames + 1));
      D.FrameCount = static_cast<std::uint32_t>(Index(C.Next(), 0, Frames - D.FrameFirst + 1));
      FSnapshot.Documents.push_back(D);
    }
    if (FSnapshot.Documents.empty())
      Malformed("文書がありません");
    for (std::size_t I = 0; I < FSnapshot.Documents.size(); ++I) {
      const TDocument& D = FSnapshot.Documents[I];
      for (std::uint32_t E = D.First; E < D.First + D.Count; ++E)
        FSnapshot.Elements[E].Document = static_cast<std::uint32_t>(I);
      if (D.Body >= 0)
        FSnapshot.Elements[static_cast<std::size_t>(D.Body)].BodyOf = static_cast<std::int32_t>(I);
    }
    for (const TFrame& F : FSnapshot.Frames)
      if (F.Document >= static_cast<std::int64_t>(FSnapshot.Documents.size()))
        Malformed("フレームの文書がありません");
  }

  // Each element's children as one run of the child table, in document order.
  void LinkChildren() {
    auto& Elements = FSnapshot.Elements;
    for (const TElement& E : Elements)
      if (E.Parent >= 0)
        ++Elements[static_cast<std::size_t>(E.Parent)].ChildCount;
    std::uint32_t Next = 0;
    for (TElement& E : Elements) {
      E.ChildFirst = Next;
      Next += E.ChildCount;
      E.ChildCount = 0;
    }
    FSnapshot.Children.resize(Next);
    for (std::size_t I = 0; I < Elements.size(); ++I) {
      const std::int32_t P = Elements[I].Parent;
      if (P < 0)
        continue;
      TElement& Parent = Elements[static_cast<std::size_t>(P)];
      FSnapshot.Children[Parent.ChildFirst + Parent.ChildCount++] = static_cast<std::uint32_t>(I);
    }
  }

  TSnapshot& FSnapshot;
};

std::int32_t IndexArgument(std::span<const Variant> Args) {
  if (Args.size() != 1)
    throw EOleError(DISP_E_BADINDEX, {});
  return Args[0].AsInteger();
}

std::u16string TagArgument(std::span<const Variant> Args) {
  if (Args.size() != 1)
    throw EOleError(E_INVALIDARG, {});
  return Args[0].AsString();
}

const TElement& TElementObject::Element() const {
  return FSnapshot->Elements[FIndex];
}

Variant TElementObject::Extra(std::uint32_t Offset) const {
  return FSnapshot->Value(FSnapshot->Extras[Element().Extra + Offset]);
}

Variant TElementObject::Href() const {
  const TText& Text = FSnapshot->Extras[Element().Extra];
  const std::u16string_view Value = FSnapshot->View(Text);
  if (Text.Failed || Value.empty() || Value[0] > u'\u0002')
    return FSnapshot->Value(Text);
  if (Value[0] == u'\u0002')
    return std::u16string(Value.substr(1));
  const TDocument& D = FSnapshot->Documents[Element().Document];
  return std::u16string(FSnapshot->View(D.Base)).append(Value.substr(1));
}

Variant TElementCollection::GetProperty(std::u16string_view Name) {
  if (SameName(Name, u"length"))
    return static_cast<std::int32_t>(FCount);
  RaiseMemberNotFound(Name);
}

Variant TElementCollection::CallMethod(std::u16string_view Name, std::span<const Variant> Args) {
  if (SameName(Name, u"item")) {
    const std::int32_t I = IndexArgument(Args);
    if (I < 0 || static_cast<std::uint32_t>(I) >= FCount)
      throw EOleError(DISP_E_BADINDEX, {});
    return FSnapshot->Share(FSnapshot->ElementObjects[At(static_cast<std::uint32_t>(I))]);
  }
  if (SameName(Name, u"tags"))
    return Tags(TagArgument(Args));
  RaiseMemberNotFound(Name);
}

// A run of the element table takes its elements from the index by tag: a single tag of that
// name (the usual case) gives a part of the index as it stands.
DispatchPtr TElementCollection::Tags(std::u16string_view TagName) const {
  std::vector<std::uint32_t> Matching;
  for (std::uint32_t T = 0; T < FSnapshot->Tags.size(); ++T)
    if (SameName(FSnapshot->Tags[T], TagName))
      Matching.push_back(T);
  if (FList)
    return ScannedTags(Matching);
  if (Matching.size() == 1)
    return Kept(*FSnapshot,
                TElementCollection(*FSnapshot, FSnapshot->TagRun(Matching[0], FFirst, FCount)));
  std::vector<std::uint32_t> List;
  for (const std::uint32_t T : Matching) {
    const auto Run = FSnapshot->TagRun(T, FFirst, FCount);
    List.insert(List.end(), Run.begin(), Run.end());
  }
  std::sort(List.begin(), List.end());
  return ListCollection(*FSnapshot, std::move(List));
}

DispatchPtr TElementCollection::ScannedTags(const std::vector<std::uint32_t>& Matching) const {
  std::vector<bool> Match(FSnapshot->Tags.size());
  for (const std::uint32_t T : Matching)
    Match[T] = true;
  std::vector<std::uint32_t> List;
  for (std::uint32_t I = 0; I < FCount; ++I)
    if (Match[FSnapshot->Elements[At(I)].Tag])
      List.push_back(At(I));
  return ListCollection(*FSnapshot, std::move(List));
}

// Members by length first: the analysis reads several members of every element.
Variant TElementObject::GetProperty(std::u16string_view Name) {
  const TElement& E = Element();
  switch (Name.size()) {
  case 2:
    if (SameName(Name, u"id"))
      return FSnapshot->Value(E.Id);
    break;
  case 3:
    if (E.Kind == KindImage && SameName(Name, u"alt"))
      return Extra(0);
    break;
  case 4:
    if (SameName(Name, u"name"))
      return FSnapshot->Value(E.Name);
    if (E.Kind == KindLink && SameName(Name, u"href"))
      return Href();
    break;
  case 7:
    if (SameName(Name, u"tagname"))
      return FSnapshot->Tags[E.Tag];
    if (E.Kind == KindMeta && SameName(Name, u"content"))
      return Extra(1);
    break;
  case 8:
    if (SameName(Name, u"children"))
      return FSnapshot->Share(FSnapshot->ChildCollections[FIndex]);
    break;
  case 9:
    if (SameName(Name, u"classname"))
      return FSnapshot->Value(E.Class);
    if (SameName(Name, u"innerText")) {
      if (E.Kind == KindText || E.Kind == KindLink)
        return Extra(E.Kind == KindLink ? 1 : 0);
      if (E.BodyOf >= 0)
        return FSnapshot->Value(FSnapshot->Documents[static_cast<std::size_t>(E.BodyOf)].BodyText);
    }
    if (E.Kind == KindMeta && SameName(Name, u"httpequiv"))
      return Extra(0);
    break;
  default:
    break;
  }
  RaiseMemberNotFound(Name);
}

class TDocumentObject : public IDispatch {
public:
  TDocumentObject(TSnapshot& Snapshot, std::uint32_t Index) : FSnapshot(&Snapshot), FIndex(Index) {}
  Variant GetProperty(std::u16string_view Name) override;
  Variant CallMethod(std::u16string_view Name, std::span<const Variant>) override {
    RaiseMemberNotFound(Name);
  }

private:
  Variant FileSize() const {
    if (FIndex != 0 || !FSnapshot->FileSize)
      throw EOleError(E_FAIL, "ファイルサイズを読み取れません" +
                                  (FSnapshot->FileSizeError.empty() || FIndex != 0
                                       ? std::string()
                                       : ": " + FSnapshot->FileSizeError));
    const std::string Decimal = std::to_string(*FSnapshot->FileSize);
    return std::u16string(Decimal.begin(), Decimal.end());
  }
  TSnapshot* FSnapshot;
  std::uint32_t FIndex;
};

class TFrameWindow : public IDispatch {
public:
  TFrameWindow(TSnapshot& Snapshot, std::uint32_t Index) : FSnapshot(&Snapshot), FIndex(Index) {}
  Variant GetProperty(std::u16string_view Name) override {
    const TFrame& F = FSnapshot->Frames[FIndex];
    if (SameName(Name, u"name"))
      return FSnapshot->Value(F.Name);
    if (SameName(Name, u"document")) {
      if (F.Document < 0)
        FSnapshot->Value(F.DocumentError);
      return Kept(*FSnapshot, TDocumentObject(*FSnapshot, static_cast<std::uint32_t>(F.Document)));
    }
    RaiseMemberNotFound(Name);
  }
  Variant CallMethod(std::u16string_view Name, std::span<const Variant>) override {
    RaiseMemberNotFound(Name);
  }

private:
  TSnapshot* FSnapshot;
  std::uint32_t FIndex;
};

class TFrameCollection : public IDispatch {
public:
  TFrameCollection(TSnapshot& Snapshot, std::uint32_t First, std::uint32_t Count)
      : FSnapshot(&Snapshot), FFirst(First), FCount(Count) {}
  Variant GetProperty(std::u16string_view Name) override {
    if (SameName(Name, u"length"))
      return static_cast<std::int32_t>(FCount);
    RaiseMemberNotFound(Name);
  }
  Variant CallMethod(std::u16string_view Name, std::span<const Variant> Args) override {
    if (!SameName(Name, u"item"))
      RaiseMemberNotFound(Name);
    const std::int32_t I = IndexArgument(Args);
    if (I < 0 || static_cast<std::uint32_t>(I) >= FCount)
      throw EOleError(DISP_E_BADINDEX, {});
    return Kept(*FSnapshot, TFrameWindow(*FSnapshot, FFirst + static_cast<std::uint32_t>(I)));
  }

private:
  TSnapshot* FSnapshot;
  std::uint32_t FFirst, FCount;
};

Variant TDocumentObject::GetProperty(std::u16string_view Name) {
  const TDocument& D = FSnapshot->Documents[FIndex];
  if (SameName(Name, u"body")) {
    if (D.Body < 0)
      return D.BodyError.Failed ? FSnapshot->Value(D.BodyError) : Variant::Null();
    return FSnapshot->Share(FSnapshot->ElementObjects[static_cast<std::size_t>(D.Body)]);
  }
  if (SameName(Name, u"all"))
    return Kept(*FSnapshot, TElementCollection(*FSnapshot, D.First, D.Count));
  if (SameName(Name, u"frames"))
    return Kept(*FSnapshot, TFrameCollection(*FSnapshot, D.FrameFirst, D.FrameCount));
  if (SameName(Name, u"URL"))
    return FSnapshot->Value(D.Url);
  if (SameName(Name, u"title"))
    return FSnapshot->Value(D.Title);
  if (SameName(Name, u"LastModified"))
    return FSnapshot->Value(D.Modified);
  if (SameName(Name, u"Cookie"))
    return FSnapshot->Value(D.Cookie);
  if (SameName(Name, u"FileSize"))
    return FileSize();
  RaiseMemberNotFound(Name);
}

} // namespace

DispatchPtr BuildDocumentSnapshot(const std::string& Json, std::optional<std::uint64_t> FileSize,
                                  const std::string& FileSizeError) {
  auto Snapshot = std::make_shared<TSnapshot>();
  try {
    TParser(*Snapshot).Parse(Json);
  } catch (const simdjson::simdjson_error& E) {
    Malformed(E.what());
  }
  Snapshot->BuildObjects();
  Snapshot->FileSize = FileSize;
  Snapshot->FileSizeError = FileSizeError;
  return Kept(*Snapshot, TDocumentObject(*Snapshot, 0));
}

} // namespace Quorvel
