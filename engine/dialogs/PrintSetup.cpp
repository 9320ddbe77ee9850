/*
 * Runs the page setup and print dialogs and starts WebKit print operations with the outcome.
 * FPageSetup and FSettings carry the user's choices from one dialog to the next; PrintToPdf shares
 * the page setup but not the settings. Both ways of printing end in Start, which returns at once
 * and reports through Done when the operation finishes, so whatever Done needs must still be valid
 * then.
 */
#include "engine/dialogs/PrintSetup.h"

#include "engine/dialogs/DialogWindows.h"
#include "engine/dialogs/SaveAsDialog.h"
#include "platform/Application.h"

#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace Quorvel {

namespace {

// The options the print dialog may offer. Joining the flags gives an integer in C++, hence the
// cast.
constexpr GtkPrintCapabilities PrintCapabilities = static_cast<GtkPrintCapabilities>(
    GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE |
    GTK_PRINT_CAPABILITY_REVERSE | GTK_PRINT_CAPABILITY_SCALE | GTK_PRINT_CAPABILITY_GENERATE_PDF |
    GTK_PRINT_CAPABILITY_GENERATE_PS | GTK_PRINT_CAPABILITY_NUMBER_UP |
    GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT);

// A print under way: the operation and what to tell when it ends.
struct TPrintJob {
  std::function<void(const std::string&)> Done;
  // Stays empty unless Failed fills it, so an empty text given to Done means success.
  std::string Error;

  static void Failed(WebKitPrintOperation*, GError* Error, gpointer Data) {
    auto* Job = static_cast<TPrintJob*>(Data);
    // Just keeps the message: WebKit emits "finished" after "failed" too, and the job is ended
    // there, once.
    Job->Error = Error != nullptr && Error->message != nullptr ? Error->message : "印刷できません";
  }
  static void Finished(WebKitPrintOperation* Operation, gpointer Data) {
    // Takes the job back from the signal data, so it is freed on leaving even if Done throws.
    std::unique_ptr<TPrintJob> Job(static_cast<TPrintJob*>(Data));
    // The handlers still point to the job, so they are removed before it is freed and before the
    // operation is let go.
    g_signal_handlers_disconnect_by_data(Operation, Data);
    g_object_unref(Operation);
    if (Job->Done)
      Application().Guard([&] { Job->Done(Job->Error); });
  }
};

// Takes over the caller's reference to Operation, which Finished releases. The job lives on the
// heap because this returns before the print has ended.
void Start(WebKitPrintOperation* Operation, std::function<void(const std::string&)> Done) {
  auto* Job = new TPrintJob{std::move(Done), {}};
  g_signal_connect(Operation, "failed", G_CALLBACK(&TPrintJob::Failed), Job);
  g_signal_connect(Operation, "finished", G_CALLBACK(&TPrintJob::Finished), Job);
  webkit_print_operation_print(Operation);
}

} // namespace

TPrintSetup::TPrintSetup()
    : FPageSetup(gtk_page_setup_new()), FSettings(gtk_print_settings_new()) {}

TPrintSetup::~TPrintSetup() {
  g_object_unref(FSettings);
  g_object_unref(FPageSetup);
}

bool TPrintSetup::RunPageSetupDialog(GtkWindow* Parent) {
  TDialog Dialog(gtk_page_setup_unix_dialog_new("ページ設定", Parent));
  auto* Setup = GTK_PAGE_SETUP_UNIX_DIALOG(Dialog.Widget());
  gtk_page_setup_unix_dialog_set_page_setup(Setup, FPageSetup);
  gtk_page_setup_unix_dialog_set_print_settings(Setup, FSettings);
  if (Dialog.Run() != GTK_RESPONSE_OK)
    return false;
  g_object_unref(FPageSetup);
  // The dialog owns the setup it returns and is destroyed on return, so a copy is kept. A
  // cancelled dialog leaves the old setup in place.
  FPageSetup = gtk_page_setup_copy(gtk_page_setup_unix_dialog_get_page_setup(Setup));
  return true;
}

