#include "engine/snapshot/SnapshotParser.h"

#include "engine/snapshot/AnswerReader.h"
#include "engine/snapshot/SnapshotObjects.h"
#include "platform/Capture.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace Quorvel {

struct TElementPart {
  SnapshotData::TSnapshot Table;
  std::exception_ptr Failure;
};

namespace {

using namespace AnswerFormat;
using namespace SnapshotData;

// Appends the strings and elements of From to To, whose arena has room for them; their texts
// and extras follow them to their places in To.
void AppendTable(TSnapshot& To, const TSnapshot& From) {
  const auto Base = static_cast<std::uint32_t>(To.ArenaUsed);
  std::copy_n(From.Arena.get(), From.ArenaUsed, To.Arena.get() + Base);
  To.ArenaUsed += From.ArenaUsed;
  const auto ExtraBase = static_cast<std::uint32_t>(To.Extras.size());
  for (TText T : From.Extras) {
    T.Offset += Base;
    To.Extras.push_back(T);
  }
  for (TElement E : From.Elements) {
    for (TText* T : {&E.Name, &E.Id, &E.Class})
      T->Offset += Base;
    E.Extra += ExtraBase;
    To.Elements.push_back(E);
  }
}

// Room for Adding more and about as much again after them: what follows a part, the next
// part or the answer, is seldom larger than the part, and finds room without a copy.
template <typename T> void ReserveAfter(std::vector<T>& Table, std::size_t Adding) {
  if (Table.capacity() < Table.size() + 2 * Adding)
    Table.reserve(2 * (Table.size() + Adding));
}

void ReserveFor(TSnapshot& To, const TSnapshot& From) {
  const std::size_t Needed = To.ArenaUsed + From.ArenaUsed + From.ArenaSize;
  if (To.ArenaSize < Needed) {
    auto Arena = std::make_unique_for_overwrite<char16_t[]>(2 * Needed);
    std::copy_n(To.Arena.get(), To.ArenaUsed, Arena.get());
    To.Arena = std::move(Arena);
    To.ArenaSize = 2 * Needed;
  }
  ReserveAfter(To.Elements, From.Elements.size());
  ReserveAfter(To.Extras, From.Extras.size());
}

// Whether one tag table begins the other, kinds and all.
bool TagsAgree(const TSnapshot& A, const TSnapshot& B) {
  const auto Common = static_cast<std::ptrdiff_t>(std::min(A.Tags.size(), B.Tags.size()));
  return std::equal(A.Tags.begin(), A.Tags.begin() + Common, B.Tags.begin()) &&
         std::equal(A.TagKinds.begin(), A.TagKinds.begin() + Common, B.TagKinds.begin());
}

// Reads the flat tables of the answer, or of a part of its element table, into a snapshot.
// Every string goes into the arena, which has a unit for each byte of the answer, and room for
// the strings of the parts read before: a string never takes more. The long texts that came
// apart are the documents' as they stand.
class TParser {
public:
  TParser(TSnapshot& Snapshot, std::string_view Answer, std::vector<std::u16string> LongTexts = {},
          std::vector<ElementPartPtr> ElementParts = {},
          std::unique_ptr<TCleanText> FirstClean = nullptr)
      : FSnapshot(Snapshot), FReader(Answer), FLongTexts(std::move(LongTexts)),
        FFirstClean(std::move(FirstClean)), FElementParts(std::move(ElementParts)) {
    std::size_t Size = Answer.size();
    for (const ElementPartPtr& Part : FElementParts)
      Size += Part->Table.ArenaUsed;
    if (Size > UINT32_MAX)
      RaiseMalformedAnswer("文書が大きすぎます");
    if (Adoptable(Size)) {
      TSnapshot& Table = FElementParts.front()->Table;
      FSnapshot.Arena = std::move(Table.Arena);
      FSnapshot.ArenaSize = Table.ArenaSize;
      FSnapshot.ArenaUsed = Table.ArenaUsed;
      FAdopted = true;
      return;
    }
    FSnapshot.Arena = std::make_unique_for_overwrite<char16_t[]>(Size);
    FSnapshot.ArenaSize = Size;
  }

  // A part of the element table: the tag table so far and whole elements, their parents
  // left to the answer.
  void ParsePart() {
    FReader.BeginObject();
    FReader.Key("t");
    ReadTags();
    FReader.Key("e");
    FSnapshot.Elements.reserve(FReader.Remaining() / 2);
    FSnapshot.Extras.reserve(FSnapshot.Elements.capacity());
    ReadElementArray();
    FReader.EndObject();
    FReader.End();
  }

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
    if (FLongUsed != FLongTexts.size())
      RaiseMalformedAnswer("本文の数が合いません");
    LinkParents();
    CheckDocuments();
    LinkChildren();
  }

private:
  // Whether the first part's tables may become the snapshot's: it is the parser's alone, it
  // did not fail, and its arena has room for all the strings still to come.
  bool Adoptable(std::size_t Size) const {
    if (FElementParts.empty())
      return false;
    const ElementPartPtr& First = FElementParts.front();
    return First.use_count() == 1 && !First->Failure && First->Table.ArenaSize >= Size;
  }

