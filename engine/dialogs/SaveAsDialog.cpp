/*
 * Lets the user pick a file name and kind for a page, then gets the page from WebKit
 * asynchronously and writes it to disk. TSaveAs::Run shows the chooser and passes a heap-allocated
 * TSaveJob along as callback data; the callbacks take it back into a unique_ptr, so it is freed on
 * success and failure alike. A whole page goes through Saved, a splice into memory and Spliced,
 * bare HTML through ResourceData alone, and both end in Write or Fail. Jobs share their TSaveAs
 * object's cancellable, which its destructor triggers.
 */
#include "engine/dialogs/SaveAsDialog.h"

#include "engine/dialogs/DialogWindows.h"
#include "platform/Application.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string_view>
#include <utility>

namespace Quorvel {

namespace {

// Counts UTF-8 bytes, not characters, and leaves out the extension, which is appended after the
// cut.
constexpr std::size_t MaxNameBytes = 200;

struct TFormat {
  const char* Name;
  const char* Extension;
  const char* Patterns[2];
};

// Run tells the formats apart by address, so these two objects must be passed by reference or
// pointer and not copied.
constexpr TFormat Complete{"Web ページ、完全", ".mht", {"*.mht", "*.mhtml"}};
constexpr TFormat HtmlOnly{"HTML のみ", ".html", {"*.html", "*.htm"}};

// The unsigned type matters: bytes of multibyte UTF-8 characters are 0x80 or more and must not
// compare as below 0x20.
bool Unfit(unsigned char C) {
  return C < 0x20 || C == 0x7F ||
         std::string_view("/\\:*?\"<>|").find(static_cast<char>(C)) != std::string_view::npos;
}

// Each run of unfit characters and white space becomes one space; leading dots and spaces
// go, so the name is neither hidden nor a path.
std::string FitName(const std::string& Text) {
  std::string Name;
  // A gap is only noted here and written before the next kept character, so trailing spaces
  // vanish: " ..a / b " gives "a b".
  bool Gap = false;
  for (const char Ch : Text) {
    const auto C = static_cast<unsigned char>(Ch);
    if (Unfit(C) || C == ' ' || C == '\t') {
      Gap = !Name.empty();
      continue;
    }
    if (Name.empty() && C == '.')
      continue;
    if (Gap)
      Name += ' ';
    Gap = false;
    Name += Ch;
  }
  if (Name.size() <= MaxNameBytes)
    return Name;
  // Name[End] is the first byte dropped. While it is a continuation byte the cut moves back, so no
  // character is split: 67 three-byte characters make 201 bytes, and the cut goes from 200 to 198,
  // keeping 66.
  std::size_t End = MaxNameBytes;
  while (End > 0 && (static_cast<unsigned char>(Name[End]) & 0xC0) == 0x80)
    --End;
  return Name.substr(0, End);
}

// Empty when the address does not parse or has no host, as with about:blank. The host belongs to
// Parsed, so it is copied before the release.
std::string HostOf(const std::string& Uri) {
  GUri* Parsed = g_uri_parse(Uri.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (Parsed == nullptr)
    return {};
  const char* Host = g_uri_get_host(Parsed);
  std::string Result = Host != nullptr ? Host : "";
  g_uri_unref(Parsed);
  return Result;
}

GtkFileFilter* NewFilter(const TFormat& Format) {
  GtkFileFilter* Filter = gtk_file_filter_new();
  gtk_file_filter_set_name(Filter, Format.Name);
  for (const char* Pattern : Format.Patterns)
    gtk_file_filter_add_pattern(Filter, Pattern);
  // The filter keeps a bare pointer, so Format must outlive it. FormatOf reads it back as const.
  g_object_set_data(G_OBJECT(Filter), "quorvel-format", const_cast<TFormat*>(&Format));
  return Filter;
}

const TFormat& FormatOf(GtkFileChooser* Chooser) {
  GtkFileFilter* Filter = gtk_file_chooser_get_filter(Chooser);
  const auto* Format =
      Filter != nullptr
          ? static_cast<const TFormat*>(g_object_get_data(G_OBJECT(Filter), "quorvel-format"))
          : nullptr;
  return Format != nullptr ? *Format : Complete;
}

std::string WithExtension(const std::string& Name, const TFormat& Format) {
  // Only the last extension is replaced: "v1.2.mht" becomes "v1.2.html". A dot in first place does
  // not count, as nothing would be left before it.
  const std::size_t Dot = Name.rfind('.');
  return (Dot == std::string::npos || Dot == 0 ? Name : Name.substr(0, Dot)) + Format.Extension;
}

// The name follows the chosen kind of file.
void FilterChanged(GObject* Chooser, GParamSpec*, gpointer) {
  auto* C = GTK_FILE_CHOOSER(Chooser);
  gchar* Name = gtk_file_chooser_get_current_name(C);
  // An emptied name field stays empty instead of turning into a bare extension.
  if (Name != nullptr && *Name != '\0')
    gtk_file_chooser_set_current_name(C, WithExtension(Name, FormatOf(C)).c_str());
  g_free(Name);
}

// One save under way: where it goes and whom to tell when it fails.
struct TSaveJob {
  // The job holds its own reference to the cancellable because it may outlive the TSaveAs that
  // started it.
  TSaveJob(std::string APath, GtkWindow* AParent, GCancellable* ACancellable)
      : Path(std::move(APath)), Parent(AParent),
        Cancellable(G_CANCELLABLE(g_object_ref(ACancellable))) {}
  ~TSaveJob() { g_object_unref(Cancellable); }
  TSaveJob(const TSaveJob&) = delete;
  TSaveJob& operator=(const TSaveJob&) = delete;

  std::string Path;
  // Held weakly, since the window may close while the save is running.
  TWeakWindow Parent;
  GCancellable* Cancellable;

  void Write(const void* Data, gsize Length) {
    GError* Error = nullptr;
    if (!g_file_set_contents_full(Path.c_str(), static_cast<const gchar*>(Data),
                                  static_cast<gssize>(Length), G_FILE_SET_CONTENTS_CONSISTENT, 0666,
                                  &Error))
      Fail(Error);
  }
  // Takes ownership of Error, which may be null; the reason is copied out before the error is
  // freed. A cancelled save ends silently.
  void Fail(GError* Error) {
    const bool Cancelled = g_error_matches(Error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    const std::string Reason = Error != nullptr ? Error->message : "";
    g_clear_error(&Error);
    if (Cancelled)
      return;
    GtkWindow* Window = Parent.Get();
    gchar* Name = g_filename_display_basename(Path.c_str());
    ShowError(Window, "名前をつけて保存", std::string(Name) + " を保存できませんでした。", Reason);
    g_free(Name);
    if (Window != nullptr)
      g_object_unref(Window);
  }

  static void ResourceData(GObject* Resource, GAsyncResult* Result, gpointer Data) {
    std::unique_ptr<TSaveJob> Job(static_cast<TSaveJob*>(Data));
    Application().Guard([&] {
      GError* Error = nullptr;
      gsize Length = 0;
      guchar* Bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(Resource), Result,
                                                          &Length, &Error);
      if (Bytes == nullptr)
        return Job->Fail(Error);
      Job->Write(Bytes, Length);
      g_free(Bytes);
    });
  }
  static void Saved(GObject* View, GAsyncResult* Result, gpointer Data) {
    std::unique_ptr<TSaveJob> Job(static_cast<TSaveJob*>(Data));
    Application().Guard([&] {
      GError* Error = nullptr;
      GInputStream* In = webkit_web_view_save_finish(WEBKIT_WEB_VIEW(View), Result, &Error);
      if (In == nullptr)
        return Job->Fail(Error);
      GOutputStream* Out = g_memory_output_stream_new_resizable();
      // Fetched beforehand because arguments are evaluated in no fixed order: Job.release() could
      // run first and leave Job null.
      GCancellable* Cancellable = Job->Cancellable;
      g_output_stream_splice_async(
          Out, In,
          static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE |
                                                G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
          G_PRIORITY_DEFAULT, Cancellable, &TSaveJob::Spliced, Job.release());
      // The pending splice holds its own reference to In. Out's reference is passed on to Spliced,
      // which drops it.
      g_object_unref(In);
    });
  }
  static void Spliced(GObject* Out, GAsyncResult* Result, gpointer Data) {
    std::unique_ptr<TSaveJob> Job(static_cast<TSaveJob*>(Data));
    Application().Guard([&] {
      GError* Error = nullptr;
      // Length only signals failure; the size to write is asked of the memory stream.
      const gssize Length = g_output_stream_splice_finish(G_OUTPUT_STREAM(Out), Result, &Error);
      if (Length < 0)
        Job->Fail(Error);
      else
        Job->Write(g_memory_output_stream_get_data(G_MEMORY_OUTPUT_STREAM(Out)),
                   g_memory_output_stream_get_data_size(G_MEMORY_OUTPUT_STREAM(Out)));
    });
    // Out owns the bytes that Write reads, so it is released only afterwards.
    g_object_unref(Out);
  }
};

GtkWidget* NewChooser(GtkWindow* Parent, WebKitWebView* View, const std::string& Folder) {
  GtkWidget* Dialog = gtk_file_chooser_dialog_new(
      "名前をつけて保存", Parent, GTK_FILE_CHOOSER_ACTION_SAVE, "キャンセル(_C)",
      GTK_RESPONSE_CANCEL, "保存(_S)", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(Dialog), GTK_RESPONSE_ACCEPT);
  auto* Chooser = GTK_FILE_CHOOSER(Dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(Chooser, TRUE);
  gtk_file_chooser_set_local_only(Chooser, TRUE);
  gtk_file_chooser_set_current_folder(Chooser, Folder.c_str());
  gtk_file_chooser_add_filter(Chooser, NewFilter(Complete));
  gtk_file_chooser_add_filter(Chooser, NewFilter(HtmlOnly));
  const gchar* Title = webkit_web_view_get_title(View);
  const gchar* Uri = webkit_web_view_get_uri(View);
  gtk_file_chooser_set_current_name(
      Chooser,
      ProposedFileName(Title != nullptr ? Title : "", Uri != nullptr ? Uri : "", Complete.Extension)
          .c_str());
  // Connected last, so that adding the filters and setting the first name do not trigger a rename.
  g_signal_connect(Dialog, "notify::filter", G_CALLBACK(&FilterChanged), nullptr);
  return Dialog;
}

} // namespace

std::string ProposedFileName(const std::string& Title, const std::string& Uri,
                             const std::string& Extension) {
  std::string Name = FitName(Title);
  if (Name.empty())
    Name = FitName(HostOf(Uri));
  if (Name.empty())
    Name = "無題";
  return Name + Extension;
}

TSaveAs::TSaveAs() : FCancellable(g_cancellable_new()) {}

TSaveAs::~TSaveAs() {
  // Cancelling comes before the release: jobs under way hold their own references and finish with
  // a cancelled error, which Fail swallows.
  g_cancellable_cancel(FCancellable);
  g_object_unref(FCancellable);
}

bool TSaveAs::Run(GtkWindow* Parent, const std::function<WebKitWebView*()>& Page) {
  gchar* Path = nullptr;
  const TFormat* Chosen = &Complete;
  {
    TDialog Dialog(NewChooser(Parent, Page(), FFolder.empty() ? DefaultSaveFolder() : FFolder));
    if (Dialog.Run() == GTK_RESPONSE_ACCEPT)
      Path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(Dialog.Widget()));
    // Read while the dialog still exists. The pointer stays valid after the block because it
    // refers to one of the constant formats, not to the filter.
    Chosen = &FormatOf(GTK_FILE_CHOOSER(Dialog.Widget()));
  }
  // Asked again because the view may have gone while the dialog ran.
  WebKitWebView* View = Page();
  if (Path == nullptr || View == nullptr) {
    g_free(Path);
    return false;
  }
  const TFormat& Format = *Chosen;
  gchar* Folder = g_path_get_dirname(Path);
  // Remembered before the save starts, so the folder is offered again even if writing fails.
  FFolder = Folder;
  g_free(Folder);
  auto Job = std::make_unique<TSaveJob>(Path, Parent, FCancellable);
  g_free(Path);
  if (&Format == &Complete) {
    // From here the job belongs to the callback, which must run for it to be freed.
    webkit_web_view_save(View, WEBKIT_SAVE_MODE_MHTML, FCancellable, &TSaveJob::Saved,
                         Job.release());
    return true;
  }
  WebKitWebResource* Resource = webkit_web_view_get_main_resource(View);
  if (Resource == nullptr) {
    // The failure is reported at once and Run still returns true, since false stands for no save
    // attempted. Fail frees the new error, and the unique_ptr frees the job.
    Job->Fail(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "ページがありません"));
    return true;
  }
  webkit_web_resource_get_data(Resource, FCancellable, &TSaveJob::ResourceData, Job.release());
  return true;
}

} // namespace Quorvel
