#pragma once

#include "engine/snapshot/AnswerFormat.h"
#include "platform/CleanText.h"
#include "platform/Dispatch.h"
#include "platform/ElementPlace.h"
#include "platform/ElementRun.h"
#include "platform/OleError.h"
#include "platform/WideString.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The tables of one snapshot as the parser fills them, and the objects that answer the
// late-bound reads from them.
namespace Quorvel::SnapshotData {

// A value read in the page, or the text of its failure.
struct TText {
  std::uint32_t Offset = 0;
  std::uint32_t Length = 0;
  bool Failed = false;
};

using AnswerFormat::TKind;

struct TElement {
  std::int32_t Parent = -1;
  std::uint32_t Tag = 0;
  TKind Kind = AnswerFormat::KindPlain;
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
  // A long body text that came apart from the answer; BodyText is empty then.
  std::u16string LongBodyText;
  // Its clean form, made as it came, until the body gives it away.
  std::unique_ptr<TCleanText> LongBodyClean;
  std::uint32_t First = 0, Count = 0, FrameFirst = 0, FrameCount = 0;
};

struct TFrame {
  TText Name;
  std::int64_t Document = -1;
  TText DocumentError;
};

struct TSnapshot;

// Where each element and frame of a snapshot stood, kept apart from the snapshot so that it
// outlives the snapshot at a small part of its size. Entries: the elements by their index,
// then the frames after them.
struct TPlaceTable final : IPlaceTable {
  std::uint64_t Mark = 0;
  std::vector<std::u16string> Tags;
  // Per element: its parent, its index among its parent's (or its document's) element
  // children, its tag and its document.
  std::vector<std::int32_t> Parent;
  std::vector<std::uint32_t> Index;
  std::vector<std::uint32_t> Tag;
  std::vector<std::uint32_t> Document;
  // Per document, the frame that holds it (-1 for the page itself); per frame, its document
  // and its index among that document's frames.
  std::vector<std::int64_t> HeldBy;
  std::vector<std::uint32_t> FrameOwner;
  std::vector<std::uint32_t> FrameIndex;

  std::optional<TElementPlace> PlaceOf(std::uint32_t Entry) const override;

private:
  std::vector<std::uint32_t> FramesTo(std::uint32_t Held) const;
};

// An entry of one of the snapshot's tables as an object with members and no methods.
class TSnapshotEntry : public IDispatch, public IPlacedObject, public IFixedModel {
public:
  TSnapshotEntry(TSnapshot& Snapshot, std::uint32_t Index) : FSnapshot(&Snapshot), FIndex(Index) {}
  Variant CallMethod(std::u16string_view Name, std::span<const Variant>) override {
    RaiseMemberNotFound(Name);
  }
  std::uint32_t PlaceEntry() const override { return NoEntry; }
  std::shared_ptr<const IPlaceTable> PlaceTable() const override;

protected:
  TSnapshot* FSnapshot;
  std::uint32_t FIndex;
};

class TElementObject : public TSnapshotEntry, public ICleanTextSource {
public:
  using TSnapshotEntry::TSnapshotEntry;
  Variant GetProperty(std::u16string_view Name) override;
  std::unique_ptr<TCleanText> TakeCleanText(std::u16string_view Name) override;
  std::uint32_t PlaceEntry() const override { return FIndex; }

private:
  const TElement& Element() const;
  Variant Extra(std::uint32_t Offset) const;
  Variant Href() const;
};

// Elements in document order: a run of the element table, or a list of element indexes.
class TElementCollection : public IDispatch, public IElementRun {
public:
  TElementCollection(TSnapshot& Snapshot, std::uint32_t First, std::uint32_t Count)
      : FSnapshot(&Snapshot), FFirst(First), FCount(Count) {}
  TElementCollection(TSnapshot& Snapshot, std::span<const std::uint32_t> List)
      : FSnapshot(&Snapshot), FList(List.data()), FCount(static_cast<std::uint32_t>(List.size())) {}
  Variant GetProperty(std::u16string_view Name) override;
  Variant CallMethod(std::u16string_view Name, std::span<const Variant> Args) override;
  std::uint32_t Count() const override { return FCount; }
  std::uint32_t ElementAt(std::uint32_t Index) const override { return At(Index); }
  std::u16string_view TagName(std::uint32_t Element) const override;
  std::optional<std::u16string_view> Attribute(std::uint32_t Element,
                                               TElementAttribute Which) const override;
  const IElementRun& Children(std::uint32_t Element) const override;
  std::uint32_t PlaceEntry(std::uint32_t Element) const override { return Element; }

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
  std::unique_ptr<char16_t[]> Arena;
  std::size_t ArenaUsed = 0;
  std::size_t ArenaSize = 0;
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
  std::shared_ptr<TPlaceTable> Places;
  // Guards the one change a snapshot knows: a clean body text given away.
  std::mutex CleanTextTaken;

  std::u16string_view View(const TText& T) const { return {Arena.get() + T.Offset, T.Length}; }
  Variant Value(const TText& T) const {
    if (T.Failed)
      throw EOleError(DISP_E_EXCEPTION, Utf16ToUtf8(View(T)));
    return std::u16string(View(T));
  }
  Variant BodyText(const TDocument& D) const {
    return D.LongBodyText.empty() ? Value(D.BodyText) : Variant(D.LongBodyText);
  }
  // A share of the snapshot counted apart for each thread that reads it: threads reading one
  // snapshot at once would otherwise count every object they pass on one shared counter and
  // wait on each other for it at every step.
  std::shared_ptr<TSnapshot> Anchor();
  DispatchPtr Share(IDispatch& Object) { return DispatchPtr(Anchor(), &Object); }
  std::span<const std::uint32_t> TagRun(std::uint32_t Tag, std::uint32_t First,
                                        std::uint32_t Count) const {
    const std::uint32_t* Begin = ByTag.data() + TagFirst[Tag];
    const std::uint32_t* End = ByTag.data() + TagFirst[Tag + 1];
    const std::uint32_t* Low = std::lower_bound(Begin, End, First);
    return {Low, std::lower_bound(Low, End, First + Count)};
  }
  // The objects, the index by tag and the places, once the tables are read; the reading is
  // named Mark in the places.
  void BuildTables(std::uint64_t Mark);

private:
  void BuildElementObjects();
  void BuildChildCollections();
  void BuildTagIndex();
  void BuildPlaces(std::uint64_t Mark);
};

// The snapshot's document Index as an object that keeps the snapshot alive.
DispatchPtr DocumentObject(TSnapshot& Snapshot, std::uint32_t Index);

} // namespace Quorvel::SnapshotData
