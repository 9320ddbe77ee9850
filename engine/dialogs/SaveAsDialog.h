#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace Quorvel {

// The file name proposed for saving a page: its title made fit for a file name, else the
// address's host, else "無題", with Extension (".mht") appended.
std::string ProposedFileName(const std::string& Title, const std::string& Uri,
                             const std::string& Extension);

// Saving a page under a name the user chooses, either whole ("Web ページ、完全", one MHTML
// file) or as the main document's bytes exactly as received ("HTML のみ"). The file is
// written whole under a temporary name and then renamed, so a failed save leaves the old
// file or none; a failure is reported in a message box.
class TSaveAs {
public:
  TSaveAs();
  // Abandons a save still under way.
  ~TSaveAs();
  TSaveAs(const TSaveAs&) = delete;
  TSaveAs& operator=(const TSaveAs&) = delete;

  // Runs the chooser; false when the user cancelled, true when the save has begun.
  // View answers the engine's view after the dialog, when it may be gone.
  bool Run(GtkWindow* Parent, const std::function<WebKitWebView*()>& View);

private:
  GCancellable* FCancellable;
  // The folder of the last save, offered the next time.
  std::string FFolder;
};

} // namespace Quorvel
