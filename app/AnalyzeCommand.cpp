#include "app/Umain.h"

#include "analysis/AnalyzeCommand.h"
#include "platform/DestroyWatch.h"
#include "platform/FreeMemory.h"
#include "platform/OleError.h"

#include <glibmm/main.h>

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

// Counts the analyses under way while it lives.
class TCounted {
public:
  explicit TCounted(int& Count) : FCount(Count) { ++FCount; }
  ~TCounted() { --FCount; }
  TCounted(const TCounted&) = delete;
  TCounted& operator=(const TCounted&) = delete;

private:
  int& FCount;
};

// Lets the document go once the loop is idle, and gives back what it and its reading freed:
// freeing the objects of a large page would hold up the frame that shows its results.
class TReleaseWhenIdle {
public:
  explicit TReleaseWhenIdle(DispatchPtr& Document) : FDocument(Document) {}
  ~TReleaseWhenIdle() {
    Glib::signal_idle().connect_once([Document = std::move(FDocument)]() mutable {
      Document = nullptr;
      ReleaseFreeMemory();
    });
  }
  TReleaseWhenIdle(const TReleaseWhenIdle&) = delete;
  TReleaseWhenIdle& operator=(const TReleaseWhenIdle&) = delete;

private:
  DispatchPtr& FDocument;
};

} // namespace

// The document is read while other handlers run (see GetDocument). A tab closed meanwhile,
// or the window, ends the analysis without a word; an analysis started meanwhile, on
// whichever tab, is the one the user asked for last, so this one's outcome is dropped.
DispatchPtr TForm1::ReadAnalysisDocument(TUIWebBrowser& Browser) {
  const unsigned Serial = ++FAnalysisSerial;
  const TCounted Waiting(FAnalysesWaiting);
  try {
    const DispatchPtr Document = Browser.GetDocument();
    return Serial == FAnalysisSerial ? Document : nullptr;
  } catch (const EOleError& E) {
    if (E.ErrorCode() == E_ABORT || Serial != FAnalysisSerial)
      return nullptr;
    throw;
  }
}

void TForm1::A_AnalyzeExecute(TObject*) {
  if (MyPC.PageCount() == 0)
    return;
  TUIWebBrowser* Browser = ActiveBrowser();
  if (Browser == nullptr || Browser->Busy())
    return;
  DispatchPtr Document = ReadAnalysisDocument(*Browser);
  const TReleaseWhenIdle Release(Document);
  if (!Document)
    return;
  // The analysis reads the document while other handlers run, too: the same rules hold.
  const unsigned Serial = FAnalysisSerial;
  const TDestroyWatch Watch(Browser);
  const TCounted Waiting(FAnalysesWaiting);
  {
    TLinesUpdate Update(Memo1.Lines());
    if (!RunAnalysis(Document, TreeView1, Memo1.Lines(), &FTagPlaces,
                     [&] { return !Watch.Gone() && Serial == FAnalysisSerial; }))
      return;
  }
  RemoveOutline(Browser);
  ScrollBox1.SetWidth(400);
}

} // namespace Quorvel
