#include "analysis/TagTree.h"

#include "analysis/FixedDocument.h"

#include "browser/DocumentModel.h"
#include "platform/Capture.h"
#include "platform/ElementRun.h"
#include "platform/OleError.h"
#include "platform/WideString.h"
#include "platform/WorkerThreads.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <iterator>
#include <string>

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

// Appends the UTF-8 of Text to Line; a node stays on one line: each CR LF, lone CR or lone LF
// becomes one space.
void AppendOneLine(std::string& Line, std::u16string_view Text) {
  const auto From = static_cast<std::ptrdiff_t>(Line.size());
  AppendUtf8(Line, Text);
  const auto Break = [](char C) { return C == '\r' || C == '\n'; };
  const auto First = std::find_if(Line.begin() + From, Line.end(), Break);
  auto Out = First;
  for (auto In = First; In != Line.end(); ++In) {
    if (*In == '\r' && In + 1 != Line.end() && In[1] == '\n')
      ++In;
    *Out++ = Break(*In) ? ' ' : *In;
  }
  Line.erase(Out, Line.end());
}

// Appends the attribute part Label Value to Line, whose attribute text begins at From; an empty
// value gives no part.
void AppendAttribute(std::string& Line, std::size_t From, std::u16string_view Value,
                     const char* Label) {
  if (Value.empty())
    return;
  if (Line.size() > From)
    Line += ':';
  Line += Label;
  AppendOneLine(Line, Value);
}

struct TAttributePart {
  std::u16string_view Member;
  TElementAttribute Which;
  const char* Label;
};

constexpr TAttributePart AttributeParts[] = {
    {u"name", TElementAttribute::Name, "name="},
    {u"id", TElementAttribute::Id, "id="},
    {u"classname", TElementAttribute::ClassName, "class="},
};

// Whether the tag name, blanks around it aside, is FRAME.
bool IsFrame(std::u16string_view TagName) {
  const auto Blank = [](char16_t C) { return C <= u' '; };
  while (!TagName.empty() && Blank(TagName.front()))
    TagName.remove_prefix(1);
  while (!TagName.empty() && Blank(TagName.back()))
    TagName.remove_suffix(1);
  return TagName == u"FRAME";
}

std::string AttributeText(const DispatchPtr& Object) {
  std::string Attributes;
  for (const TAttributePart& Part : AttributeParts) {
    std::u16string Value;
    try {
      Value = ReadText(Object, Part.Member);
    } catch (const EOleError&) {
      continue;
    }
    AppendAttribute(Attributes, 0, Value, Part.Label);
  }
  return Attributes;
}

// "<" the tag name ">", the start of every element's node.
std::string NodeStart(std::u16string_view TagName, std::size_t Rest) {
  std::string Node;
  Node.reserve(TagName.size() + 2 + Rest);
  Node += '<';
  AppendOneLine(Node, TagName);
  Node += '>';
  return Node;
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
  const std::u16string TagName = ReadText(Element, u"tagname");
  if (IsFrame(TagName))
    return nullptr;
  std::string Node = NodeStart(TagName, Attributes.size());
  Node += Attributes;
  Outline.push_back({Depth, std::move(Node)});
  AddEntry(Entries, Element);
  return ReadObject(Element, u"children");
}

// The node of element Element of Run's model, the same as AddNode makes of its object; none
// for a FRAME.
std::optional<std::string> RunNode(const IElementRun& Run, std::uint32_t Element) {
  const std::u16string_view TagName = Run.TagName(Element);
  if (IsFrame(TagName))
    return std::nullopt;
  std::string Node = NodeStart(TagName, 0);
  const std::size_t From = Node.size();
  for (const TAttributePart& Part : AttributeParts)
    if (const std::optional<std::u16string_view> Value = Run.Attribute(Element, Part.Which))
      AppendAttribute(Node, From, *Value, Part.Label);
  return Node;
}

struct TRunLevel {
  const IElementRun* Run;
  std::uint32_t Count;
  std::uint32_t Next;
  int Depth;
};

