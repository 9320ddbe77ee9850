#pragma once

#include "analysis/PageCounts.h"
#include "platform/StrUtils.h"
#include "platform/TreeOutline.h"

#include <memory>
#include <optional>
#include <string>

namespace Quorvel {

enum TExitCode { ExitAnalysed = 0, ExitAnalysisFailed = 1, ExitUsage = 2, ExitOutputFailed = 3 };

enum class TFormat { Text, Json, Csv };

// The tree, knowing whether the analysis reached it.
class TToolTree : public TOutlineTree {
public:
  bool Loaded = false;

protected:
  void SetNodes(std::vector<TOutlineLine> Lines) override {
    TOutlineTree::SetNodes(std::move(Lines));
    Loaded = true;
  }
};

// What one target gave.
struct TResult {
  std::string Url;
  // The shortcut's place in the Favorites folder, for a target taken from there.
  std::optional<std::string> Favorite;
  std::unique_ptr<TToolTree> Tree = std::make_unique<TToolTree>();
  TStringList Report;
  std::optional<TPageCounts> Counts;
  std::optional<std::string> Error;
  std::string Warning;
  TExitCode Code = ExitAnalysed;
};

class TOutput;

// Writes the heading a format needs before its first result (the CSV header row).
void PrintHeading(TOutput& Out, TFormat Format);
// Writes Result in Format and says its error and warning on standard error where the
// format leaves them out.
void PrintResult(TOutput& Out, const TResult& Result, TFormat Format);

// The tool's own messages on standard error, after "quorvel-analyze: ".
void Say(const std::string& Text);

} // namespace Quorvel