  TText Add() {
    if (!FReader.AtString())
      RaiseMalformedAnswer("文字列がありません");
    const std::size_t Offset = FSnapshot.ArenaUsed;
    const std::size_t Length = FReader.String(FSnapshot.Arena.get() + Offset);
    FSnapshot.ArenaUsed += Length;
    return {static_cast<std::uint32_t>(Offset), static_cast<std::uint32_t>(Length), false};
  }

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

  // A body text in the JSON text, or the length of the next long text, which it takes.
  void ReadBodyText(TDocument& D) {
    FReader.Item();
    if (!FReader.AtNumber()) {
      D.BodyText = Text();
      return;
    }
    const std::int64_t Units = FReader.Integer();
    if (FLongUsed == FLongTexts.size() ||
        Units != static_cast<std::int64_t>(FLongTexts[FLongUsed].size()))
      RaiseMalformedAnswer("本文の長さが合いません");
    if (FLongUsed == 0)
      D.LongBodyClean = std::move(FFirstClean);
    D.LongBodyText = std::move(FLongTexts[FLongUsed++]);
  }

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
      D.Body = NextIndexOrError(-1, INT32_MAX, D.BodyError);
      ReadBodyText(D);
      D.First = static_cast<std::uint32_t>(NextIndex(0, INT32_MAX));
      D.Count = static_cast<std::uint32_t>(NextIndex(0, INT32_MAX));
      D.FrameFirst = static_cast<std::uint32_t>(NextIndex(0, INT32_MAX));
      D.FrameCount = static_cast<std::uint32_t>(NextIndex(0, INT32_MAX));
      FSnapshot.Documents.push_back(std::move(D));
    }
    if (FSnapshot.Documents.empty())
      RaiseMalformedAnswer("文書がありません");
  }

  void ReadFrames() {
    FReader.BeginArray();
    while (FReader.NextItem()) {
      TFrame F;
      F.Name = Text();
      F.Document = NextIndexOrError(1, static_cast<std::int64_t>(FSnapshot.Documents.size()),
                                    F.DocumentError);
      FSnapshot.Frames.push_back(F);
    }
  }

  // The element table: the parts that came before the answer, in their order, and then the
  // answer's own. Every element takes at least two bytes of the answer.
  void ReadElements() {
    std::size_t Expected = 0;
    for (const TDocument& D : FSnapshot.Documents)
      Expected += D.Count;
    std::size_t Elements = FReader.Remaining() / 2;
    for (const ElementPartPtr& Part : FElementParts)
      Elements += Part->Table.Elements.size();
    if (FAdopted) {
      FSnapshot.Elements = std::move(FElementParts.front()->Table.Elements);
      FSnapshot.Extras = std::move(FElementParts.front()->Table.Extras);
    }
    FSnapshot.Elements.reserve(std::min(Expected, Elements));
    if (!FAdopted)
      FSnapshot.Extras.reserve(FSnapshot.Elements.capacity());
    for (std::size_t I = 0; I < FElementParts.size(); ++I)
      AddPart(*std::exchange(FElementParts[I], nullptr), FAdopted && I == 0);
    ReadElementArray();
  }

  // A part's strings join the arena and its elements the table, unless they are the
  // snapshot's own already. Its tags must be the answer's first ones: its elements were read
  // by their kinds.
  void AddPart(const TElementPart& Part, bool Adopted) {
    if (Part.Failure)
      std::rethrow_exception(Part.Failure);
    const TSnapshot& Table = Part.Table;
    if (Table.Tags.size() > FSnapshot.Tags.size() || !TagsAgree(Table, FSnapshot))
      RaiseMalformedAnswer("部分のタグが合いません");
    if (!Adopted)
      AppendTable(FSnapshot, Table);
  }

  // Each element's Parent holds, until LinkParents, how many of the elements open before it
  // close first.
  void ReadElementArray() {
    FReader.BeginArray();
    while (FReader.NextItem()) {
      const std::int64_t Place = Index(0, INT64_MAX);
      TElement E;
      E.Parent = static_cast<std::int32_t>(
          Place % UpSpan < UpFollows ? Place % UpSpan : NextIndex(UpFollows, INT32_MAX));
      const std::int64_t Tag = Place / UpSpan / PresentSpan;
      if (Tag >= static_cast<std::int64_t>(FSnapshot.Tags.size()))
        RaiseMalformedAnswer("番号が範囲外です");
      E.Tag = static_cast<std::uint32_t>(Tag);
      E.Kind = FSnapshot.TagKinds[E.Tag];
      ReadElementValues(E, Place / UpSpan % PresentSpan);
      FSnapshot.Elements.push_back(E);
    }
  }

  // An element's parent is the element open after closing as many as its count says,
  // counted from the element before it; each document's first element opens afresh.
  void LinkParents() {
    std::vector<std::uint32_t> Starts;
    for (const TDocument& D : FSnapshot.Documents)
      Starts.push_back(D.First);
    std::sort(Starts.begin(), Starts.end());
    auto Start = Starts.begin();
    std::vector<std::int32_t> Open;
    auto& Elements = FSnapshot.Elements;
    for (std::size_t Own = 0; Own < Elements.size(); ++Own) {
      for (; Start != Starts.end() && *Start <= Own; ++Start)
        if (*Start == Own)
          Open.clear();
      TElement& E = Elements[Own];
      const auto Up = static_cast<std::size_t>(E.Parent);
      if (Up > Open.size())
        RaiseMalformedAnswer("親の要素がありません");
      Open.resize(Open.size() - Up);
      E.Parent = Open.empty() ? -1 : Open.back();
      Open.push_back(static_cast<std::int32_t>(Own));
    }
  }

  void ReadElementValues(TElement& E, std::int64_t Present) {
    E.Name = Present & PresentName ? NextText() : TText{};
    E.Id = Present & PresentId ? NextText() : TText{};
    E.Class = Present & PresentClass ? NextText() : TText{};
    E.Extra = static_cast<std::uint32_t>(FSnapshot.Extras.size());
    const int Extras = E.Kind == KindLink || E.Kind == KindMeta ? 2 : E.Kind == KindPlain ? 0 : 1;
    for (int I = 0; I < Extras; ++I)
      FSnapshot.Extras.push_back(NextText());
    if (E.Kind == KindLink && !IsLinkAddress(FSnapshot.Extras[E.Extra]))
      RaiseMalformedAnswer("リンクのアドレスに印がありません");
  }

  bool IsLinkAddress(const TText& Href) const {
    const std::u16string_view Value = FSnapshot.View(Href);
    return Href.Failed || (!Value.empty() &&
                           std::u16string_view(u"=+#").find(Value[0]) != std::u16string_view::npos);
  }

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
      if (Document <= Owner[F] || Framed[static_cast<std::size_t>(Document)])
        RaiseMalformedAnswer("フレームの文書が不正です");
      Framed[static_cast<std::size_t>(Document)] = true;
    }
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
  TAnswerReader FReader;
  std::vector<std::u16string> FLongTexts;
  std::unique_ptr<TCleanText> FFirstClean;
  std::size_t FLongUsed = 0;
  std::vector<ElementPartPtr> FElementParts;
  bool FAdopted = false;
};

} // namespace

