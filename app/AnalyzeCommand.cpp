#include "app/Umain.h"

#include "analysis/AnalyzeCommand.h"

namespace Quorvel {

namespace {

// Holds the report's lines back while the analysis writes them, so the memo changes in
// one step: with the lines written up to a failure when the analysis fails midway.
class TLinesUpdate {
public:
  explicit TLinesUpdate(TMemoLines& Lines) : FLines(Lines) { FLines.BeginUpdate(); }
  ~TLinesUpdate() { FLines.EndUpdate(); }
  TLinesUpdate(const TLinesUpdate&) = delete;
  TLinesUpdate& operator=(const TLinesUpdate&) = delete;

private:
  TMemoLines& FLines;
};

} // namespace

void TForm1::A_AnalyzeExecute(TObject*) {
  if (MyPC.PageCount() == 0)
    return;
  TUIWebBrowser* Browser = ActiveBrowser();
  if (Browser == nullptr || Browser->Busy())
    return;
  const DispatchPtr Document = Browser->GetDocument();
  if (!Document)
    return;
  {
    TLinesUpdate Update(Memo1.Lines());
    RunAnalysis(Document, TreeView1, Memo1.Lines(), &FTagPlaces);
  }
  RemoveOutline(Browser);
  ScrollBox1.SetWidth(400);
}

} // namespace Quorvel
