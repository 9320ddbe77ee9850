/*
 * Answers late-bound member reads from the tables of one parsed snapshot, without going back to
 * the page. An object is little more than a snapshot pointer and an index; element objects and
 * child collections are built once and shared, while documents, frames and filtered collections
 * are made on demand with a reference that keeps the snapshot alive. BuildTables has to run after
 * the parsed tables are filled and before elements, tags or places are asked for, and the tables
 * must not change afterwards, since the objects point into them.
 */
#include "engine/snapshot/SnapshotObjects.h"

#include "platform/WorkerThreads.h"

namespace Quorvel::SnapshotData {

using namespace AnswerFormat;

namespace {

// An object that keeps the snapshot alive, for the objects made on demand.
template <typename T> DispatchPtr Kept(TSnapshot& Snapshot, T Object) {
  // Keep stands before Object so that it is destroyed after it: Object holds only a bare pointer
  // to the snapshot.
  struct TKept {
    TKept(std::shared_ptr<TSnapshot> S, T O) : Keep(std::move(S)), Object(std::move(O)) {}
    std::shared_ptr<TSnapshot> Keep;
    T Object;
  };
  auto Holder = std::make_shared<TKept>(Snapshot.Anchor(), std::move(Object));
  // Points at the inner object but shares ownership of the whole holder, so the snapshot lives as
  // long as the result does.
  return DispatchPtr(Holder, &Holder->Object);
}

// A collection over its own list of element indexes.
DispatchPtr ListCollection(TSnapshot& Snapshot, std::vector<std::uint32_t> List) {
  // The order of the members matters: Collection is built from Keep and over the List member, so
  // both must be ready before it and outlive it.
  struct TListed {
    TListed(std::shared_ptr<TSnapshot> S, std::vector<std::uint32_t> L)
        : Keep(std::move(S)), List(std::move(L)), Collection(*Keep, List) {}
    std::shared_ptr<TSnapshot> Keep;
    std::vector<std::uint32_t> List;
    TElementCollection Collection;
  };
  auto Holder = std::make_shared<TListed>(Snapshot.Anchor(), std::move(List));
  return DispatchPtr(Holder, &Holder->Collection);
}

// Checks only the number of arguments; a negative index passes through and is refused by the
// callers' range checks.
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

} // namespace

const TElement& TElementObject::Element() const {
  return FSnapshot->Elements[FIndex];
}

// The texts peculiar to an element's kind lie side by side in Extras: a link has its address at 0
// and its text at 1, a meta element httpequiv at 0 and content at 1, an image alt at 0. Nothing
// here checks the offset, so the caller must have tested the kind.
Variant TElementObject::Extra(std::uint32_t Offset) const {
  return FSnapshot->Value(FSnapshot->Extras[Element().Extra + Offset]);
}

// A link address comes as a marker and the rest: "=" the address as it stands, "+" the rest
// of an address in the document's folder, "#" the fragment of one into the document itself.
Variant TElementObject::Href() const {
  // With the base "dir/" and the document "dir/a.htm#x", the text "+b.htm" gives "dir/b.htm" and
  // "#y" gives "dir/a.htm#y". Nothing is put between base and rest, so the base must bring its own
  // slash.
  const TText& Text = FSnapshot->Extras[Element().Extra];
  if (Text.Failed)
    return FSnapshot->Value(Text);
  const std::u16string_view Value = FSnapshot->View(Text);
  // Relies on the text holding at least its marker, as substr throws on an empty one.
  const std::u16string_view Rest = Value.substr(1);
  if (Value[0] == u'=')
    return std::u16string(Rest);
  const TDocument& D = FSnapshot->Documents[Element().Document];
  const std::u16string_view Url = FSnapshot->View(D.Url);
  std::u16string Address(Value[0] == u'+' ? FSnapshot->View(D.Base)
                                          : Url.substr(0, Url.find(u'#')));
  // Unlike "+", this marker is also part of the address, and the document's own fragment was cut
  // off together with its "#".
  if (Value[0] == u'#')
    Address += u'#';
  return Address.append(Rest);
}

Variant TElementCollection::GetProperty(std::u16string_view Name) {
  if (SameName(Name, u"length"))
    return static_cast<std::int32_t>(FCount);
  RaiseMemberNotFound(Name);
}

std::u16string_view TElementCollection::TagName(std::uint32_t Element) const {
  return FSnapshot->Tags[FSnapshot->Elements[Element].Tag];
}

std::optional<std::u16string_view> TElementCollection::Attribute(std::uint32_t Element,
                                                                 TElementAttribute Which) const {
  const TElement& E = FSnapshot->Elements[Element];
  const TText& T = Which == TElementAttribute::Name ? E.Name
                   : Which == TElementAttribute::Id ? E.Id
                                                    : E.Class;
  // Having no value marks a text that could not be read, which keeps it apart from an empty
  // attribute.
  if (T.Failed)
    return std::nullopt;
  return FSnapshot->View(T);
}

const IElementRun& TElementCollection::Children(std::uint32_t Element) const {
  return FSnapshot->ChildCollections[Element];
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
  // More than one entry of the tag table may count as the same name, so all matches are gathered.
  for (std::uint32_t T = 0; T < FSnapshot->Tags.size(); ++T)
    if (SameName(FSnapshot->Tags[T], TagName))
      Matching.push_back(T);
  // The tag index can be cut only to an unbroken range of elements; a collection over a list has
  // to look at each of its own.
  if (FList)
    return ScannedTags(Matching);
  // The result views the index without copying it, which holds because Kept keeps the snapshot
  // alive.
  if (Matching.size() == 1)
    return Kept(*FSnapshot,
                TElementCollection(*FSnapshot, FSnapshot->TagRun(Matching[0], FFirst, FCount)));
  std::vector<std::uint32_t> List;
  for (const std::uint32_t T : Matching) {
    const auto Run = FSnapshot->TagRun(T, FFirst, FCount);
    List.insert(List.end(), Run.begin(), Run.end());
  }
  // Each run is in element order but the runs follow one another by tag: 2, 7 and then 4 must
  // become 2, 4, 7. No element comes twice, as each has one tag. With no matching tag the list
  // stays empty.
  std::sort(List.begin(), List.end());
  return ListCollection(*FSnapshot, std::move(List));
}

DispatchPtr TElementCollection::ScannedTags(const std::vector<std::uint32_t>& Matching) const {
  // One flag for each tag makes the test of an element a single lookup, however many tags match.
  std::vector<bool> Match(FSnapshot->Tags.size());
  for (const std::uint32_t T : Matching)
    Match[T] = true;
  std::vector<std::uint32_t> List;
  for (std::uint32_t I = 0; I < FCount; ++I)
    if (Match[FSnapshot->Elements[At(I)].Tag])
      List.push_back(At(I));
  return ListCollection(*FSnapshot, std::move(List));
}

// Only a body's innerText, where it came as a long text, has a clean form.
std::unique_ptr<TCleanText> TElementObject::TakeCleanText(std::u16string_view Name) {
  const TElement& E = Element();
  // Elements of these two kinds answer innerText with their own extra text in GetProperty, so the
  // body's clean form must not be given for them.
  if (E.BodyOf < 0 || E.Kind == KindText || E.Kind == KindLink || !SameName(Name, u"innerText"))
    return nullptr;
  // Readers on several threads may ask at once; the first takes the clean form and later ones get
  // null.
  const std::lock_guard Lock(FSnapshot->CleanTextTaken);
  return std::move(FSnapshot->Documents[static_cast<std::size_t>(E.BodyOf)].LongBodyClean);
}

// Members by length first: the analysis reads several members of every element.
Variant TElementObject::GetProperty(std::u16string_view Name) {
  const TElement& E = Element();
  // Each case label must equal the length of the names tested under it; a member added under the
  // wrong length would never be found. A member that does not fit the element's kind leaves the
  // switch and raises like an unknown one.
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
      // Asked before the body, so that the text stored with the element itself wins. A link's text
      // comes after its address, hence offset 1.
      if (E.Kind == KindText || E.Kind == KindLink)
        return Extra(E.Kind == KindLink ? 1 : 0);
      if (E.BodyOf >= 0)
        return FSnapshot->BodyText(FSnapshot->Documents[static_cast<std::size_t>(E.BodyOf)]);
    }
    if (E.Kind == KindMeta && SameName(Name, u"httpequiv"))
      return Extra(0);
    break;
  default:
    break;
  }
  RaiseMemberNotFound(Name);
}

