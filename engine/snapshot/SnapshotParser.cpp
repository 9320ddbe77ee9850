#include "engine/snapshot/SnapshotParser.h"

#include "engine/snapshot/AnswerReader.h"
#include "engine/snapshot/SnapshotObjects.h"
#include "platform/LargePages.h"

#include <utility>

namespace Quorvel {

namespace {

using namespace AnswerFormat;
using namespace SnapshotData;

// Reads the flat tables of the answer into a snapshot. Every string goes into the arena,
// which has a unit for each byte of the answer: a string never takes more. The long texts
// that came apart are the documents' as they stand.
class TParser {
public:
  TParser(TSnapshot& Snapshot, std::string_view Answer, std::vector<std::u16string> LongTexts,
          const std::vector<std::string_view>& ElementParts)
      : FSnapshot(Snapshot), FAnswer(Answer), FLongTexts(std::move(LongTexts)),
        FElementParts(ElementParts) {
    std::size_t Size = Answer.size();
    for (const std::string_view Part : ElementParts)
      Size += Part.size();
    if (Size > UINT32_MAX)
      RaiseMalformedAnswer("文書が大きすぎます");
    FSnapshot.Arena = std::make_unique_for_overwrite<char16_t[]>(Size);
    AdviseLargePages(FSnapshot.Arena.get(), Size * sizeof(char16_t));
  }

  void Parse() {
    FReader->BeginObject();
    FReader->Key("t");
    ReadTags();
    FReader->Key("d");
    ReadDocuments();
    FReader->Key("f");
    ReadFrames();
    FReader->Key("e");
    ReadElements();
    FReader->EndObject();
    FReader->End();
    if (FLongUsed != FLongTexts.size())
      RaiseMalformedAnswer("本文の数が合いません");
    CheckDocuments();
    LinkChildren();
  }

private:
  TText Add() {
    if (!FReader->AtString())
      RaiseMalformedAnswer("文字列がありません");
    const std::size_t Offset = FSnapshot.ArenaUsed;
    const std::size_t Length = FReader->String(FSnapshot.Arena.get() + Offset);
    FSnapshot.ArenaUsed += Length;
    return {static_cast<std::uint32_t>(Offset), static_cast<std::uint32_t>(Length), false};
  }

  TText Text() {
    if (FReader->AtObject()) {
      FReader->BeginObject();
      FReader->Key("x");
      TText Failure = Add();
      Failure.Failed = true;
      FReader->EndObject();
      return Failure;
    }
    if (FReader->AtNull()) {
      FReader->Null();
      return {};
    }
    return Add();
  }

  // The next value of the current table entry.
  TText NextText() {
    FReader->Item();
    return Text();
  }

  // A body text in the JSON text, or the length of the next long text, which it takes.
  void ReadBodyText(TDocument& D) {
    FReader->Item();
    if (!FReader->AtNumber()) {
      D.BodyText = Text();
      return;
    }
    const std::int64_t Units = FReader->Integer();
    if (FLongUsed == FLongTexts.size() ||
        Units != static_cast<std::int64_t>(FLongTexts[FLongUsed].size()))
      RaiseMalformedAnswer("本文の長さが合いません");
    D.LongBodyText = std::move(FLongTexts[FLongUsed++]);
  }

  std::int64_t Index(std::int64_t Low, std::int64_t High) {
    const std::int64_t I = FReader->Integer();
    if (I < Low || I >= High)
      RaiseMalformedAnswer("番号が範囲外です");
    return I;
  }

  std::int64_t NextIndex(std::int64_t Low, std::int64_t High) {
    FReader->Item();
    return Index(Low, High);
  }

  // An index into a table, or the failure of the read that should have given it.
  std::int64_t NextIndexOrError(std::int64_t Low, std::int64_t High, TText& Error) {
    FReader->Item();
    if (FReader->AtObject()) {
      Error = Text();
      return -1;
    }
    return Index(Low, High);
  }

  void ReadTags() {
    FReader->BeginArray();
    while (FReader->NextItem()) {
      FSnapshot.Tags.emplace_back(FSnapshot.View(Add()));
      FSnapshot.TagKinds.push_back(static_cast<TKind>(NextIndex(KindPlain, KindMeta + 1)));
    }
  }