// AddElementRange over the element numbers of a run: the walk of every element of a large
// page, without a late-bound read for each.
void AddRunRange(int Depth, TTagOutline& Outline, const IElementRun& Run, std::uint32_t First,
                 std::uint32_t End, std::vector<std::uint32_t>* Entries) {
  std::vector<TRunLevel> Levels;
  Levels.push_back({&Run, End, First, Depth});
  while (!Levels.empty()) {
    TRunLevel& Level = Levels.back();
    if (Level.Next >= Level.Count) {
      Levels.pop_back();
      continue;
    }
    const std::uint32_t Element = Level.Run->ElementAt(Level.Next++);
    const int ElementDepth = Level.Depth;
    std::optional<std::string> Node = RunNode(Run, Element);
    if (!Node)
      continue;
    Outline.push_back({ElementDepth, std::move(*Node)});
    if (Entries != nullptr)
      Entries->push_back(Run.PlaceEntry(Element));
    const IElementRun& Children = Run.Children(Element);
    if (Children.Count() > 0)
      Levels.push_back({&Children, Children.Count(), 0, ElementDepth + 1});
  }
}

// The nodes of the elements First to End - 1 of Collection and of everything below them.
void AddElementRange(int Depth, TTagOutline& Outline, const DispatchPtr& Collection,
                     std::int32_t First, std::int32_t End, std::vector<std::uint32_t>* Entries) {
  if (const auto* Run = dynamic_cast<const IElementRun*>(Collection.get())) {
    AddRunRange(Depth, Outline, *Run, static_cast<std::uint32_t>(First),
                static_cast<std::uint32_t>(End), Entries);
    return;
  }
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

// Nodes built apart from the rest of the tree, to be joined in their place.
struct TPart {
  TTagOutline Outline;
  std::vector<std::uint32_t> Entries;
  std::vector<std::uint32_t>* EntriesOrNone(bool Wanted) { return Wanted ? &Entries : nullptr; }
};

void AppendPart(TTagOutline& Outline, std::vector<std::uint32_t>* Entries, TPart& Part) {
  Outline.insert(Outline.end(), std::make_move_iterator(Part.Outline.begin()),
                 std::make_move_iterator(Part.Outline.end()));
  if (Entries != nullptr)
    Entries->insert(Entries->end(), Part.Entries.begin(), Part.Entries.end());
}

// A tree of this many elements is built in parts, and the element nodes of a frame's document
// of this many aside: a node read from the element table costs about a tenth of a microsecond,
// a part on a kept thread some tens of microseconds to start and join, so that parts gain from
// about two thousand elements.
constexpr std::int32_t PartsFrom = 2048;

// The same nodes as one walk gives, the elements in parts that are built at once. Lone
// elements (a page's wrapper) are passed first, down to elements that have siblings. Where
// parts fail, the first one's failure is the one a single walk meets. Each part reads the
// collection of Parent's children on its own thread: what the snapshot hands to a thread is
// counted on a share of that thread, which lives as long as something read there does.
void AddElementParts(int Depth, TTagOutline& Outline, DispatchPtr Parent,
                     std::vector<std::uint32_t>* Entries, std::int32_t Elements) {
  Outline.reserve(static_cast<std::size_t>(Elements));
  DispatchPtr Collection = ReadObject(Parent, u"children");
  std::int32_t Count = ReadLength(Collection);
  while (Count == 1) {
    Parent = Item(Collection, 0);
    Collection = AddNode(Depth++, Outline, Parent, Entries);
    if (!Collection)
      return;
    Count = ReadLength(Collection);
  }
  const auto Parts = static_cast<std::int32_t>(PartCount());
  const auto Begin = [&](std::int32_t Part) { return PartBegin(Count, Part, Parts); };
  std::vector<TPart> Later(static_cast<std::size_t>(Parts - 1));
  // Declared after the parts they fill: a later result waits for its work as it goes, so that
  // a failing first part leaves no part running on what goes.
  std::vector<TLater<void>> Built;
  for (std::int32_t Part = 1; Part < Parts; ++Part)
    Built.push_back(StartLater([&, Part] {
      TPart& Own = Later[static_cast<std::size_t>(Part - 1)];
      Own.Outline.reserve(static_cast<std::size_t>(Elements / Parts));
      AddElementRange(Depth, Own.Outline, ReadObject(Parent, u"children"), Begin(Part),
                      Begin(Part + 1), Own.EntriesOrNone(Entries != nullptr));
    }));
  AddElementRange(Depth, Outline, Collection, 0, Begin(1), Entries);
  for (std::size_t Part = 0; Part < Later.size(); ++Part) {
    Built[Part].Get();
    AppendPart(Outline, Entries, Later[Part]);
  }
}

// A run of the frames' nodes, or the element nodes of a frame's document built aside. A later
// result waits for its work as it goes: no part outlives the segment it fills.
struct TFrameSegment {
  TPart Part;
  TLater<void> Built;
};

// Whether the element nodes of a frame's document go to a thread of their own: for a large
// document that may be read from several threads, while the machine has a thread for it.
bool BuildAside(const DispatchPtr& FrameDocument, const std::deque<TFrameSegment>& Segments) {
  const auto Running = std::count_if(Segments.begin(), Segments.end(),
                                     [](const auto& S) { return S.Built.Running(); });
  return static_cast<std::size_t>(Running) + 1 < PartCount() &&
         FixedElementCount(FrameDocument) >= PartsFrom;
}

// The frames' nodes in the order of one walk, into Segments: the element nodes of a large
// frame document are built aside while the walk goes on, each in a segment of its own.
void WalkFrames(int Depth, std::deque<TFrameSegment>& Segments, DispatchPtr Frames,
                bool WithEntries) {
  std::vector<TLevel> Levels;
  Levels.push_back(BeginLevel(std::move(Frames), Depth));
  while (!Levels.empty()) {
    TLevel& Level = Levels.back();
    if (Level.Next >= Level.Count) {
      Levels.pop_back();
      continue;
    }
    const DispatchPtr Frame = Item(Level.Collection, Level.Next++);
    const int FrameDepth = Level.Depth;
    TPart& Here = Segments.back().Part;
    Here.Outline.push_back({FrameDepth, "<FRAME>" + AttributeText(Frame)});
    AddEntry(Here.EntriesOrNone(WithEntries), Frame);
    const DispatchPtr FrameDocument = ReadObject(Frame, u"document");
    if (HasFrames(FrameDocument)) {
      Levels.push_back(BeginLevel(ReadObject(FrameDocument, u"frames"), FrameDepth + 1));
    } else if (BuildAside(FrameDocument, Segments)) {
      TFrameSegment& Aside = Segments.emplace_back();
      Aside.Built = StartLater([&Aside, FrameDocument, FrameDepth, WithEntries] {
        AddElementNodes(FrameDepth + 1, Aside.Part.Outline, BodyChildren(FrameDocument),
                        Aside.Part.EntriesOrNone(WithEntries));
      });
      Segments.emplace_back();
    } else {
      AddElementNodes(FrameDepth + 1, Here.Outline, BodyChildren(FrameDocument),
                      Here.EntriesOrNone(WithEntries));
    }
  }
}

} // namespace

