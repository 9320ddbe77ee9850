#include "analysis/AnalyzeCommand.h"

#include "analysis/PageReport.h"
#include "analysis/TagTree.h"
#include "platform/Capture.h"
#include "platform/RunAside.h"

namespace Quorvel {

namespace {

// Keeps what the tree build would show, to be shown by the real tree afterwards.
class TTreeResult : public TCustomTreeView {
public:
  void FullExpand() override { FExpanded = true; }
  // Shows the nodes in TreeView and the places in Places, in the order the build gives them.
  void ShowIn(TCustomTreeView& TreeView, TTagPlaces* Places) {
    TreeView.LoadFromOutline(std::move(FLines));
    if (Places != nullptr)
      *Places = std::move(FPlaces);
    if (FExpanded)
      TreeView.FullExpand();
  }
  TTagPlaces* PlacesOrNone(bool Wanted) { return Wanted ? &FPlaces : nullptr; }

protected:
  void SetNodes(std::vector<TOutlineLine> Lines) override { FLines = std::move(Lines); }

private:
  std::vector<TOutlineLine> FLines;
  TTagPlaces FPlaces;
  bool FExpanded = false;
};

} // namespace

// The document is read aside, so that a large page keeps the window answering; the tree and
// the report at once where the document's objects may be read from two threads, else one
// after the other. The widgets then take the results in the order of the steps: a failing
// body text read changes nothing, a failing tree build leaves both widgets as they were, and a
// failing report shows the new tree and the lines written up to its failure.
bool RunAnalysis(const DispatchPtr& Document, TCustomTreeView& TreeView1, TStrings& Memo1Lines,
                 TTagPlaces* Places, const std::function<bool()>& Wanted) {
  TTreeResult Tree;
  TStringList Report;
  // A large report is joined aside too, for a memo that keeps its lines as one text.
  const bool Joined = Memo1Lines.KeepsText();
  std::string ReportText;
  bool BodyTextRead = false;
  std::exception_ptr TreeFailure;
  std::exception_ptr ReportFailure;
  const std::function<void()> BuildTree = [&] {
    TreeFailure =
        Capture([&] { BuildTagTree(Document, Tree, Tree.PlacesOrNone(Places != nullptr)); });
  };
  const std::function<void()> WriteReport = [&] {
    ReportFailure = Capture([&] {
      TCleanText CleanBodyText = GetCleanBodyText(Document);
      BodyTextRead = true;
      WritePageReport(Document, std::move(CleanBodyText), Report);
    });
    if (Joined)
      ReportText = JoinLines(std::exchange(Report.Lines, {}));
  };
  if (IsFixedModel(Document.get()))
    RunAside({BuildTree, WriteReport});
  else
    RunAside([&] {
      BuildTree();
      WriteReport();
    });
  if (Wanted && !Wanted())
    return false;
  if (ReportFailure && !BodyTextRead)
    std::rethrow_exception(ReportFailure);
  if (TreeFailure)
    std::rethrow_exception(TreeFailure);
  Tree.ShowIn(TreeView1, Places);
  Memo1Lines.Clear();
  if (Joined)
    Memo1Lines.AddJoined(std::move(ReportText));
  for (std::string& Line : Report.Lines)
    Memo1Lines.Add(std::move(Line));
  if (ReportFailure)
    std::rethrow_exception(ReportFailure);
  return true;
}

} // namespace Quorvel