  // The ranges are checked once the elements and frames are known.
  void ReadDocuments() {
    FReader->BeginArray();
    while (FReader->NextItem()) {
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
    FReader->BeginArray();
    while (FReader->NextItem()) {
      TFrame F;
      F.Name = Text();
      F.Document = NextIndexOrError(1, static_cast<std::int64_t>(FSnapshot.Documents.size()),
                                    F.DocumentError);
      FSnapshot.Frames.push_back(F);
    }
  }

  // The element table: the parts that came before the answer, each an array of whole
  // elements, and then the answer's own. Every element takes at least two bytes of the
  // answer. An element's parent is the element open after closing as many as its number
  // says, counted from the element before it; each document's first element opens afresh.
  void ReadElements() {
    std::size_t Expected = 0;
    for (const TDocument& D : FSnapshot.Documents) {
      Expected += D.Count;
      FStarts.push_back(D.First);
    }
    std::sort(FStarts.begin(), FStarts.end());
    std::size_t Remaining = FAnswer.Remaining();
    for (const std::string_view Part : FElementParts)
      Remaining += Part.size();
    ReserveLarge(FSnapshot.Elements, std::min(Expected, Remaining / 2));
    ReserveLarge(FSnapshot.Extras, FSnapshot.Elements.capacity());
    FStart = FStarts.begin();
    for (const std::string_view Part : FElementParts) {
      TAnswerReader PartReader(Part);
      FReader = &PartReader;
      ReadElementArray();
      PartReader.End();
    }
    FReader = &FAnswer;
    ReadElementArray();
  }

  void ReadElementArray() {
    FReader->BeginArray();
    while (FReader->NextItem()) {
      const auto Own = static_cast<std::uint32_t>(FSnapshot.Elements.size());
      for (; FStart != FStarts.end() && *FStart <= Own; ++FStart)
        if (*FStart == Own)
          FOpen.clear();
      const std::int64_t Place = Index(0, INT64_MAX);
      const std::int64_t Up =
          Place % UpSpan < UpFollows ? Place % UpSpan : NextIndex(UpFollows, INT32_MAX);
      if (static_cast<std::uint64_t>(Up) > FOpen.size())
        RaiseMalformedAnswer("親の要素がありません");
      FOpen.resize(FOpen.size() - static_cast<std::size_t>(Up));
      TElement E;
      E.Parent = FOpen.empty() ? -1 : FOpen.back();
      FOpen.push_back(static_cast<std::int32_t>(Own));
      const std::int64_t Tag = Place / UpSpan / PresentSpan;
      if (Tag >= static_cast<std::int64_t>(FSnapshot.Tags.size()))
        RaiseMalformedAnswer("番号が範囲外です");
      E.Tag = static_cast<std::uint32_t>(Tag);
      E.Kind = FSnapshot.TagKinds[E.Tag];
      ReadElementValues(E, Place / UpSpan % PresentSpan);
      FSnapshot.Elements.push_back(E);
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
    ReserveLarge(FSnapshot.Children, Next);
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
  TAnswerReader FAnswer;
  TAnswerReader* FReader = &FAnswer;
  std::vector<std::u16string> FLongTexts;
  std::size_t FLongUsed = 0;
  const std::vector<std::string_view>& FElementParts;
  // The documents' first elements in order, the next to come, and the elements open.
  std::vector<std::uint32_t> FStarts;
  std::vector<std::uint32_t>::const_iterator FStart;
  std::vector<std::int32_t> FOpen;
};

} // namespace

DispatchPtr BuildDocumentSnapshot(std::string_view Answer, std::optional<std::uint64_t> FileSize,
                                  const std::string& FileSizeError, std::uint64_t Mark,
                                  std::vector<std::u16string> LongTexts,
                                  const std::vector<std::string_view>& ElementParts) {
  auto Snapshot = std::make_shared<TSnapshot>();
  TParser(*Snapshot, Answer, std::move(LongTexts), ElementParts).Parse();
  Snapshot->BuildObjects();
  Snapshot->BuildPlaces(Mark);
  Snapshot->FileSize = FileSize;
  Snapshot->FileSizeError = FileSizeError;
  return DocumentObject(*Snapshot, 0);
}

} // namespace Quorvel