namespace {

class TDocumentObject : public TSnapshotEntry {
public:
  using TSnapshotEntry::TSnapshotEntry;
  Variant GetProperty(std::u16string_view Name) override;

private:
  // The size belongs to the view's main resource, so only document 0 has one; for a frame's
  // document the error leaves out the recorded reason, which is about the page. The size is
  // answered as decimal text, 1234 as "1234".
  Variant FileSize() const {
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
  // Frames are numbered after all elements: with 100 elements, frame 2 is entry 102.
  // TPlaceTable::PlaceOf undoes this and must agree with it.
  std::uint32_t PlaceEntry() const override {
    return static_cast<std::uint32_t>(FSnapshot->Elements.size()) + FIndex;
  }
  Variant GetProperty(std::u16string_view Name) override {
    const TFrame& F = FSnapshot->Frames[FIndex];
    if (SameName(Name, u"name"))
      return FSnapshot->Value(F.Name);
    if (SameName(Name, u"document")) {
      // Value is called for the error it raises, not for a result: it must not return here, since
      // the negative index would become a huge one in the next statement.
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
    // A new window object is made on each call, so asking twice for the same frame gives two
    // objects.
    return Kept(*FSnapshot, TFrameWindow(*FSnapshot, FFirst + static_cast<std::uint32_t>(I)));
  }

private:
  TSnapshot* FSnapshot;
  std::uint32_t FFirst, FCount;
};

Variant TDocumentObject::GetProperty(std::u16string_view Name) {
  const TDocument& D = FSnapshot->Documents[FIndex];
  if (SameName(Name, u"body")) {
    // A body that could not be read raises its recorded error; a document that simply has none
    // answers Null.
    if (D.Body < 0)
      return D.BodyError.Failed ? FSnapshot->Value(D.BodyError) : Variant::Null();
    return FSnapshot->Share(FSnapshot->ElementObjects[static_cast<std::size_t>(D.Body)]);
  }
  // A document's elements lie together in the table, so this is a plain run, and Tags on it can
  // use the index.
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

// Gives each thread a reference with a counter of its own, so objects made on different threads do
// not all count on one. The snapshot must already be owned by a shared_ptr, or shared_from_this
// throws.
std::shared_ptr<TSnapshot> TSnapshot::Anchor() {
  // Weak, so that a thread that has finished reading does not keep the snapshot alive.
  thread_local std::weak_ptr<TSnapshot> Lane;
  thread_local const TSnapshot* LaneOf = nullptr;
  // A new snapshot may lie at the address of a dead one, but then the old reference has expired
  // and lock fails, so a match here is the same snapshot.
  if (LaneOf == this)
    if (std::shared_ptr<TSnapshot> Own = Lane.lock())
      return Own;
  std::shared_ptr<TSnapshot> Main = shared_from_this();
  TSnapshot* const Self = Main.get();
  const auto Holder = std::make_shared<std::shared_ptr<TSnapshot>>(std::move(Main));
  // Counts on Holder's block while pointing at the snapshot; when the last copy goes, Holder
  // releases the one main reference it has.
  std::shared_ptr<TSnapshot> Own(Holder, Self);
  Lane = Own;
  LaneOf = this;
  return Own;
}

namespace {

// From this many elements the tables below are built at once: each takes some megabytes, and
// most of what it costs is the first touch of its memory.
constexpr std::size_t TablesApartFrom = 8192;

} // namespace

void TSnapshot::BuildTables(std::uint64_t Mark) {
  if (Elements.size() < TablesApartFrom) {
    BuildElementObjects();
    BuildChildCollections();
    BuildTagIndex();
    BuildPlaces(Mark);
    return;
  }
  // The three tasks only read the parsed tables and each writes tables of its own, so they need no
  // lock. A step that uses another's result would have to stay in the same task.
  TLater<void> Collections = StartLater([this] { BuildChildCollections(); });
  TLater<void> Indexes = StartLater([this, Mark] {
    BuildTagIndex();
    BuildPlaces(Mark);
  });
  BuildElementObjects();
  // Both must be waited for before returning, as the tasks work on this object and the callers
  // expect finished tables.
  Collections.Get();
  Indexes.Get();
}

void TSnapshot::BuildElementObjects() {
  ElementObjects.reserve(Elements.size());
  for (std::uint32_t I = 0; I < Elements.size(); ++I)
    ElementObjects.emplace_back(*this, I);
}

void TSnapshot::BuildChildCollections() {
  ChildCollections.reserve(Elements.size());
  for (const TElement& E : Elements)
    ChildCollections.emplace_back(
        *this, std::span<const std::uint32_t>(Children.data() + E.ChildFirst, E.ChildCount));
}

// A counting sort of the elements by tag. For three elements with tags 1, 0, 1 the counts are 0,
// 1, 2 and the sums 0, 1, 3, so tag 0 owns place 0 and tag 1 places 1 and 2, and ByTag becomes 1,
// 0, 2. The extra last entry ends the last tag's run.
void TSnapshot::BuildTagIndex() {
  TagFirst.assign(Tags.size() + 1, 0);
  for (const TElement& E : Elements)
    ++TagFirst[E.Tag + 1];
  for (std::size_t T = 1; T < TagFirst.size(); ++T)
    TagFirst[T] += TagFirst[T - 1];
  // A copy, because filling moves these positions on while TagFirst must keep the starts of the
  // runs.
  std::vector<std::uint32_t> Fill(TagFirst.begin(), TagFirst.end() - 1);
  ByTag.resize(Elements.size());
  // Going through the elements in rising order keeps each run in element order, which Tags relies
  // on when it hands out a run unsorted.
  for (std::uint32_t I = 0; I < Elements.size(); ++I)
    ByTag[Fill[Elements[I].Tag]++] = I;
}

void TSnapshot::BuildPlaces(std::uint64_t Mark) {
  auto P = std::make_shared<TPlaceTable>();
  P->Mark = Mark;
  P->Tags = Tags;
  const std::size_t N = Elements.size();
  P->Parent.resize(N);
  P->Index.resize(N);
  P->Tag.resize(N);
  P->Document.resize(N);
  // Elements without a parent have nobody to number them, so they are counted for each document
  // apart.
  std::vector<std::uint32_t> Roots(Documents.size());
  for (std::uint32_t I = 0; I < N; ++I) {
    const TElement& E = Elements[I];
    P->Parent[I] = E.Parent;
    P->Tag[I] = E.Tag;
    P->Document[I] = E.Document;
    if (E.Parent < 0)
      P->Index[I] = Roots[E.Document]++;
    // An element's index among its siblings is written by its parent, from its position in the
    // parent's list.
    for (std::uint32_t C = 0; C < E.ChildCount; ++C)
      P->Index[Children[E.ChildFirst + C]] = C;
  }
  // A document that no frame holds, as the page itself, keeps -1, which is where FramesTo stops
  // climbing.
  P->HeldBy.assign(Documents.size(), -1);
  P->FrameOwner.resize(Frames.size());
  P->FrameIndex.resize(Frames.size());
  for (std::uint32_t D = 0; D < Documents.size(); ++D)
    for (std::uint32_t F = 0; F < Documents[D].FrameCount; ++F) {
      const std::uint32_t Frame = Documents[D].FrameFirst + F;
      P->FrameOwner[Frame] = D;
      P->FrameIndex[Frame] = F;
      if (Frames[Frame].Document >= 0)
        P->HeldBy[static_cast<std::size_t>(Frames[Frame].Document)] = Frame;
    }
  Places = std::move(P);
}

// The frames from the page down to the document Held; the parser has made sure that they form
// a tree.
std::vector<std::uint32_t> TPlaceTable::FramesTo(std::uint32_t Held) const {
  // Climbs from the document to the page, then turns the list round. If the page's frame 1 holds a
  // document whose frame 0 holds Held, the climb collects 0, 1 and the result is 1, 0; for the
  // page itself it is empty.
  std::vector<std::uint32_t> Frames;
  for (std::int64_t Frame = HeldBy[Held]; Frame >= 0;
       Frame = HeldBy[FrameOwner[static_cast<std::size_t>(Frame)]])
    Frames.push_back(FrameIndex[static_cast<std::size_t>(Frame)]);
  std::reverse(Frames.begin(), Frames.end());
  return Frames;
}

std::optional<TElementPlace> TPlaceTable::PlaceOf(std::uint32_t Entry) const {
  TElementPlace Place;
  Place.Mark = Mark;
  if (Entry < Parent.size()) {
    Place.Frames = FramesTo(Document[Entry]);
    Place.TagName = Tags[Tag[Entry]];
    // Collects sibling indexes from the element up to its root, to be reversed into a path from
    // the root down.
    for (std::int64_t E = Entry; E >= 0; E = Parent[static_cast<std::size_t>(E)])
      Place.Path.push_back(Index[static_cast<std::size_t>(E)]);
    std::reverse(Place.Path.begin(), Place.Path.end());
    return Place;
  }
  const std::size_t Frame = Entry - Parent.size();
  // Entries beyond the elements are frames; NoEntry and numbers past the last frame have no place.
  if (Entry == IPlacedObject::NoEntry || Frame >= FrameOwner.size())
    return std::nullopt;
  // A frame is placed by the way to the document it stands in and then its own index there; tag
  // name and path stay unset.
  Place.Frames = FramesTo(FrameOwner[Frame]);
  Place.Frames.push_back(FrameIndex[Frame]);
  return Place;
}

std::shared_ptr<const IPlaceTable> TSnapshotEntry::PlaceTable() const {
  return FSnapshot->Places;
}

// The result holds its own reference, so the caller may let go of the snapshot.
DispatchPtr DocumentObject(TSnapshot& Snapshot, std::uint32_t Index) {
  return Kept(Snapshot, TDocumentObject(Snapshot, Index));
}

} // namespace Quorvel::SnapshotData
