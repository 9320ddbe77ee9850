/*
 * Turns the JSON answer read from a page into a tree of dispatch objects that scripts can walk
 * like a live document. TParser fills the flat tables of one TSnapshot in the order tags,
 * documents, frames, elements, then checks the ranges and links the children; BuildObjects makes
 * the per-element objects from the finished tables. After that the objects only read the tables,
 * by index. They hold plain pointers to the snapshot, so each pointer handed out also carries a
 * share of it: Share for objects the snapshot owns, Kept and ListCollection for those made on
 * demand. A read that failed in the page is stored as text and raised when a caller asks for that
 * member.
 */
#include "engine/SnapshotModel.h"

#include "engine/SnapshotReader.h"

#include "platform/OleError.h"
#include "platform/WideString.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

namespace Quorvel {

namespace {

// A value read in the page, or the text of its failure.
struct TText {
  // Offset and Length count UTF-16 units in the snapshot's arena. The default of 0 and 0 reads as
  // an empty string, which is how a null or an absent value is kept.
  std::uint32_t Offset = 0;
  std::uint32_t Length = 0;
  bool Failed = false;
};

// The numbers are part of the answer's format: ReadTags casts them straight from the JSON. The
// kind decides how many extra values follow an element and which members it answers to, so a new
// kind must be added in ReadElementValues and GetProperty together.
enum TKind : std::uint8_t { KindPlain, KindText, KindLink, KindImage, KindMeta };

struct TElement {
  // Index of the parent in the element table, or -1 for the outermost elements of a document. A
  // parent stands before its children in the table.
  std::int32_t Parent = -1;
  std::uint32_t Tag = 0;
  TKind Kind = KindPlain;
  TText Name, Id, Class;
  // Index in Extras of the first value that belongs to this element's kind: address and text for a
  // link, http-equiv and content for a meta, one value for an image or a text element. It has no
  // meaning for a plain element, which adds no values.
  std::uint32_t Extra = 0;
  std::uint32_t ChildFirst = 0;
  std::uint32_t ChildCount = 0;
  // The document this element is the body of, or -1; it lets innerText on the body return the text
  // stored with the document.
  std::int32_t BodyOf = -1;
  std::uint32_t Document = 0;
};

// First and Count mark the document's run in the element table, FrameFirst and FrameCount its run
// in the frame table. The strings of TText stay in the arena, so copying a document is cheap.
struct TDocument {
  TText Url, Base, Title, Modified, Cookie;
  // An element index, or -1 both when there is no body and when reading it failed;
  // BodyError.Failed tells the two apart.
  std::int64_t Body = -1;
  TText BodyError;
  TText BodyText;
  std::uint32_t First = 0, Count = 0, FrameFirst = 0, FrameCount = 0;
};

struct TFrame {
  TText Name;
  // From 1 up, since document 0 is the top one and lies in no frame. -1 means the document could
  // not be read, and DocumentError then holds the reason.
  std::int64_t Document = -1;
  TText DocumentError;
};

struct TSnapshot;

// An entry of one of the snapshot's tables as an object with members and no methods.
class TSnapshotEntry : public IDispatch {
public:
  TSnapshotEntry(TSnapshot& Snapshot, std::uint32_t Index) : FSnapshot(&Snapshot), FIndex(Index) {}
  Variant CallMethod(std::u16string_view Name, std::span<const Variant>) override {
    RaiseMemberNotFound(Name);
  }

protected:
  // A plain pointer on purpose of ownership: the snapshot stores such entries in its own vectors,
  // and a shared pointer here would make it keep itself alive for good.
  TSnapshot* FSnapshot;
  std::uint32_t FIndex;
};

class TElementObject : public TSnapshotEntry {
public:
  using TSnapshotEntry::TSnapshotEntry;
  Variant GetProperty(std::u16string_view Name) override;

private:
  const TElement& Element() const;
  Variant Extra(std::uint32_t Offset) const;
  Variant Href() const;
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
  // Points into memory owned elsewhere, the snapshot's tables or a TListed, which must outlive the
  // collection. Null means a run starting at FFirst; an empty list may give null as well, and with
  // FCount 0 both readings are empty.
  const std::uint32_t* FList = nullptr;
  std::uint32_t FFirst = 0;
  std::uint32_t FCount = 0;
};

// The snapshot owns one object per element and one children collection per element, so
// that the reads of a walk hand out shares of the snapshot instead of new objects.
struct TSnapshot : std::enable_shared_from_this<TSnapshot> {
  // Allocated once at full size and not moved afterwards, so views into it stay valid as long as
  // the snapshot. Only the first ArenaUsed units have been written.
  std::unique_ptr<char16_t[]> Arena;
  std::size_t ArenaUsed = 0;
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

