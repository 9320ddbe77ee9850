/*
 * Carries out an engine's save, print, preview, page setup and find commands, which come in
 * through Exec. A command that runs a dialog sets FInDialog for that time, and Exec refuses
 * further commands meanwhile. A preview takes two steps: the page is printed to a temporary PDF,
 * then PreviewPrinted opens a window on it. Callbacks that may come after the object is gone hold
 * a weak reference to FAlive and check it first.
 */
#include "engine/dialogs/EngineDialogs.h"

#include "engine/dialogs/DialogWindows.h"
#include "engine/dialogs/FindBar.h"
#include "engine/dialogs/PrintPreview.h"
#include "platform/Application.h"

#include <glibmm/main.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <unistd.h>

namespace Quorvel {

namespace {

bool HasPage(WebKitWebView* View) {
  // A view that has loaded nothing has a null URI. Save, print and preview are refused then; page
  // setup and find do not ask.
  return webkit_web_view_get_uri(View) != nullptr;
}

// Raises nothing: a temporary PDF for the preview, or "" when none can be made.
std::string NewPreviewFile() {
  gchar* Path = nullptr;
  const int File = g_file_open_tmp("quorvel-preview-XXXXXX.pdf", &Path, nullptr);
  if (File < 0)
    return {};
  // Just the unique name is wanted here; the print writes to the file through its URI.
  close(File);
  std::string Result = Path;
  g_free(Path);
  return Result;
}

} // namespace

TEngineDialogs::TEngineDialogs(GtkWidget* Container, std::function<WebKitWebView*()> View,
                               std::function<std::shared_ptr<void>()> Keep)
    : FContainer(Container), FView(std::move(View)), FKeep(std::move(Keep)),
      FAlive(std::make_shared<TEngineDialogs*>(this)) {}

TEngineDialogs::~TEngineDialogs() {
  // Goes first, so that a print or idle callback coming later finds its weak reference expired.
  FAlive.reset();
  if (FFindBar) {
    if (GtkWidget* Parent = gtk_widget_get_parent(GTK_WIDGET(FFindBar->gobj())))
      gtk_container_remove(GTK_CONTAINER(Parent), GTK_WIDGET(FFindBar->gobj()));
  }
}

HRESULT TEngineDialogs::Exec(OLECMDID Command, OLECMDEXECOPT Option, Variant&, Variant&) {
  if (Option != OLECMDEXECOPT_DODEFAULT && Option != OLECMDEXECOPT_PROMPTUSER)
    return OLECMDERR_E_NOTSUPPORTED;
  WebKitWebView* View = FView();
  if (View == nullptr)
    return E_UNEXPECTED;
  // A dialog's loop still delivers events, so a command can arrive while one is open; it is turned
  // away instead of opening a second dialog.
  if (FInDialog)
    return OLECMDERR_E_DISABLED;
  switch (Command) {
  case OLECMDID_SAVEAS:
    return SaveAs(View);
  case OLECMDID_PRINT:
    return Print(View, DialogParent(FContainer));
  case OLECMDID_PRINTPREVIEW:
    return PrintPreview(View);
  case OLECMDID_PAGESETUP:
    return PageSetup();
  case OLECMDID_SHOWFIND:
    return ShowFind();
  }
  return OLECMDERR_E_NOTSUPPORTED;
}

HRESULT TEngineDialogs::SaveAs(WebKitWebView* View) {
  if (!HasPage(View))
    return OLECMDERR_E_DISABLED;
  FInDialog = true;
  FSaveAs.Run(DialogParent(FContainer), FView);
  FInDialog = false;
  return S_OK;
}

HRESULT TEngineDialogs::Print(WebKitWebView* View, GtkWindow* Parent) {
  if (!HasPage(View))
    return OLECMDERR_E_DISABLED;
  FInDialog = true;
  // FView goes in rather than View, because the view may change while the dialog is open and
  // RunPrintDialog asks for it again afterwards.
  FPrintSetup.RunPrintDialog(Parent, FView);
  FInDialog = false;
  return S_OK;
}

HRESULT TEngineDialogs::PageSetup() {
  FInDialog = true;
  FPrintSetup.RunPageSetupDialog(DialogParent(FContainer));
  FInDialog = false;
  return S_OK;
}

HRESULT TEngineDialogs::PrintPreview(WebKitWebView* View) {
  if (!HasPage(View))
    return OLECMDERR_E_DISABLED;
  if (FPreview && FPreview->get_visible()) {
    FPreview->present();
    return S_OK;
  }
  // The window will come from the print already under way, so a second request starts nothing.
  if (FPreviewPending)
    return S_OK;
  const std::string Path = NewPreviewFile();
  if (Path.empty())
    return E_FAIL;
  FPreviewPending = true;
  std::weak_ptr<TEngineDialogs*> Alive = FAlive;
  FPrintSetup.PrintToPdf(View, Path, [Alive, Path](const std::string& Error) {
    // PreviewPrinted takes over the PDF; with this object gone nobody would, so the file is
    // deleted here.
    if (const auto Self = Alive.lock())
      (*Self)->PreviewPrinted(Path, Error);
    else
      std::remove(Path.c_str());
  });
  return S_OK;
}

void TEngineDialogs::PreviewPrinted(const std::string& Path, const std::string& Error) {
  FPreviewPending = false;
  GtkWindow* Parent = DialogParent(FContainer);
  if (!Error.empty()) {
    std::remove(Path.c_str());
    ShowError(Parent, "印刷プレビュー", "印刷プレビューを作成できませんでした。", Error);
    return;
  }
  // A closed preview may still wait here for its idle call. If the constructor below throws,
  // FPreview stays null.
  FPreview.reset();
  FPreview = std::make_unique<TPrintPreview>(Parent != nullptr ? Glib::wrap(Parent) : nullptr, Path,
                                             [this](Gtk::Window& Window) {
                                               // The engine could be released while the print
                                               // dialog runs its loop; Keep holds it until Print
                                               // has finished with its members.
                                               const std::shared_ptr<void> Keep = FKeep();
                                               if (WebKitWebView* View = FView())
                                                 Print(View, Window.gobj());
                                             });
  FPreview->signal_hide().connect([this] { PreviewClosed(); });
  FPreview->show();
}

// The window is let go once its own signal is over.
void TEngineDialogs::PreviewClosed() {
  std::weak_ptr<TEngineDialogs*> Alive = FAlive;
  Glib::signal_idle().connect_once([Alive] {
    // By now this object may be gone, or FPreview may be a newer window on show, so just a hidden
    // one is dropped.
    if (const auto Self = Alive.lock())
      if ((*Self)->FPreview && !(*Self)->FPreview->get_visible())
        (*Self)->FPreview.reset();
  });
}

HRESULT TEngineDialogs::ShowFind() {
  if (!FFindBar) {
    FFindBar = std::make_unique<TFindBar>(FView);
    gtk_box_pack_end(GTK_BOX(FContainer), GTK_WIDGET(FFindBar->gobj()), FALSE, FALSE, 0);
  }
  FFindBar->Open();
  return S_OK;
}

} // namespace Quorvel
