/*
 * Turns tab-indented text into lines with depths and back, and hands such lines to tree views.
 * Feed works byte by byte and keeps its state between chunks, so a line may be split anywhere;
 * Finish closes the last line and gives up the list. Text and ready-made lists alike are refused
 * if a line lies more than one level below the line before it.
 */
#include "platform/TreeOutline.h"

#include "platform/OleError.h"
#include "platform/WideString.h"

#include <algorithm>

namespace Quorvel {

namespace {

// The tab count stops here, which keeps it within int for the cast in EndLine.
constexpr std::size_t MaxDepth = std::size_t{1} << 30;

[[noreturn]] void RaiseDepthJump(std::size_t LineNumber) {
  throw EOleError(E_INVALIDARG, "ツリーの階層が不正です (" + std::to_string(LineNumber) + " 行目)");
}

} // namespace

void TOutlineParser::Feed(std::string_view Chunk) {
  for (const char C : Chunk) {
    // CR LF ends one line, not two, even when the pair is split between two chunks.
    if (FAfterCR) {
      FAfterCR = false;
      if (C == '\n')
        continue;
    }
    if (C == '\r' || C == '\n') {
      EndLine();
      FAfterCR = C == '\r';
    } else if (!FInText && C == '\t') {
      FStarted = true;
      FTabs = std::min(FTabs + 1, MaxDepth);
    } else {
      FStarted = FInText = true;
      FText += C;
    }
  }
}

std::vector<TOutlineLine> TOutlineParser::Finish() {
  // Only a line that was begun is closed here, so a final line break adds no empty line.
  if (FStarted)
    EndLine();
  FAfterCR = false;
  return std::move(FLines);
}

void TOutlineParser::EndLine() {
  // After a line at depth 2, up to 3 tabs are accepted; the first line must have none.
  const std::size_t Deepest =
      FLines.empty() ? 0 : static_cast<std::size_t>(FLines.back().Depth) + 1;
  if (FTabs > Deepest)
    RaiseDepthJump(FLines.size() + 1);
  // Repaired as a whole line, so a UTF-8 character split between chunks is complete again by now.
  FLines.push_back({static_cast<int>(FTabs), MakeValidUtf8(FText)});
  FText.clear();
  FTabs = 0;
  FStarted = FInText = false;
}

std::vector<TOutlineLine> ParseOutline(std::string_view Text) {
  TOutlineParser Parser;
  Parser.Feed(Text);
  return Parser.Finish();
}

std::vector<TOutlineLine> ParseOutline(std::istream& Stream) {
  TOutlineParser Parser;
  char Buffer[65536];
  // A short last read sets the stream's fail state but still delivers bytes, which gcount reveals.
  while (Stream.read(Buffer, sizeof Buffer) || Stream.gcount() > 0)
    Parser.Feed(std::string_view(Buffer, static_cast<std::size_t>(Stream.gcount())));
  return Parser.Finish();
}

void CheckOutline(const std::vector<TOutlineLine>& Lines) {
  // Starting at -1 allows only depth 0 for the first line.
  int Previous = -1;
  for (std::size_t I = 0; I < Lines.size(); ++I) {
    if (Lines[I].Depth < 0 || Lines[I].Depth > Previous + 1)
      RaiseDepthJump(I + 1);
    Previous = Lines[I].Depth;
  }
}

std::string OutlineText(const std::vector<TOutlineLine>& Lines) {
  std::string Text;
  for (const TOutlineLine& Line : Lines) {
    Text.append(static_cast<std::size_t>(Line.Depth), '\t');
    Text += Line.Text;
    Text += "\r\n";
  }
  return Text;
}

void TCustomTreeView::LoadFromStream(std::istream& Stream) {
  SetNodes(ParseOutline(Stream));
}

void TCustomTreeView::LoadFromOutline(std::vector<TOutlineLine> Lines) {
  // Checked before SetNodes, so a bad list raises while the tree still has its old nodes.
  CheckOutline(Lines);
  SetNodes(std::move(Lines));
}

void TOutlineTree::FullExpand() {
  FExpanded = true;
}

std::vector<std::string> TOutlineTree::Lines() const {
  std::vector<std::string> Result;
  Result.reserve(FNodes.size());
  for (const TOutlineLine& Node : FNodes)
    Result.push_back(std::string(static_cast<std::size_t>(Node.Depth), '\t') + Node.Text);
  return Result;
}

void TOutlineTree::SetNodes(std::vector<TOutlineLine> Lines) {
  FNodes = std::move(Lines);
  // A new load resets the expansion, so FullExpand has to be called after it.
  FExpanded = false;
}

} // namespace Quorvel
