/*
 * Keeps a document as plain records in one vector, linked by index, and answers late-bound reads
 * from them. The setup methods append and link records; a dispatch object holds just the shared
 * arena and an index, and passes each read on to Get or Call. These run Check first, which may
 * record the read or throw, and then look for an answer. Records are never removed, so an index
 * stays good, but a reference to a record does not survive the next New.
 */
#include "tests/support/TestDocument.h"

#include "platform/OleError.h"
#include "platform/WideString.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

namespace QuorvelTest {

using namespace Quorvel;

namespace {

using TId = TTestDocument::TId;
// At rejects this index with out_of_range, so following a link that was never set throws instead
// of reaching some other object.
constexpr TId None = std::numeric_limits<TId>::max();

enum class TKind { Document, Element, Frame, Children, All, Tags, Frames };

struct TFailure {
  TId Object;
  std::u16string Member;
  // Without a value the failure holds for every read of Member, `item` at any index included; with
  // one, for that index alone.
  std::optional<std::int32_t> Index;
  HRESULT Status;
};

// One record type serves all kinds, and Kind decides what Link and Items mean. New fills Kind and
// Link by position, so they must stay the first two fields.
struct TObject {
  TKind Kind;
  // Element: its document. Children: the element. All, Tags, Frames: the document.
  // Frame: its own document. Document: its BODY element.
  TId Link = None;
  // Element: its children. Document: its root elements. All, Tags, Frames: the items.
  std::vector<TId> Items;
  // Names are unique under SameName, because Set replaces a value instead of adding a second one.
  std::vector<std::pair<std::u16string, Variant>> Members;
  // Element: its `children` collection. Document: its `all` collection.
  TId Collection = None;
  // Document: its HEAD and its `frames`.
  TId Head = None;
  TId Frames = None;
  // Tags: the tag name. Document: its tag collections.
  std::u16string TagName;
  std::vector<TId> TagCollections;
};

// The pointer leads into Object.Members: adding a member or growing the arena may leave it
// dangling.
const Variant* Find(const TObject& Object, std::u16string_view Name) {
  for (const auto& [Key, Value] : Object.Members)
    if (SameName(Key, Name))
      return &Value;
  return nullptr;
}

bool OneOf(std::u16string_view Name, std::initializer_list<std::u16string_view> Names) {
  return std::any_of(Names.begin(), Names.end(), [&](auto N) { return SameName(N, Name); });
}

std::string Decimal(TId Id) {
  return std::to_string(Id);
}

} // namespace

struct TTestDocument::TArena {
  std::vector<TObject> Objects;
  std::vector<TFailure> Failures;
  std::vector<std::string> Reads;
  bool Recording = false;

  // The reference is good until the next New, whose push_back may move all records; look the
  // record up again after that.
  TObject& At(TId Id) {
    if (Id >= Objects.size())
      throw std::out_of_range("no such test object");
    return Objects[Id];
  }
  TId New(TKind Kind, TId Link) {
    Objects.push_back(TObject{Kind, Link});
    return Objects.size() - 1;
  }
  // Parent may be the document itself, which is how HTML becomes its root element. The tag name is
  // stored as given, without a change of case.
  TId NewElement(TId Parent, TId Document, std::u16string_view TagName) {
    const TId Id = New(TKind::Element, Document);
    At(Id).Members.emplace_back(u"tagName", Variant(std::u16string(TagName)));
    At(Parent).Items.push_back(Id);
    return Id;
  }
  TId NewDocument();
  std::vector<TId> DocumentOrder(TId Document, std::u16string_view TagName);
  TId TagCollection(TId Document, std::u16string_view TagName);
  TId ChildCollection(TId Element);

