#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace Quorvel {

struct TOutlineLine {
  int Depth = 0;
  std::string Text;
  bool operator==(const TOutlineLine&) const = default;
};

// Splits an outline into its lines as it arrives in pieces. Lines are separated by CR LF, a
// lone CR or a lone LF; the depth of a line is its count of leading TABs, its text the rest,
// made valid UTF-8. A line more than one level below the line before (the first line: below
// level 0) raises an EOleError. The TABs are counted, never stored, so a deep outline costs
// memory for its texts only.
class TOutlineParser {
public:
  void Feed(std::string_view Chunk);
  std::vector<TOutlineLine> Finish();

private:
  void EndLine();
  std::vector<TOutlineLine> FLines;
  std::string FText;
  std::size_t FTabs = 0;
  bool FStarted = false;
  bool FInText = false;
  bool FAfterCR = false;
};

std::vector<TOutlineLine> ParseOutline(std::string_view Text);
std::vector<TOutlineLine> ParseOutline(std::istream& Stream);

// Raises the same error as the parser when a line lies more than one level below the one
// before it.
void CheckOutline(const std::vector<TOutlineLine>& Lines);

// The outline as text: each line its depth in TABs and its text, ended by CR LF.
std::string OutlineText(const std::vector<TOutlineLine>& Lines);

// A tree that takes all its nodes in one load: each line becomes a node, a child of the
// nearest earlier line one level above it, or a top-level node at depth 0. A failing load
// leaves the previous nodes in place.
class TCustomTreeView {
public:
  virtual ~TCustomTreeView() = default;
  void LoadFromStream(std::istream& Stream);
  void LoadFromOutline(std::vector<TOutlineLine> Lines);
  // Afterwards every node shows its children.
  virtual void FullExpand() = 0;

protected:
  // Replaces every node; Lines is a valid outline.
  virtual void SetNodes(std::vector<TOutlineLine> Lines) = 0;
};

// The tree kept in memory, for callers without a display. Its nodes are expanded all
// together or not at all, as the tree's operations leave them.
class TOutlineTree : public TCustomTreeView {
public:
  void FullExpand() override;
  const std::vector<TOutlineLine>& Nodes() const { return FNodes; }
  bool Expanded() const { return FExpanded; }
  // The nodes as outline lines (depth TABs, then the text), in pre-order.
  std::vector<std::string> Lines() const;

protected:
  void SetNodes(std::vector<TOutlineLine> Lines) override;

private:
  std::vector<TOutlineLine> FNodes;
  bool FExpanded = false;
};

} // namespace Quorvel