bool TPrintSetup::RunPrintDialog(GtkWindow* Parent, const std::function<WebKitWebView*()>& View) {
  {
    TDialog Dialog(gtk_print_unix_dialog_new("印刷", Parent));
    auto* Print = GTK_PRINT_UNIX_DIALOG(Dialog.Widget());
    gtk_print_unix_dialog_set_manual_capabilities(Print, PrintCapabilities);
    gtk_print_unix_dialog_set_page_setup(Print, FPageSetup);
    // Must come before the settings are handed to the dialog, or the proposed file would not
    // appear in it.
    OfferOutputFile(View());
    gtk_print_unix_dialog_set_settings(Print, FSettings);
    gtk_print_unix_dialog_set_embed_page_setup(Print, FALSE);
    if (Dialog.Run() != GTK_RESPONSE_OK ||
        gtk_print_unix_dialog_get_selected_printer(Print) == nullptr)
      return false;
    g_object_unref(FSettings);
    // This call hands over a new settings object, so unlike the page setup it needs no copy.
    FSettings = gtk_print_unix_dialog_get_settings(Print);
  }
  // The view may have changed or gone while the dialog ran, so it is asked for again. The new
  // settings are kept even if there is nothing left to print.
  WebKitWebView* Page = View();
  if (Page == nullptr)
    return false;
  WebKitPrintOperation* Operation = webkit_print_operation_new(Page);
  webkit_print_operation_set_page_setup(Operation, FPageSetup);
  webkit_print_operation_set_print_settings(Operation, FSettings);
  // The parent window may be closed before the print ends, so the callback holds it weakly and may
  // get null from Get.
  Start(Operation, [Owner = TWeakWindow(Parent)](const std::string& Error) {
    if (Error.empty())
      return;
    GtkWindow* Window = Owner.Get();
    ShowError(Window, "印刷", "印刷できませんでした。", Error);
    if (Window != nullptr)
      g_object_unref(Window);
  });
  // True says that the print was started; a later failure is shown by the callback.
  return true;
}

// Printing to a file proposes the page's name in the save folder until the user picks one.
void TPrintSetup::OfferOutputFile(WebKitWebView* View) {
  if (View == nullptr ||
      gtk_print_settings_get(FSettings, GTK_PRINT_SETTINGS_OUTPUT_URI) != nullptr)
    return;
  const gchar* Title = webkit_web_view_get_title(View);
  const gchar* Uri = webkit_web_view_get_uri(View);
  // A page may lack a title or a URI, and a std::string must not be built from null.
  const std::string Name =
      ProposedFileName(Title != nullptr ? Title : "", Uri != nullptr ? Uri : "", ".pdf");
  gchar* Path = g_build_filename(DefaultSaveFolder().c_str(), Name.c_str(), nullptr);
  gchar* Output = g_filename_to_uri(Path, nullptr, nullptr);
  if (Output != nullptr)
    gtk_print_settings_set(FSettings, GTK_PRINT_SETTINGS_OUTPUT_URI, Output);
  g_free(Output);
  g_free(Path);
}

void TPrintSetup::PrintToPdf(WebKitWebView* View, const std::string& Path,
                             std::function<void(const std::string&)> Done) const {
  // Fresh settings keep the preview from using or changing the user's printer choices; FPageSetup
  // is shared so that the preview has the same paper and margins as a real print.
  GtkPrintSettings* Settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(Settings, "Print to File");
  gtk_print_settings_set(Settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gchar* Uri = g_filename_to_uri(Path.c_str(), nullptr, nullptr);
  gtk_print_settings_set(Settings, GTK_PRINT_SETTINGS_OUTPUT_URI, Uri);
  g_free(Uri);
  WebKitPrintOperation* Operation = webkit_print_operation_new(View);
  webkit_print_operation_set_page_setup(Operation, FPageSetup);
  webkit_print_operation_set_print_settings(Operation, Settings);
  // The operation holds its own reference to the settings, so this one can go before the print
  // starts.
  g_object_unref(Settings);
  Start(Operation, std::move(Done));
}

} // namespace Quorvel
