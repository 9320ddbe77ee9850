#include "analysis/TagTree.h"

#include "analysis/FixedDocument.h"

#include "browser/DocumentModel.h"
#include "platform/OleError.h"
#include "platform/StrUtils.h"
#include "platform/WideString.h"

#include <algorithm>
#include <future>
#include <iterator>
#include <string>
#include <thread>

namespace Quorvel {

namespace {

// The walks keep their pending levels here rather than on the call stack, so that neither
// the depth of a document nor the nesting of its frames can overflow it. Each level holds
// a collection, its length (read once, when the level begins) and the next index.
struct TLevel {
  DispatchPtr Collection;
  std::int32_t Count;
  std::int32_t Next;
  int Depth;
};

TLevel BeginLevel(DispatchPtr Collection, int Depth) {
  const std::int32_t Count = ReadLength(Collection);
  return {std::move(Collection), Count, 0, Depth};
}

// A node stays on one line: each CR LF, lone CR or lone LF becomes one space.
std::string OneLine(std::string Text) {
  if (std::none_of(Text.begin(), Text.end(), [](char C) { return C == '\r' || C == '\n'; }))
    return Text;
  std::string Result;
  Result.reserve(Text.size());
  for (std::size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n')
      ++I;
    Result += Text[I] == '\r' || Text[I] == '\n' ? ' ' : Text[I];
  }
  return Result;
}

void AddPart(std::string& Attributes, const DispatchPtr& Object, std::u16string_view Member,
             const char* Label) {
  std::string Value;
  try {
    Value = OneLine(Utf16ToUtf8(ReadText(Object, Member)));
  } catch (const EOleError&) {
    return;
  }
  if (Value.empty())
    return;
  if (!Attributes.empty())
    Attributes += ':';
  Attributes += Label;
  Attributes += Value;
}

std::string AttributeText(const DispatchPtr& Object) {
  std::string Attributes;
  AddPart(Attributes, Object, u"name", "name=");
  AddPart(Attributes, Object, u"id", "id=");
  AddPart(Attributes, Object, u"classname", "class=");
  return Attributes;
}

DispatchPtr BodyChildren(const DispatchPtr& Document) {
  return ReadObject(ReadObject(Document, u"body"), u"children");
}

bool HasFrames(const DispatchPtr& Document) {
  return ReadLength(ReadObject(Document, u"frames")) > 0;
}

const IPlacedObject* Placed(const DispatchPtr& Object) {
  return dynamic_cast<const IPlacedObject*>(Object.get());
}

void AddEntry(std::vector<std::uint32_t>* Entries, const DispatchPtr& Object) {
  if (Entries == nullptr)
    return;
  const IPlacedObject* P = Placed(Object);
  Entries->push_back(P != nullptr ? P->PlaceEntry() : IPlacedObject::NoEntry);
}

} // namespace

std::optional<TElementPlace> TTagPlaces::PlaceOf(int Node) const {
  if (!Table || Node < 0 || static_cast<std::size_t>(Node) >= Entries.size() ||
      Entries[static_cast<std::size_t>(Node)] == IPlacedObject::NoEntry)
    return std::nullopt;
  return Table->PlaceOf(Entries[static_cast<std::size_t>(Node)]);
}

namespace {

// Appends the node of Element at Depth; answers the collection of its children, or none for a
// FRAME, below which nothing gives a node.
DispatchPtr AddNode(int Depth, TTagOutline& Outline, const DispatchPtr& Element,
                    std::vector<std::uint32_t>* Entries) {
  const std::string Attributes = AttributeText(Element);
  const std::string TagName = Utf16ToUtf8(ReadText(Element, u"tagname"));
  if (Trim(TagName) == "FRAME")
    return nullptr;
  std::string Node;
  Node.reserve(TagName.size() + 2 + Attributes.size());
  Node += '<';
  Node += OneLine(TagName);
  Node += '>';
  Node += Attributes;
  Outline.push_back({Depth, std::move(Node)});
  AddEntry(Entries, Element);
  return ReadObject(Element, u"children");
}

// The nodes of the elements First to End - 1 of Collection and of everything below them.
void AddElementRange(int Depth, TTagOutline& Outline, const DispatchPtr& Collection,
                     std::int32_t First, std::int32_t End, std::vector<std::uint32_t>* Entries) {
  std::vector<TLevel> Levels;
  Levels.push_back({Collection, End, First, Depth});
  while (!Levels.empty()) {
    TLevel& Level = Levels.back();
    if (Level.Next >= Level.Count) {
      Levels.pop_back();
      continue;
    }
    const DispatchPtr Element = Item(Level.Collection, Level.Next++);
    const int ElementDepth = Level.Depth;
    if (DispatchPtr Children = AddNode(ElementDepth, Outline, Element, Entries))
      Levels.push_back(BeginLevel(std::move(Children), ElementDepth + 1));
  }
}

// A large tree is built in this many parts at once, as far as the machine has threads for.
std::size_t PartCount() {
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 4);
}

// The same nodes as one walk gives, the elements in parts that are built at once. Lone
// elements (a page's wrapper) are passed first, down to elements that have siblings. Where
// parts fail, the first one's failure is the one a single walk meets.
void AddElementParts(int Depth, TTagOutline& Outline, DispatchPtr Collection,
                     std::vector<std::uint32_t>* Entries, std::int32_t Elements) {
  Outline.reserve(static_cast<std::size_t>(Elements));
  std::int32_t Count = ReadLength(Collection);
  while (Count == 1) {
    Collection = AddNode(Depth++, Outline, Item(Collection, 0), Entries);
    if (!Collection)
      return;
    Count = ReadLength(Collection);
  }
  const auto Parts = static_cast<std::int32_t>(PartCount());
  const auto Begin = [&](std::int32_t Part) {
    return static_cast<std::int32_t>(std::int64_t{Count} * Part / Parts);
  };
  struct TPart {
    TTagOutline Outline;
    std::vector<std::uint32_t> Entries;
  };
  std::vector<TPart> Later(static_cast<std::size_t>(Parts - 1));
  // Declared after the parts they fill: a future of std::async waits in its destructor, so
  // that a failing first part leaves no part running on what goes.
  std::vector<std::future<void>> Built;
  for (std::int32_t Part = 1; Part < Parts; ++Part)
    Built.push_back(std::async(std::launch::async, [&, Part] {
      TPart& Own = Later[static_cast<std::size_t>(Part - 1)];
      Own.Outline.reserve(static_cast<std::size_t>(Elements / Parts));
      AddElementRange(Depth, Own.Outline, Collection, Begin(Part), Begin(Part + 1),
                      Entries ? &Own.Entries : nullptr);
    }));
  AddElementRange(Depth, Outline, Collection, 0, Begin(1), Entries);
  for (std::size_t Part = 0; Part < Later.size(); ++Part) {
    Built[Part].get();
    Outline.insert(Outline.end(), std::make_move_iterator(Later[Part].Outline.begin()),
                   std::make_move_iterator(Later[Part].Outline.end()));
    if (Entries != nullptr)
      Entries->insert(Entries->end(), Later[Part].Entries.begin(), Later[Part].Entries.end());
  }
}

} // namespace