ElementPartPtr ReadElementPart(std::string_view Json) {
  auto Part = std::make_shared<TElementPart>();
  Part->Failure = Capture([&] { TParser(Part->Table, Json).ParsePart(); });
  return Part;
}

bool JoinElementPart(ElementPartPtr& Joined, ElementPartPtr& Next) {
  if (Next->Failure)
    return false;
  if (!Joined) {
    Joined = std::move(Next);
    return true;
  }
  TSnapshot& To = Joined->Table;
  const TSnapshot& From = Next->Table;
  if (Joined->Failure || !TagsAgree(To, From) || To.ArenaUsed + From.ArenaUsed > UINT32_MAX)
    return false;
  if (From.Tags.size() > To.Tags.size()) {
    To.Tags = From.Tags;
    To.TagKinds = From.TagKinds;
  }
  ReserveFor(To, From);
  AppendTable(To, From);
  Next.reset();
  return true;
}

ElementPartPtr MalformedElementPart(const std::string& What) {
  auto Part = std::make_shared<TElementPart>();
  Part->Failure = Capture([&] { RaiseMalformedAnswer(What); });
  return Part;
}

DispatchPtr BuildDocumentSnapshot(std::string_view Answer, std::optional<std::uint64_t> FileSize,
                                  const std::string& FileSizeError, std::uint64_t Mark,
                                  std::vector<std::u16string> LongTexts,
                                  std::vector<ElementPartPtr> ElementParts,
                                  std::unique_ptr<TCleanText> FirstClean) {
  auto Snapshot = std::make_shared<TSnapshot>();
  TParser(*Snapshot, Answer, std::move(LongTexts), std::move(ElementParts), std::move(FirstClean))
      .Parse();
  Snapshot->BuildTables(Mark);
  Snapshot->FileSize = FileSize;
  Snapshot->FileSizeError = FileSizeError;
  return DocumentObject(*Snapshot, 0);
}

} // namespace Quorvel
