#include "analysis/AnalyzeCommand.h"

#include "analysis/PageReport.h"
#include "analysis/TagTree.h"

namespace Quorvel {

void RunAnalysis(const DispatchPtr& Document, TCustomTreeView& TreeView1, TStrings& Memo1Lines,
                 TTagPlaces* Places) {
  const std::u16string CleanBodyText = GetCleanBodyText(Document);
  BuildTagTree(Document, TreeView1, Places);
  WritePageReport(Document, CleanBodyText, Memo1Lines);
}

} // namespace Quorvel