  std::u16string_view View(const TText& T) const { return {Arena.get() + T.Offset, T.Length}; }
  // The one place where a stored failure turns into an exception: the text of a failed read is the
  // message, not the value.
  Variant Value(const TText& T) const {
    if (T.Failed)
      throw EOleError(DISP_E_EXCEPTION, Utf16ToUtf8(View(T)));
    return std::u16string(View(T));
  }
  // Makes a pointer to Object that shares ownership of the whole snapshot, with no allocation.
  // Object must be part of this snapshot.
  DispatchPtr Share(IDispatch& Object) { return DispatchPtr(shared_from_this(), &Object); }
  // The indexes of one tag are ascending, so two binary searches cut out those within First to
  // First + Count. With the indexes 2, 5, 9 and a run of 4 elements from 3, the bounds are 3 and 7
  // and only 5 remains.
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
  // Keep holds the snapshot for as long as anybody holds the object; the returned pointer aims at
  // Object but counts references on the holder.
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
    // Collection takes the address of the member List, not of the argument, so List must stay
    // declared before it and the holder must not be copied or moved. make_shared builds it in its
    // final place.
    TListed(std::shared_ptr<TSnapshot> S, std::vector<std::uint32_t> L)
        : Keep(std::move(S)), List(std::move(L)), Collection(*Keep, List) {}
    std::shared_ptr<TSnapshot> Keep;
    std::vector<std::uint32_t> List;
    TElementCollection Collection;
  };
  auto Holder = std::make_shared<TListed>(Snapshot.shared_from_this(), std::move(List));
  return DispatchPtr(Holder, &Holder->Collection);
}

// Sorts the elements by tag with a counting sort and makes their objects. It needs the parsed and
// linked tables, and Children, ByTag and the object vectors must not grow afterwards, because
// collections and handed out pointers refer into them.
void TSnapshot::BuildObjects() {
  TagFirst.assign(Tags.size() + 1, 0);
  for (const TElement& E : Elements)
    ++TagFirst[E.Tag + 1];
  // The counts, stored one place late, become start positions. Elements with tags 0, 1, 0 give 0,
  // 2, 1 and then 0, 2, 3, so ByTag ends as 0, 2, 1.
  for (std::size_t T = 1; T < TagFirst.size(); ++T)
    TagFirst[T] += TagFirst[T - 1];
  // A separate write position for each tag, since TagFirst itself must keep the starts for TagRun.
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

// Reads the flat tables of the answer into a snapshot. Every string goes into the arena,
// which has a unit for each byte of the answer: a string never takes more.
class TParser {
public:
  TParser(TSnapshot& Snapshot, std::string_view Json) : FSnapshot(Snapshot), FReader(Json) {
    // Offsets and lengths in TText are 32 bits wide, and the arena has one unit per byte of the
    // answer, so this limit keeps them from being cut short.
    if (Json.size() > UINT32_MAX)
      RaiseMalformedAnswer("文書が大きすぎます");
    FSnapshot.Arena = std::make_unique_for_overwrite<char16_t[]>(Json.size());
  }

  // The order of the sections matters: frames are checked against the number of documents, and
  // elements need both the kinds of the tags and the starts of the documents. The final checks run
  // before LinkChildren and before any object exists.
  void Parse() {
    FReader.BeginObject();
    FReader.Key("t");
    ReadTags();
    FReader.Key("d");
    ReadDocuments();
    FReader.Key("f");
    ReadFrames();
    FReader.Key("e");
    ReadElements();
    FReader.EndObject();
    FReader.End();
    CheckDocuments();
    LinkChildren();
  }

private:
  // Appends the string at the reader to the arena and returns its place. Anything but a string is
  // refused, so null and failures have to be handled by Text.
  TText Add() {
    if (!FReader.AtString())
      RaiseMalformedAnswer("文字列がありません");
    const std::size_t Offset = FSnapshot.ArenaUsed;
    const std::size_t Length = FReader.String(FSnapshot.Arena.get() + Offset);
    FSnapshot.ArenaUsed += Length;
    return {static_cast<std::uint32_t>(Offset), static_cast<std::uint32_t>(Length), false};
  }

  // Accepts three forms: a string, null for an empty text, and an object with the single key "x"
  // whose string is the message of a failed read.
  TText Text() {
    if (FReader.AtObject()) {
      FReader.BeginObject();
      FReader.Key("x");
      TText Failure = Add();
      Failure.Failed = true;
      FReader.EndObject();
      return Failure;
    }
    if (FReader.AtNull()) {
      FReader.Null();
      return {};
    }
    return Add();
  }

  // The next value of the current table entry.
  TText NextText() {
    FReader.Item();
    return Text();
  }

  // Low is included and High is not. A number outside the range ends the parse, which lets later
  // code use the result as a table index.
  std::int64_t Index(std::int64_t Low, std::int64_t High) {
    const std::int64_t I = FReader.Integer();
    if (I < Low || I >= High)
      RaiseMalformedAnswer("番号が範囲外です");
    return I;
  }

  std::int64_t NextIndex(std::int64_t Low, std::int64_t High) {
    FReader.Item();
    return Index(Low, High);
  }

  // An index into a table, or the failure of the read that should have given it.
  std::int64_t NextIndexOrError(std::int64_t Low, std::int64_t High, TText& Error) {
    FReader.Item();
    if (FReader.AtObject()) {
      Error = Text();
      return -1;
    }
    return Index(Low, High);
  }

  void ReadTags() {
    FReader.BeginArray();
    while (FReader.NextItem()) {
      FSnapshot.Tags.emplace_back(FSnapshot.View(Add()));
      // Tags and TagKinds grow together, so one tag number serves both. The upper bound is one
      // past the last kind.
      FSnapshot.TagKinds.push_back(static_cast<TKind>(NextIndex(KindPlain, KindMeta + 1)));
    }
  }

  // The ranges are checked once the elements and frames are known.
  void ReadDocuments() {
    FReader.BeginArray();
    while (FReader.NextItem()) {
      TDocument D;
      D.Url = Text();
      D.Base = NextText();
      D.Title = NextText();
      D.Modified = NextText();
      D.Cookie = NextText();
      // The body may be -1 for a document without one, or an object with the failure.
      D.Body = NextIndexOrError(-1, INT32_MAX, D.BodyError);
      D.BodyText = NextText();
      D.First = static_cast<std::uint32_t>(NextIndex(0, INT32_MAX));
      D.Count = static_cast<std::uint32_t>(NextIndex(0, INT32_MAX));
      D.FrameFirst = static_cast<std::uint32_t>(NextIndex(0, INT32_MAX));
      D.FrameCount = static_cast<std::uint32_t>(NextIndex(0, INT32_MAX));
      FSnapshot.Documents.push_back(D);
    }
    if (FSnapshot.Documents.empty())
      RaiseMalformedAnswer("文書がありません");
  }

  void ReadFrames() {
    FReader.BeginArray();
    while (FReader.NextItem()) {
      TFrame F;
      F.Name = Text();
      // Starting at 1 keeps a frame from leading to the top document. As -1 is refused as a plain
      // number, a negative Document can only come from a failure, with DocumentError set.
      F.Document = NextIndexOrError(1, static_cast<std::int64_t>(FSnapshot.Documents.size()),
                                    F.DocumentError);
      FSnapshot.Frames.push_back(F);
    }
  }

  // Every element takes at least two bytes of the answer. An element's parent is the element
  // open after closing as many as its number says, counted from the element before it; each
  // document's first element opens afresh.
  void ReadElements() {
    std::size_t Expected = 0;
    std::vector<std::uint32_t> Starts;
    for (const TDocument& D : FSnapshot.Documents) {
      Expected += D.Count;
      Starts.push_back(D.First);
    }
    std::sort(Starts.begin(), Starts.end());
    // The counts come from the answer and are not checked yet; the bytes left put a ceiling on the
    // memory a wrong count can ask for.
    FSnapshot.Elements.reserve(std::min(Expected, FReader.Remaining() / 2));
    auto Start = Starts.begin();
    std::vector<std::int32_t> Open;
    FReader.BeginArray();
    while (FReader.NextItem()) {
      const auto Own = static_cast<std::uint32_t>(FSnapshot.Elements.size());
      // Several documents may share a start, for instance when one is empty, so every start up to
      // this element is passed. Clearing Open keeps an element from getting a parent in the
      // preceding document.
      for (; Start != Starts.end() && *Start <= Own; ++Start)
        if (*Start == Own)
          Open.clear();
      // One number packs three values: the low two bits say how many elements to close, the next
      // three which of name, id and class follow, and the rest is the tag. So 173, which is 5 * 32
      // + 3 * 4 + 1, means tag 5 with name and id, after closing one element.
      const std::int64_t Place = Index(0, INT64_MAX);
      // A 3 stands for three or more, and the real count follows as the next value.
      const std::int64_t Up = Place % 4 < 3 ? Place % 4 : NextIndex(3, INT32_MAX);
      if (static_cast<std::uint64_t>(Up) > Open.size())
        RaiseMalformedAnswer("親の要素がありません");
      // The element before this one is still on the stack, so 0 makes it the parent and 1 makes
      // the new element its sibling. With 0, 1, 2 open, closing two leaves 0 as the parent of
      // element 3.
      Open.resize(Open.size() - static_cast<std::size_t>(Up));
      TElement E;
      E.Parent = Open.empty() ? -1 : Open.back();
      Open.push_back(static_cast<std::int32_t>(Own));
      if (Place / 32 >= static_cast<std::int64_t>(FSnapshot.Tags.size()))
        RaiseMalformedAnswer("番号が範囲外です");
      E.Tag = static_cast<std::uint32_t>(Place / 32);
      E.Kind = FSnapshot.TagKinds[E.Tag];
      ReadElementValues(E, Place / 4 % 8);
      FSnapshot.Elements.push_back(E);
    }
  }

  // The values come in a fixed order, name, id, class and then the extras, and bits 1, 2 and 4 of
  // Present tell which of the first three are there. The extras have no such bits: their number
  // follows from the kind alone.
  void ReadElementValues(TElement& E, std::int64_t Present) {
    E.Name = Present & 1 ? NextText() : TText{};
    E.Id = Present & 2 ? NextText() : TText{};
    E.Class = Present & 4 ? NextText() : TText{};
    E.Extra = static_cast<std::uint32_t>(FSnapshot.Extras.size());
    const int Extras = E.Kind == KindLink || E.Kind == KindMeta ? 2 : E.Kind == KindPlain ? 0 : 1;
    for (int I = 0; I < Extras; ++I)
      FSnapshot.Extras.push_back(NextText());
    if (E.Kind == KindLink && !IsLinkAddress(FSnapshot.Extras[E.Extra]))
      RaiseMalformedAnswer("リンクのアドレスに印がありません");
  }

  // Href takes the first character as the marker without looking again, so an empty address or an
  // unknown marker must be stopped here. A failed read passes, as Href raises it before it looks
  // at the marker.
  bool IsLinkAddress(const TText& Href) const {
    const std::u16string_view Value = FSnapshot.View(Href);
    return Href.Failed || (!Value.empty() &&
                           std::u16string_view(u"=+#").find(Value[0]) != std::u16string_view::npos);
  }

  // Checks the ranges that could not be checked while the documents were read, then notes in each
  // element its document, which Href needs to complete an address, and in each body the document
  // whose text it returns.
  void CheckDocuments() {
    const std::uint64_t Elements = FSnapshot.Elements.size();
    const std::uint64_t Frames = FSnapshot.Frames.size();
    for (std::size_t I = 0; I < FSnapshot.Documents.size(); ++I) {
      const TDocument& D = FSnapshot.Documents[I];
      if (D.Body >= static_cast<std::int64_t>(Elements) ||
          std::uint64_t{D.First} + D.Count > Elements ||
          std::uint64_t{D.FrameFirst} + D.FrameCount > Frames)
        RaiseMalformedAnswer("番号が範囲外です");
      for (std::uint32_t E = D.First; E < D.First + D.Count; ++E)
        FSnapshot.Elements[E].Document = static_cast<std::uint32_t>(I);
      if (D.Body >= 0)
        FSnapshot.Elements[static_cast<std::size_t>(D.Body)].BodyOf = static_cast<std::int32_t>(I);
    }
    CheckFrameTree();
  }

  // The frames make a tree of documents, as the page found them one after the other: each frame
  // belongs to one document, and each document but the first is the document of one frame of
  // an earlier document. Anything else could make the walk of the frames endless.
  void CheckFrameTree() {
    std::vector<std::int64_t> Owner(FSnapshot.Frames.size(), -1);
    for (std::size_t I = 0; I < FSnapshot.Documents.size(); ++I) {
      const TDocument& D = FSnapshot.Documents[I];
      for (std::uint32_t F = D.FrameFirst; F < D.FrameFirst + D.FrameCount; ++F) {
        if (Owner[F] >= 0)
          RaiseMalformedAnswer("フレームの持ち主が二つあります");
        Owner[F] = static_cast<std::int64_t>(I);
      }
    }
    std::vector<bool> Framed(FSnapshot.Documents.size());
    for (std::size_t F = 0; F < FSnapshot.Frames.size(); ++F) {
      const std::int64_t Document = FSnapshot.Frames[F].Document;
      if (Document < 0)
        continue;
      // A frame may only lead to a later document than the one it belongs to: from document 2 to
      // 3, but not to 2 or 1. The number rises with every step down, so a walk must end, and
      // Framed keeps two frames from sharing a document.
      if (Document <= Owner[F] || Framed[static_cast<std::size_t>(Document)])
        RaiseMalformedAnswer("フレームの文書が不正です");
      Framed[static_cast<std::size_t>(Document)] = true;
    }
  }

  // Each element's children as one run of the child table, in document order.
  void LinkChildren() {
    // ChildCount serves twice: first as the total that fixes where each run starts, then, set back
    // to zero, as the write position that ends at the total again. Parents -1, 0, 0, 1 give the
    // counts 2, 1, 0, 0, the starts 0, 2, 3, 3 and the children 1, 2, 3.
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
  TAnswerReader FReader;
};

// A wrong number of arguments counts as a bad index here, while TagArgument reports it as an
// invalid argument.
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

// Offset counts within the element's own values, so the caller must have checked the kind first;
// otherwise the read would land in another element's values.
Variant TElementObject::Extra(std::uint32_t Offset) const {
  return FSnapshot->Value(FSnapshot->Extras[Element().Extra + Offset]);
}

// A link address comes as a marker and the rest: "=" the address as it stands, "+" the rest
// of an address in the document's folder, "#" the fragment of one into the document itself.
Variant TElementObject::Href() const {
  const TText& Text = FSnapshot->Extras[Element().Extra];
  if (Text.Failed)
    return FSnapshot->Value(Text);
  const std::u16string_view Value = FSnapshot->View(Text);
  const std::u16string_view Rest = Value.substr(1);
  if (Value[0] == u'=')
    return std::u16string(Rest);
  const TDocument& D = FSnapshot->Documents[Element().Document];
  const std::u16string_view Url = FSnapshot->View(D.Url);
  // With the document at "a/b.htm#x" and the base "a/", "+c.htm" gives "a/c.htm" and "#top" gives
  // "a/b.htm#top". The old fragment is cut off first, and a URL without one is taken whole.
  std::u16string Address(Value[0] == u'+' ? FSnapshot->View(D.Base)
                                          : Url.substr(0, Url.find(u'#')));
  if (Value[0] == u'#')
    Address += u'#';
  return Address.append(Rest);
}

Variant TElementCollection::GetProperty(std::u16string_view Name) {
  if (SameName(Name, u"length"))
    return static_cast<std::int32_t>(FCount);
  RaiseMemberNotFound(Name);
}

Variant TElementCollection::CallMethod(std::u16string_view Name, std::span<const Variant> Args) {
  if (SameName(Name, u"item")) {
    const std::int32_t I = IndexArgument(Args);
    // The sign is tested before the cast, which would turn a negative index into a large positive
    // one. Asking twice for the same item gives the same object.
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
  // The result points into ByTag, so nothing is copied. It is a list and no longer a run, so a
  // further tags call on it goes through ScannedTags.
  if (Matching.size() == 1)
    return Kept(*FSnapshot,
                TElementCollection(*FSnapshot, FSnapshot->TagRun(Matching[0], FFirst, FCount)));
  std::vector<std::uint32_t> List;
  for (const std::uint32_t T : Matching) {
    const auto Run = FSnapshot->TagRun(T, FFirst, FCount);
    List.insert(List.end(), Run.begin(), Run.end());
  }
  // The runs were appended tag by tag; sorting the indexes restores document order. If no tag
  // matched, the list is empty and so is the collection, without an error.
  std::sort(List.begin(), List.end());
  return ListCollection(*FSnapshot, std::move(List));
}

// For collections over a list, whose elements need not be neighbours in the table. It looks at
// each one and keeps the order of the list.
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
  // A new member must go under the case of its exact length, or it will not be found. A member
  // that exists only for another kind, such as alt on a link, ends in the same error as an unknown
  // name.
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
      // Text elements and links carry their own text, a link after its address; the body takes the
      // text of its document. Other elements have no innerText and raise the error at the end.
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

class TDocumentObject : public TSnapshotEntry {
public:
  using TSnapshotEntry::TSnapshotEntry;
  Variant GetProperty(std::u16string_view Name) override;

private:
  Variant FileSize() const {
    // The size is known for the top document only, so for a document in a frame the stored error
    // is left out of the message. The size itself is returned as decimal text, 2048 as "2048".
    if (FIndex != 0 || !FSnapshot->FileSize)
      throw EOleError(E_FAIL, "ファイルサイズを読み取れません" +
                                  (FSnapshot->FileSizeError.empty() || FIndex != 0
                                       ? std::string()
                                       : ": " + FSnapshot->FileSizeError));
    const std::string Decimal = std::to_string(*FSnapshot->FileSize);
    return std::u16string(Decimal.begin(), Decimal.end());
  }
};

class TFrameWindow : public TSnapshotEntry {
public:
  using TSnapshotEntry::TSnapshotEntry;
  Variant GetProperty(std::u16string_view Name) override {
    const TFrame& F = FSnapshot->Frames[FIndex];
    if (SameName(Name, u"name"))
      return FSnapshot->Value(F.Name);
    if (SameName(Name, u"document")) {
      // Value raises the stored failure here, so a negative number does not reach the cast below.
      if (F.Document < 0)
        FSnapshot->Value(F.DocumentError);
      return Kept(*FSnapshot, TDocumentObject(*FSnapshot, static_cast<std::uint32_t>(F.Document)));
    }
    RaiseMemberNotFound(Name);
  }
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
    // A failed read raises its message, a document without a body gives Null, and otherwise the
    // caller gets the object the snapshot owns for that element.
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

// The snapshot has to be owned by a shared pointer before any object is handed out, and it must
// stay at its address, because BuildObjects stores pointers to it. A malformed answer raises out
// of Parse before that. Document 0 exists, since ReadDocuments refuses an empty table.
DispatchPtr BuildDocumentSnapshot(std::string_view Json, std::optional<std::uint64_t> FileSize,
                                  const std::string& FileSizeError) {
  auto Snapshot = std::make_shared<TSnapshot>();
  TParser(*Snapshot, Json).Parse();
  Snapshot->BuildObjects();
  Snapshot->FileSize = FileSize;
  Snapshot->FileSizeError = FileSizeError;
  return Kept(*Snapshot, TDocumentObject(*Snapshot, 0));
}

} // namespace Quorvel
