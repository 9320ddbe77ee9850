#pragma once

#include "platform/Dispatch.h"

#include <chrono>
#include <memory>
#include <string>

namespace Quorvel {

class WebKitEngine;

struct TPageTimes {
  // For the load and for the snapshot each.
  std::chrono::milliseconds Timeout{30000};
  // Waited after the load has settled, for pages that build their content late.
  std::chrono::milliseconds Wait{0};
};

// What became of one page: its document snapshot, or the error that ended the run.
struct TPageOutcome {
  DispatchPtr Document;
  std::string Error;
  // Said when the page was read although part of it had not finished loading.
  std::string Warning;
  // The error came before any document: the page could not be loaded at all.
  bool LoadFailed = false;
  // The page ended cleanly: loaded and read in time, nothing asked of anybody on the way (no
  // script dialog, no credentials), its process alive and its answer of ordinary size. Its
  // view may then serve another page once cleared (ClearView).
  bool ViewReusable = false;
};

// One page loaded and read in a view nobody watches, without a nested wait, so that
// several runs can go on side by side in one main loop: script dialogs and credential
// requests are answered at once, the run waits for the end of its own load (script
// redirects included), lets the page settle for a task and an animation frame, waits
// Times.Wait more and takes the snapshot. The engine serves this run only; when the run
// ends before the page answered, the view's web process is ended with it.
class TPageRun {
public:
  TPageRun(WebKitEngine& Engine, const std::string& Address, TPageTimes Times,
           bool Snapshot = true);
  ~TPageRun();
  TPageRun(const TPageRun&) = delete;
  TPageRun& operator=(const TPageRun&) = delete;

  bool Done() const;
  TPageOutcome& Outcome();

  class TState;

private:
  std::shared_ptr<TState> FState;
};

// Readies a view that served one page for the next: the top document's session storage is
// emptied and the view sent to about:blank, which ends the page with its timers, loads and
// scripts. The run's outcome says whether the view is fit for another page: not when the blank
// page took longer than Bound (the process then ends with the run) or the page asked anything
// on its way out.
std::unique_ptr<TPageRun> ClearView(WebKitEngine& Engine, std::chrono::milliseconds Bound);

// Sends Engine to Address and waits, at most Timeout, for the top-level load to end and
// settle. Raises an EOleError when the load fails, the time runs out or the engine has no
// view.
void LoadPage(WebKitEngine& Engine, const std::string& Address, std::chrono::milliseconds Timeout);

} // namespace Quorvel