void AddElementNodes(int Depth, TTagOutline& Outline, const DispatchPtr& Collection,
                     std::vector<std::uint32_t>* Entries) {
  AddElementRange(Depth, Outline, Collection, 0, ReadLength(Collection), Entries);
}

void AddFrameNodes(int Depth, TTagOutline& Outline, const DispatchPtr& Document,
                   std::vector<std::uint32_t>* Entries) {
  std::vector<TLevel> Levels;
  Levels.push_back(BeginLevel(ReadObject(Document, u"frames"), Depth));
  while (!Levels.empty()) {
    TLevel& Level = Levels.back();
    if (Level.Next >= Level.Count) {
      Levels.pop_back();
      continue;
    }
    const DispatchPtr Frame = Item(Level.Collection, Level.Next++);
    const int FrameDepth = Level.Depth;
    Outline.push_back({FrameDepth, "<FRAME>" + AttributeText(Frame)});
    AddEntry(Entries, Frame);
    const DispatchPtr FrameDocument = ReadObject(Frame, u"document");
    if (HasFrames(FrameDocument))
      Levels.push_back(BeginLevel(ReadObject(FrameDocument, u"frames"), FrameDepth + 1));
    else
      AddElementNodes(FrameDepth + 1, Outline, BodyChildren(FrameDocument), Entries);
  }
}

void BuildTagTree(const DispatchPtr& Document, TCustomTreeView& TreeView1, TTagPlaces* Places) {
  TTagOutline Outline;
  std::vector<std::uint32_t> Entries;
  std::vector<std::uint32_t>* Collect = Places != nullptr ? &Entries : nullptr;
  if (HasFrames(Document))
    AddFrameNodes(0, Outline, Document, Collect);
  else if (const std::int32_t Elements = FixedElementCount(Document); Elements >= ThreadsFrom)
    AddElementParts(0, Outline, BodyChildren(Document), Collect, Elements);
  else
    AddElementNodes(0, Outline, BodyChildren(Document), Collect);
  TreeView1.LoadFromOutline(std::move(Outline));
  if (Places != nullptr) {
    const IPlacedObject* P = Placed(Document);
    *Places = {P != nullptr ? P->PlaceTable() : nullptr, std::move(Entries)};
  }
  TreeView1.FullExpand();
}

} // namespace Quorvel
