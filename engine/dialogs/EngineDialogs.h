#pragma once

#include "browser/WebBrowserEngine.h"
#include "engine/dialogs/PrintSetup.h"
#include "engine/dialogs/SaveAsDialog.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

namespace Quorvel {

class TFindBar;
class TPrintPreview;

// The commands an engine carries out with its own dialogs: save as, print, print preview,
// page setup and find. Each dialog belongs to the engine and is modal to the window that
// holds the engine's window; the page setup is kept here for the engine's later prints.
class TEngineDialogs {
public:
  // Container is the engine's window, where the find bar goes; View answers the engine's
  // view of the moment; Keep holds the engine alive while a dialog started from the
  // preview runs its loop.
  TEngineDialogs(GtkWidget* Container, std::function<WebKitWebView*()> View,
                 std::function<std::shared_ptr<void>()> Keep);
  ~TEngineDialogs();
  TEngineDialogs(const TEngineDialogs&) = delete;
  TEngineDialogs& operator=(const TEngineDialogs&) = delete;

  // The engine command: S_OK when carried out (a cancelled dialog included), a failure
  // status for a command or option the engine does not support.
  HRESULT Exec(OLECMDID Command, OLECMDEXECOPT Option, Variant& In, Variant& Out);

  TFindBar* FindBar() const { return FFindBar.get(); }
  TPrintPreview* Preview() const { return FPreview.get(); }
  const TPrintSetup& PrintSetup() const { return FPrintSetup; }

private:
  HRESULT SaveAs(WebKitWebView* View);
  HRESULT Print(WebKitWebView* View, GtkWindow* Parent);
  HRESULT PrintPreview(WebKitWebView* View);
  HRESULT PageSetup();
  HRESULT ShowFind();
  void PreviewPrinted(const std::string& Path, const std::string& Error);
  void PreviewClosed();

  GtkWidget* FContainer;
  std::function<WebKitWebView*()> FView;
  std::function<std::shared_ptr<void>()> FKeep;
  TPrintSetup FPrintSetup;
  TSaveAs FSaveAs;
  bool FInDialog = false;
  bool FPreviewPending = false;
  std::unique_ptr<TFindBar> FFindBar;
  std::unique_ptr<TPrintPreview> FPreview;
  // Lets a print that ends after this object is gone find that out.
  std::shared_ptr<TEngineDialogs*> FAlive;
};

} // namespace Quorvel