void AddElementNodes(int Depth, TTagOutline& Outline, const DispatchPtr& Collection,
                     std::vector<std::uint32_t>* Entries) {
  AddElementRange(Depth, Outline, Collection, 0, ReadLength(Collection), Entries);
}

void AddFrameNodes(int Depth, TTagOutline& Outline, const DispatchPtr& Document,
                   std::vector<std::uint32_t>* Entries) {
  std::deque<TFrameSegment> Segments(1);
  const std::exception_ptr WalkFailure = Capture(
      [&] { WalkFrames(Depth, Segments, ReadObject(Document, u"frames"), Entries != nullptr); });
  for (TFrameSegment& Segment : Segments) {
    const std::exception_ptr PartFailure =
        Segment.Built.Valid() ? Capture([&] { Segment.Built.Get(); }) : nullptr;
    AppendPart(Outline, Entries, Segment.Part);
    if (PartFailure)
      std::rethrow_exception(PartFailure);
  }
  if (WalkFailure)
    std::rethrow_exception(WalkFailure);
}

void BuildTagTree(const DispatchPtr& Document, TCustomTreeView& TreeView1, TTagPlaces* Places) {
  TTagOutline Outline;
  std::vector<std::uint32_t> Entries;
  std::vector<std::uint32_t>* Collect = Places != nullptr ? &Entries : nullptr;
  if (HasFrames(Document))
    AddFrameNodes(0, Outline, Document, Collect);
  else if (const std::int32_t Elements = FixedElementCount(Document); Elements >= PartsFrom)
    AddElementParts(0, Outline, ReadObject(Document, u"body"), Collect, Elements);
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
