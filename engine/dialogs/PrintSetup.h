#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace Quorvel {

// One engine's page setup and printer choice: kept from dialog to dialog and used by every
// print and preview of that engine.
class TPrintSetup {
public:
  TPrintSetup();
  ~TPrintSetup();
  TPrintSetup(const TPrintSetup&) = delete;
  TPrintSetup& operator=(const TPrintSetup&) = delete;

  GtkPageSetup* PageSetup() const { return FPageSetup; }

  // The page setup dialog; true when the user accepted a new setup.
  bool RunPageSetupDialog(GtkWindow* Parent);
  // The print dialog; on OK the page goes to the chosen printer with this setup. A failed
  // print is reported in a message box. False when the user cancelled.
  // View answers the engine's view after the dialog, when it may be gone.
  bool RunPrintDialog(GtkWindow* Parent, const std::function<WebKitWebView*()>& View);
  // Prints the page as a PDF file without asking; Done gets "" on success or the error.
  void PrintToPdf(WebKitWebView* View, const std::string& Path,
                  std::function<void(const std::string& Error)> Done) const;

private:
  void OfferOutputFile(WebKitWebView* View);

  GtkPageSetup* FPageSetup;
  GtkPrintSettings* FSettings;
};

} // namespace Quorvel