  // The read is recorded before it can fail, so a failing read shows up in Reads too: `item` at
  // index 2 of object 5 gives "5.item(2)". When several failures match, the one registered first
  // gives the status.
  void Check(TId Id, std::u16string_view Member, std::optional<std::int32_t> Index) {
    if (Recording)
      Reads.push_back(Decimal(Id) + "." + Utf16ToUtf8(Member) +
                      (Index ? "(" + std::to_string(*Index) + ")" : ""));
    for (const TFailure& F : Failures)
      if (F.Object == Id && SameName(F.Member, Member) && (!F.Index || F.Index == Index))
        throw EOleError(F.Status, "読み取りに失敗しました: " + Utf16ToUtf8(Member));
  }
  Variant Get(const std::shared_ptr<TArena>& Self, TId Id, std::u16string_view Name);
  Variant Call(const std::shared_ptr<TArena>& Self, TId Id, std::u16string_view Name,
               std::span<const Variant> Args);
};

namespace {

class TTestObject : public IDispatch {
public:
  TTestObject(std::shared_ptr<TTestDocument::TArena> Arena, TId Id)
      : FArena(std::move(Arena)), FId(Id) {}
  Variant GetProperty(std::u16string_view Name) override { return FArena->Get(FArena, FId, Name); }
  Variant CallMethod(std::u16string_view Name, std::span<const Variant> Args) override {
    return FArena->Call(FArena, FId, Name, Args);
  }

private:
  // Shared ownership keeps the arena alive for as long as a reader holds an object, even after the
  // TTestDocument is gone.
  std::shared_ptr<TTestDocument::TArena> FArena;
  TId FId;
};

Variant Object(const std::shared_ptr<TTestDocument::TArena>& Arena, TId Id) {
  return Variant(DispatchPtr(std::make_shared<TTestObject>(Arena, Id)));
}

} // namespace

// Takes six records in a fixed order. In an empty arena these are document 0, HTML 1, HEAD 2, BODY
// 3, frames 4 and all 5.
TId TTestDocument::TArena::NewDocument() {
  const TId Document = New(TKind::Document, None);
  for (const char16_t* Name : {u"URL", u"title", u"LastModified", u"Cookie", u"FileSize"})
    At(Document).Members.emplace_back(Name, Variant(u""));
  const TId Html = NewElement(Document, Document, u"HTML");
  // The right side of an assignment is evaluated first, so At(Document) is looked up after
  // NewElement has grown the vector.
  At(Document).Head = NewElement(Html, Document, u"HEAD");
  At(Document).Link = NewElement(Html, Document, u"BODY");
  At(Document).Frames = New(TKind::Frames, Document);
  At(Document).Collection = New(TKind::All, Document);
  return Document;
}

// Lists a parent before its children and siblings in order, without recursion; an empty TagName
// takes every element. The documents inside frames are not entered, as they hang on frame records
// and not on Items.
std::vector<TId> TTestDocument::TArena::DocumentOrder(TId Document, std::u16string_view TagName) {
  std::vector<TId> Result;
  std::vector<TId> Pending(At(Document).Items.rbegin(), At(Document).Items.rend());
  while (!Pending.empty()) {
    const TId Id = Pending.back();
    Pending.pop_back();
    // Find cannot give null here: NewElement stores a tagName and members are never removed.
    if (TagName.empty() || SameName(Find(At(Id), u"tagName")->AsString(), TagName))
      Result.push_back(Id);
    const std::vector<TId>& Children = At(Id).Items;
    // Pushed in reverse so that the first child is popped first: HEAD comes off the stack before
    // BODY.
    Pending.insert(Pending.end(), Children.rbegin(), Children.rend());
  }
  return Result;
}

// Each tag name has one collection per document, so a failure set on the result of Tags also holds
// for a later `tags` call.
TId TTestDocument::TArena::TagCollection(TId Document, std::u16string_view TagName) {
  for (const TId Id : At(Document).TagCollections)
    if (SameName(At(Id).TagName, TagName))
      return Id;
  const TId Id = New(TKind::Tags, Document);
  At(Id).TagName = std::u16string(TagName);
  At(Document).TagCollections.push_back(Id);
  return Id;
}

// Made on first use. Its own Items stay empty, since length and item look at the element's
// children, which are always current.
TId TTestDocument::TArena::ChildCollection(TId Element) {
  if (At(Element).Collection == None) {
    const TId Id = New(TKind::Children, Element);
    At(Element).Collection = Id;
  }
  return At(Element).Collection;
}

Variant TTestDocument::TArena::Get(const std::shared_ptr<TArena>& Self, TId Id,
                                   std::u16string_view Name) {
  Check(Id, Name, std::nullopt);
  // A stored member wins over the computed ones below, so Set can replace even `body`.
  if (const Variant* Value = Find(At(Id), Name))
    return *Value;
  TObject& O = At(Id);
  switch (O.Kind) {
  case TKind::Document:
    if (SameName(Name, u"body"))
      return Object(Self, O.Link);
    if (SameName(Name, u"frames"))
      return Object(Self, O.Frames);
    if (SameName(Name, u"all")) {
      // Refilled at each read of `all`. Collections handed out earlier share this record and
      // change with it.
      At(O.Collection).Items = DocumentOrder(Id, {});
      return Object(Self, At(Id).Collection);
    }
    break;
  case TKind::Element:
    // ChildCollection may grow the vector and leave O dangling, so O must not be used after it.
    if (SameName(Name, u"children"))
      return Object(Self, ChildCollection(Id));
    break;
  case TKind::Frame:
    if (SameName(Name, u"document"))
      return Object(Self, O.Link);
    break;
  default:
    if (SameName(Name, u"length")) {
      const std::vector<TId>& Items = O.Kind == TKind::Children ? At(O.Link).Items : O.Items;
      return Variant(static_cast<std::int32_t>(Items.size()));
    }
    break;
  }
  // These attributes read as empty text when not set. A frame has that default for `name` alone;
  // its `id` ends in the member-not-found error unless Set gave it one.
  const bool Attribute =
      (O.Kind == TKind::Element && OneOf(Name, {u"name", u"id", u"className", u"innerText", u"href",
                                                u"alt", u"httpEquiv", u"content"})) ||
      (O.Kind == TKind::Frame && SameName(Name, u"name"));
  if (Attribute)
    return Variant(u"");
  RaiseMemberNotFound(Name);
}

Variant TTestDocument::TArena::Call(const std::shared_ptr<TArena>& Self, TId Id,
                                    std::u16string_view Name, std::span<const Variant> Args) {
  TObject& O = At(Id);
  const bool Collection = O.Kind == TKind::Children || O.Kind == TKind::All ||
                          O.Kind == TKind::Tags || O.Kind == TKind::Frames;
  if (Collection && SameName(Name, u"item") && Args.size() == 1) {
    // The index is needed before Check so that a failure meant for one item can be matched.
    const std::int32_t Index = Args[0].AsInteger();
    Check(Id, Name, Index);
    const std::vector<TId>& Items = O.Kind == TKind::Children ? At(O.Link).Items : O.Items;
    // With two items, -1 and 2 give Null and 1 gives the last item.
    if (Index < 0 || static_cast<std::size_t>(Index) >= Items.size())
      return Variant::Null();
    return Object(Self, Items[static_cast<std::size_t>(Index)]);
  }
  if (O.Kind == TKind::All && SameName(Name, u"tags") && Args.size() == 1) {
    Check(Id, Name, std::nullopt);
    const std::u16string TagName = Args[0].AsString();
    // Copied out of O first, because TagCollection may add a record and move the others.
    const TId Document = O.Link;
    const TId Tags = TagCollection(Document, TagName);
    At(Tags).Items = DocumentOrder(Document, TagName);
    return Object(Self, Tags);
  }
  Check(Id, Name, std::nullopt);
  RaiseMemberNotFound(Name);
}

TTestDocument::TTestDocument() : FArena(std::make_shared<TArena>()), FTop(FArena->NewDocument()) {}

TId TTestDocument::Head(TId Document) const {
  return FArena->At(Document).Head;
}
TId TTestDocument::Body(TId Document) const {
  return FArena->At(Document).Link;
}

TId TTestDocument::Add(TId Parent, std::u16string_view TagName, TMembers Members) {
  if (FArena->At(Parent).Kind != TKind::Element)
    throw std::invalid_argument("elements are added to elements");
  const TId Id = FArena->NewElement(Parent, FArena->At(Parent).Link, TagName);
  for (const auto& [Name, Value] : Members)
    Set(Id, Name, Value);
  return Id;
}

void TTestDocument::Set(TId Object, std::u16string_view Name, Variant Value) {
  auto& Members = FArena->At(Object).Members;
  for (auto& [Key, Old] : Members)
    if (SameName(Key, Name)) {
      Old = std::move(Value);
      return;
    }
  Members.emplace_back(std::u16string(Name), std::move(Value));
}

TId TTestDocument::AddFrame(TId Document, TMembers Members) {
  const TId FrameDocument = FArena->NewDocument();
  const TId Frame = FArena->New(TKind::Frame, FrameDocument);
  FArena->At(FArena->At(Document).Frames).Items.push_back(Frame);
  for (const auto& [Name, Value] : Members)
    Set(Frame, Name, Value);
  return Frame;
}

TId TTestDocument::FrameDocument(TId Frame) const {
  return FArena->At(Frame).Link;
}

// The collection has no items until `all` is read; before that its id serves to set failures.
TId TTestDocument::All(TId Document) {
  return FArena->At(Document).Collection;
}

TId TTestDocument::Tags(TId Document, std::u16string_view TagName) {
  return FArena->TagCollection(Document, TagName);
}

TId TTestDocument::Children(TId Element) {
  return FArena->ChildCollection(Element);
}

TId TTestDocument::Frames(TId Document) const {
  return FArena->At(Document).Frames;
}

// Walks the tree anew on each call and throws out_of_range when there are not more than N matches.
TId TTestDocument::Nth(TId Document, std::u16string_view TagName, std::size_t N) const {
  return FArena->DocumentOrder(Document, TagName).at(N);
}

void TTestDocument::Fail(TId Object, std::u16string_view Member, HRESULT Status) {
  // Called for its bounds check: an unknown id throws here instead of leaving a failure that never
  // matches.
  FArena->At(Object);
  FArena->Failures.push_back({Object, std::u16string(Member), std::nullopt, Status});
}

void TTestDocument::FailItem(TId Collection, std::int32_t Index, HRESULT Status) {
  FArena->At(Collection);
  FArena->Failures.push_back({Collection, u"item", Index, Status});
}

DispatchPtr TTestDocument::Dispatch(TId Object) const {
  FArena->At(Object);
  return std::make_shared<TTestObject>(FArena, Object);
}

void TTestDocument::RecordReads() {
  FArena->Reads.clear();
  FArena->Recording = true;
}

const std::vector<std::string>& TTestDocument::Reads() const {
  return FArena->Reads;
}

} // namespace QuorvelTest
