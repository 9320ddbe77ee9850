// The engine's own dialogs on the real engine, answered without a person: save as in both
// forms, print and preview with the engine's page setup, and find.
#include "engine/dialogs/EngineDialogs.h"
#include "engine/dialogs/FindBar.h"
#include "engine/dialogs/PrintPreview.h"
#include "engine/dialogs/SaveAsDialog.h"
#include "tests/engine/DialogAnswerer.h"
#include "tests/engine/EngineHarness.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <gtk/gtkunixprint.h>
#include <poppler.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

namespace fs = std::filesystem;

// Directory order is unspecified, so the names are sorted to be comparable.
std::vector<std::string> FilesIn(const fs::path& Dir) {
  std::vector<std::string> Names;
  for (const auto& Entry : fs::directory_iterator(Dir))
    Names.push_back(Entry.path().filename().string());
  std::sort(Names.begin(), Names.end());
  return Names;
}

// Page bytes as a server sends them: Shift-JIS text and CR LF line ends, which any
// re-encoding would change.
const std::string SavedPage =
    "<html><head><meta charset='shift_jis'><title>Save / me</title></head>\r\n"
    "<body><p>\x93\xfa\x96\x7b\x8c\xea</p><img src='/pixel.png'></body></html>\r\n";

// Adds to the engine fixture a temporary folder to save into and a queue of dialog answers. A test
// queues its answers before Exec, because the save chooser is opened and answered within that
// call.
class DialogsTest : public EngineTest {
protected:
  HRESULT Exec(OLECMDID Command, OLECMDEXECOPT Option = OLECMDEXECOPT_DODEFAULT) {
    Variant None;
    return Engine->ExecWB(Command, Option, None, None);
  }
  // The chooser's answer: a name in Dir, of the kind named, then Save.
  TDialogAnswerer::TAnswer SaveAs(const std::string& Name, const std::string& Kind) {
    // Runs after SaveAs has returned, so the name and kind are captured by value. Each run adds
    // two entries to ProposedNames: the name proposed at first, and the name after the kind was
    // changed.
    return [this, Name, Kind](GtkWindow* Dialog) {
      auto* Chooser = GTK_FILE_CHOOSER(Dialog);
      gchar* Proposed = gtk_file_chooser_get_current_name(Chooser);
      ProposedNames.push_back(Proposed != nullptr ? Proposed : "");
      g_free(Proposed);
      ChooseFilter(Chooser, Kind);
      gchar* Followed = gtk_file_chooser_get_current_name(Chooser);
      ProposedNames.push_back(Followed != nullptr ? Followed : "");
      g_free(Followed);
      gtk_file_chooser_set_current_folder(Chooser, Dir.c_str());
      // Set after the filter, because choosing a kind changes the name in the field and would
      // overwrite this one.
      gtk_file_chooser_set_current_name(Chooser, Name.c_str());
      // Save is pressed once the chooser shows the folder, as a person would see it.
      g_timeout_add(
          300,
          [](gpointer Shown) {
            // The Save button is found by its response, so its label does not matter.
            gtk_button_clicked(GTK_BUTTON(
                gtk_dialog_get_widget_for_response(GTK_DIALOG(Shown), GTK_RESPONSE_ACCEPT)));
            return G_SOURCE_REMOVE;
          },
          Dialog);
    };
  }
  static TDialogAnswerer::TAnswer Respond(int Response) {
    return [Response](GtkWindow* Dialog) { gtk_dialog_response(GTK_DIALOG(Dialog), Response); };
  }
  void LoadSavedPage() {
    Server->Route("/save.html", SavedPage, "text/html; charset=shift_jis");
    Load("/save.html");
  }
  // A file can exist before its bytes are all written, so the wait also asks for a least size.
  bool WaitForFile(const fs::path& Path, std::size_t Size) {
    return WaitFor([&] { return fs::exists(Path) && fs::file_size(Path) >= Size; }, 10);
  }

  // Dir refers into Folder, so Folder must be declared first.
  TTempFolder Folder;
  const fs::path& Dir = Folder.Path();
  TDialogAnswerer Answerer;
  std::vector<std::string> ProposedNames;
};

TEST(ProposedFileNameTest, TheTitleMadeFitForAFileNameElseTheHostElseUntitled) {
  // Characters unfit for a file name become spaces, runs of spaces shrink to one and the ends are
  // trimmed, so a/b\c: "d"  *? gives "a b c d". Leading dots go too. When nothing is left, the
  // host is used without its port, and without a host the name is 無題.
  const struct {
    const char* Title;
    const char* Uri;
    const char* Name;
  } Cases[] = {
      {"ニュース", "http://a.test/", "ニュース.mht"},
      {"a/b\\c: \"d\"  *?", "http://a.test/", "a b c d.mht"},
      {"..hidden", "http://a.test/", "hidden.mht"},
      {"line\nbreak\ttab", "http://a.test/", "line break tab.mht"},
      {"  ", "http://host.test:8080/x.html", "host.test.mht"},
      {"", "about:blank", "無題.mht"},
      {"///", "", "無題.mht"},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(ProposedFileName(Case.Title, Case.Uri, ".mht"), Case.Name) << Case.Title;
  // 180 letters and nine characters of three bytes make 207 bytes, over the limit of 200. The 20
  // bytes after the letters hold six whole characters, 198 in all; a plain cut at 200 would split
  // the seventh.
  const std::string Long =
      ProposedFileName(std::string(150, 'x') + std::string(30, 'x') + "日本語日本語日本語", "", "");
  EXPECT_LE(Long.size(), 200u);
  EXPECT_TRUE(g_utf8_validate(Long.c_str(), -1, nullptr)) << "cut on a character's edge";
}

TEST_F(DialogsTest, SavingHtmlOnlyWritesTheMainDocumentsBytesAsServed) {
  LoadSavedPage();
  Answerer.Then(SaveAs("page.html", "HTML のみ"));
  ASSERT_EQ(Exec(OLECMDID_SAVEAS, OLECMDEXECOPT_PROMPTUSER), S_OK);
  ASSERT_TRUE(WaitForFile(Dir / "page.html", SavedPage.size()));
  // Compared byte for byte, so a change of encoding or line ends would show.
  EXPECT_EQ(ReadFile(Dir / "page.html"), SavedPage);
  EXPECT_EQ(FilesIn(Dir), std::vector<std::string>{"page.html"});
  // The slash in "Save / me" becomes a space and merges with its neighbours; the ending then
  // follows the chosen kind.
  EXPECT_EQ(ProposedNames, (std::vector<std::string>{"Save me.mht", "Save me.html"}));
  ASSERT_EQ(Answerer.Seen.size(), 1u);
  EXPECT_EQ(Answerer.Seen[0].Title, "名前をつけて保存");
  EXPECT_EQ(Answerer.Seen[0].Role, ATK_ROLE_FILE_CHOOSER);
  EXPECT_EQ(Answerer.Seen[0].Name, "名前をつけて保存");
  EXPECT_TRUE(Answerer.Seen[0].Modal);
  EXPECT_EQ(Answerer.Seen[0].Parent, Window->gobj());
}

TEST_F(DialogsTest, SavingTheCompletePageWritesMhtmlHoldingItsImage) {
  LoadSavedPage();
  Answerer.Then(SaveAs("page.mht", "Web ページ、完全"));
  ASSERT_EQ(Exec(OLECMDID_SAVEAS, OLECMDEXECOPT_PROMPTUSER), S_OK);
  // The size of the MHTML is not known beforehand, so 200 is just a floor.
  ASSERT_TRUE(WaitForFile(Dir / "page.mht", 200));
  const std::string Mhtml = ReadFile(Dir / "page.mht");
  EXPECT_NE(Mhtml.find("multipart/related"), std::string::npos);
  const std::size_t Boundary = Mhtml.find("boundary=\"");
  ASSERT_NE(Boundary, std::string::npos);
  // The text boundary=" is 10 characters long, so the value runs from there to the next quote. In
  // the body each part starts with that value after two dashes.
  const std::string Mark =
      "--" + Mhtml.substr(Boundary + 10, Mhtml.find('"', Boundary + 10) - Boundary - 10);
  std::vector<std::string> Types;
  // Goes from mark to mark and collects each part's type. A Content-Type counts only if it comes
  // before the next mark; after the last mark that search gives npos, the largest value, so the
  // comparison still holds.
  for (std::size_t At = Mhtml.find(Mark); At != std::string::npos; At = Mhtml.find(Mark, At + 1)) {
    const std::size_t Type = Mhtml.find("Content-Type: ", At);
    if (Type != std::string::npos && Type < Mhtml.find(Mark, At + 1))
      Types.push_back(Mhtml.substr(Type + 14, Mhtml.find_first_of(";\r\n", Type) - Type - 14));
  }
  EXPECT_NE(std::find(Types.begin(), Types.end(), "text/html"), Types.end()) << Mhtml;
  EXPECT_NE(std::find(Types.begin(), Types.end(), "image/png"), Types.end()) << Mhtml;
  EXPECT_NE(Mhtml.find(Server->Url("/pixel.png")), std::string::npos);
}

TEST_F(DialogsTest, CancellingOrDecliningToReplaceWritesNothing) {
  LoadSavedPage();
  // The temporary stream closes at the end of this statement, so "old" is on disk before any
  // chooser opens.
  std::ofstream(Dir / "keep.html") << "old";
  Answerer.Then(Respond(GTK_RESPONSE_CANCEL));
  ASSERT_EQ(Exec(OLECMDID_SAVEAS, OLECMDEXECOPT_PROMPTUSER), S_OK);
  Answerer.Then(SaveAs("keep.html", "HTML のみ"));
  // No to the question of replacing, then the chooser, still open, is cancelled.
  Answerer.Then([](GtkWindow* Question) {
    // Fetched before the response, which may destroy the question and with it the link to its
    // parent.
    GtkWindow* Chooser = gtk_window_get_transient_for(Question);
    gtk_dialog_response(GTK_DIALOG(Question), GTK_RESPONSE_CANCEL);
    // The delay lets the question close first, so that the chooser is back in charge when its own
    // cancel arrives.
    g_timeout_add(
        100,
        [](gpointer Open) {
          gtk_dialog_response(GTK_DIALOG(Open), GTK_RESPONSE_CANCEL);
          return G_SOURCE_REMOVE;
        },
        Chooser);
  });
  ASSERT_EQ(Exec(OLECMDID_SAVEAS, OLECMDEXECOPT_PROMPTUSER), S_OK);
  EXPECT_TRUE(Answerer.AllAnswered());
  // Seen also holds the chooser of the first, cancelled save, so the question is at index 2.
  ASSERT_EQ(Answerer.Seen.size(), 3u) << "chooser, chooser, its question";
  EXPECT_EQ(Answerer.Seen[2].Role, ATK_ROLE_ALERT);
  EXPECT_TRUE(Answerer.Seen[2].Modal);
  // The condition never holds, so this simply runs the loop for a while and gives a late write
  // time to show itself.
  WaitFor([] { return false; }, 0.5);
  EXPECT_EQ(ReadFile(Dir / "keep.html"), "old");
  EXPECT_EQ(FilesIn(Dir), std::vector<std::string>{"keep.html"});

  Answerer.Then(SaveAs("keep.html", "HTML のみ"));
  Answerer.Then(Respond(GTK_RESPONSE_ACCEPT));
  ASSERT_EQ(Exec(OLECMDID_SAVEAS, OLECMDEXECOPT_PROMPTUSER), S_OK);
  // The file exists from the start, so its content is what tells that the replacing is done.
  EXPECT_TRUE(WaitFor([&] { return ReadFile(Dir / "keep.html") == SavedPage; }, 10));
}

TEST_F(DialogsTest, AFailedWriteIsReportedAndLeavesNoFile) {
  LoadSavedPage();
  fs::create_directory(Dir / "gone");
  // Responds at once instead of pressing Save later as SaveAs does, with a folder that is there
  // now but is removed once Exec returns.
  Answerer.Then([this](GtkWindow* Dialog) {
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(Dialog), (Dir / "gone").c_str());
    ChooseFilter(GTK_FILE_CHOOSER(Dialog), "HTML のみ");
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(Dialog), "page.html");
    gtk_dialog_response(GTK_DIALOG(Dialog), GTK_RESPONSE_ACCEPT);
  });
  std::string Report;
  Answerer.Then([&](GtkWindow* Box) {
    // Read before the response, after which the box may be gone.
    Report = gtk_window_get_title(Box);
    gtk_dialog_response(GTK_DIALOG(Box), GTK_RESPONSE_OK);
  });
  ASSERT_EQ(Exec(OLECMDID_SAVEAS, OLECMDEXECOPT_PROMPTUSER), S_OK);
  // The page's bytes come after the chooser has closed; the folder goes before they do.
  fs::remove(Dir / "gone");
  ASSERT_TRUE(WaitFor([&] { return Answerer.AllAnswered(); }, 10));
  EXPECT_EQ(Report, "名前をつけて保存");
  // FilesIn lists folders too, so this also shows that "gone" was not created again.
  EXPECT_TRUE(FilesIn(Dir).empty());
}

// Gives the page count and the first page's size in points. A file that cannot be opened as PDF
// gives -1 and leaves the sizes alone, so a caller can poll while the file is still being written.
int PdfPages(const fs::path& Path, double& Width, double& Height) {
  gchar* Uri = g_filename_to_uri(Path.c_str(), nullptr, nullptr);
  PopplerDocument* Pdf = poppler_document_new_from_file(Uri, nullptr, nullptr);
  g_free(Uri);
  if (Pdf == nullptr)
    return -1;
  const int Pages = poppler_document_get_n_pages(Pdf);
  PopplerPage* First = poppler_document_get_page(Pdf, 0);
  poppler_page_get_size(First, &Width, &Height);
  // Poppler hands over a reference to both the page and the document, so both are released here.
  g_object_unref(First);
  g_object_unref(Pdf);
  return Pages;
}

// Three pages' worth of paragraphs.
std::string LongPage() {
  std::string Page = "<title>long</title>";
  for (int I = 0; I < 90; ++I)
    Page += "<p>段落 " + std::to_string(I) + "</p>";
  return Page;
}

// The steps build on each other: the setup chosen first must shape the printed PDF, and the
// preview must then agree with that PDF.
TEST_F(DialogsTest, PrintAndPreviewUseThePageSetupOfThisEngine) {
  Server->Route("/long.html", LongPage());
  Load("/long.html");
  Answerer.Then([](GtkWindow* Dialog) {
    GtkPageSetup* A5 = gtk_page_setup_new();
    GtkPaperSize* Paper = gtk_paper_size_new(GTK_PAPER_NAME_A5);
    gtk_page_setup_set_paper_size_and_default_margins(A5, Paper);
    gtk_page_setup_set_orientation(A5, GTK_PAGE_ORIENTATION_LANDSCAPE);
    gtk_page_setup_unix_dialog_set_page_setup(GTK_PAGE_SETUP_UNIX_DIALOG(Dialog), A5);
    gtk_paper_size_free(Paper);
    g_object_unref(A5);
    gtk_dialog_response(GTK_DIALOG(Dialog), GTK_RESPONSE_OK);
  });
  ASSERT_EQ(Exec(OLECMDID_PAGESETUP), S_OK);
  // Read back from the engine rather than the dialog, to show that OK stored the choice.
  GtkPageSetup* Kept = Engine->Dialogs().PrintSetup().PageSetup();
  EXPECT_STREQ(gtk_paper_size_get_name(gtk_page_setup_get_paper_size(Kept)), GTK_PAPER_NAME_A5);
  EXPECT_EQ(gtk_page_setup_get_orientation(Kept), GTK_PAGE_ORIENTATION_LANDSCAPE);

  const fs::path Pdf = Dir / "printed.pdf";
  Answerer.Then([&](GtkWindow* Dialog) {
    auto* Print = GTK_PRINT_UNIX_DIALOG(Dialog);
    GtkPrintSettings* ToFile = gtk_print_settings_new();
    // This is the name of GTK's own file printer; the format and the URI below tell it what to
    // write and where.
    gtk_print_settings_set_printer(ToFile, "Print to File");
    gtk_print_settings_set(ToFile, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gchar* Uri = g_filename_to_uri(Pdf.c_str(), nullptr, nullptr);
    gtk_print_settings_set(ToFile, GTK_PRINT_SETTINGS_OUTPUT_URI, Uri);
    g_free(Uri);
    gtk_print_unix_dialog_set_settings(Print, ToFile);
    g_object_unref(ToFile);
    // GTK finds printers in the background, so the dialog may not have this one selected yet. OK
    // must wait until it has.
    WaitFor([&] {
      GtkPrinter* Printer = gtk_print_unix_dialog_get_selected_printer(Print);
      return Printer != nullptr && std::string(gtk_printer_get_name(Printer)) == "Print to File";
    });
    gtk_dialog_response(GTK_DIALOG(Dialog), GTK_RESPONSE_OK);
  });
  ASSERT_EQ(Exec(OLECMDID_PRINT), S_OK);
  ASSERT_TRUE(WaitForFile(Pdf, 1000));
  double Width = 0, Height = 0;
  int Pages = -1;
  // A thousand bytes need not be a whole PDF, so the file is opened again and again until it has
  // pages.
  ASSERT_TRUE(WaitFor([&] { return (Pages = PdfPages(Pdf, Width, Height)) > 0; }, 10));
  // A point is 1/72 inch: 210 / 25.4 * 72 is 595.3, and 148 / 25.4 * 72 is 419.5.
  EXPECT_NEAR(Width, 595.3, 1) << "A5 landscape is 210 mm wide";
  EXPECT_NEAR(Height, 419.5, 1) << "and 148 mm high";
  EXPECT_GE(Pages, 2);
  ASSERT_GE(Answerer.Seen.size(), 2u);
  EXPECT_EQ(Answerer.Seen[0].Title, "ページ設定");
  EXPECT_EQ(Answerer.Seen[1].Title, "印刷");

  ASSERT_EQ(Exec(OLECMDID_PRINTPREVIEW), S_OK);
  // No answer is queued for the preview, so the answerer leaves it open for the test to work with.
  ASSERT_TRUE(WaitFor([&] {
    return Engine->Dialogs().Preview() != nullptr && Engine->Dialogs().Preview()->get_mapped();
  }));
  TPrintPreview& Preview = *Engine->Dialogs().Preview();
  EXPECT_EQ(Preview.PageCount(), Pages);
  // Copied, because the path is needed after the preview has closed.
  const fs::path Temporary = Preview.PdfPath();
  double PreviewWidth = 0, PreviewHeight = 0;
  EXPECT_EQ(PdfPages(Temporary, PreviewWidth, PreviewHeight), Pages);
  EXPECT_NEAR(PreviewWidth, Width, 0.5);
  AtkObject* Accessible = gtk_widget_get_accessible(GTK_WIDGET(Preview.gobj()));
  EXPECT_EQ(atk_object_get_role(Accessible), ATK_ROLE_DIALOG);
  EXPECT_STREQ(atk_object_get_name(Accessible), "印刷プレビュー");
  EXPECT_TRUE(Preview.get_modal());
  // Pages count from 0, so the last is Pages - 1. A number past the end leaves the last page
  // showing.
  Preview.ShowPage(Pages - 1);
  EXPECT_EQ(Preview.CurrentPage(), Pages - 1);
  Preview.ShowPage(Pages + 5);
  EXPECT_EQ(Preview.CurrentPage(), Pages - 1);
  Preview.close();
  EXPECT_TRUE(WaitFor([&] { return Engine->Dialogs().Preview() == nullptr; }, 5));
  EXPECT_FALSE(fs::exists(Temporary)) << "the preview's PDF goes with its window";
}

TEST_F(DialogsTest, FindCountsAndHighlightsMatchesAndSaysWhenThereIsNone) {
  Server->Route("/find.html", "<title>find</title><p>alpha Alpha ALPHA beta 検索</p>");
  Load("/find.html");
  ASSERT_EQ(Exec(OLECMDID_SHOWFIND, OLECMDEXECOPT_PROMPTUSER), S_OK);
  TFindBar* Bar = Engine->Dialogs().FindBar();
  ASSERT_NE(Bar, nullptr);
  EXPECT_TRUE(Bar->get_mapped());
  AtkObject* Accessible = gtk_widget_get_accessible(GTK_WIDGET(Bar->gobj()));
  EXPECT_EQ(atk_object_get_role(Accessible), ATK_ROLE_TOOL_BAR);
  EXPECT_STREQ(atk_object_get_name(Accessible), "検索");

  // Case is ignored at first, so all three spellings count, and the first match is selected
  // without a call to FindNext.
  Bar->Text().set_text("alpha");
  ASSERT_TRUE(WaitFor([&] { return Bar->Status() == "3 件"; }, 5)) << Bar->Status();
  EXPECT_TRUE(WaitFor([&] { return Eval("getSelection().toString()") == "alpha"; }, 5));
  Bar->FindNext();
  EXPECT_TRUE(WaitFor([&] { return Eval("getSelection().toString()") == "Alpha"; }, 5));
  // With case matched, "alpha" alone is left, and FindNext must come round to it again.
  Bar->MatchCase().set_active(true);
  EXPECT_TRUE(WaitFor([&] { return Bar->Status() == "1 件"; }, 5)) << Bar->Status();
  Bar->FindNext();
  EXPECT_TRUE(WaitFor([&] { return Eval("getSelection().toString()") == "alpha"; }, 5))
      << "round to the one match again";
  // Without wrapping, the single match has no next one, so FindNext replaces the count with a
  // message.
  Bar->WrapAround().set_active(false);
  ASSERT_TRUE(WaitFor([&] { return Bar->Status() == "1 件"; }, 5)) << Bar->Status();
  Bar->FindNext();
  EXPECT_TRUE(WaitFor([&] { return Bar->Status() == "これ以上見つかりません"; }, 5))
      << Bar->Status();
  Bar->WrapAround().set_active(true);
  // The word stands once in the page's text, which shows that the search handles Japanese too.
  Bar->Text().set_text("検索");
  EXPECT_TRUE(WaitFor([&] { return Bar->Status() == "1 件"; }, 5)) << Bar->Status();
  Bar->Text().set_text("missing");
  EXPECT_TRUE(WaitFor([&] { return Bar->Status() == "見つかりません"; }, 5)) << Bar->Status();
  EXPECT_TRUE(Bar->Text().get_style_context()->has_class("error"));
  // Closing hides the bar but keeps the widget, so the pointer can still be used on the next line.
  Bar->Close();
  EXPECT_FALSE(Bar->get_visible());
}

TEST_F(DialogsTest, TheFindBarAndThePreviewAnswerTheirKeys) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xdotool is needed for real keys";
  // The long page is added so that the preview further down has a second page to turn to.
  Server->Route("/find.html", "<title>find</title><p>one alpha two Alpha three</p>" + LongPage());
  Load("/find.html");
  ASSERT_EQ(Exec(OLECMDID_SHOWFIND), S_OK);
  TFindBar& Bar = *Engine->Dialogs().FindBar();
  // The keys go to the main window, not to the bar, so they reach its text field only if showing
  // the bar gave that field the focus. The spaces separate key names and are not typed.
  TypeInto(Window->gobj(), "a l p h a");
  // Both conditions matter: the field may hold the full word before the search has counted its
  // matches.
  ASSERT_TRUE(WaitFor([&] { return Bar.Text().get_text() == "alpha" && Bar.Matches() == 2; }, 5))
      << Bar.Status();
  ASSERT_TRUE(WaitFor([&] { return Eval("getSelection().toString()") == "alpha"; }, 5));
  TypeInto(Window->gobj(), "Return");
  EXPECT_TRUE(WaitFor([&] { return Eval("getSelection().toString()") == "Alpha"; }, 5));
  // Shift turns the search round, from the second match back to the first.
  TypeInto(Window->gobj(), "shift+Return");
  EXPECT_TRUE(WaitFor([&] { return Eval("getSelection().toString()") == "alpha"; }, 5));
  TypeInto(Window->gobj(), "Escape");
  EXPECT_TRUE(WaitFor([&] { return !Bar.get_visible(); }, 5));

  ASSERT_EQ(Exec(OLECMDID_PRINTPREVIEW), S_OK);
  ASSERT_TRUE(WaitFor([&] {
    return Engine->Dialogs().Preview() != nullptr && Engine->Dialogs().Preview()->get_mapped();
  }));
  TPrintPreview& Preview = *Engine->Dialogs().Preview();
  ASSERT_GE(Preview.PageCount(), 2);
  // "Next" is the X name of the Page Down key; from page 0 it leads to page 1.
  TypeInto(Preview.gobj(), "Next");
  EXPECT_TRUE(WaitFor([&] { return Preview.CurrentPage() == 1; }, 5));
  TypeInto(Preview.gobj(), "End");
  EXPECT_TRUE(WaitFor([&] { return Preview.CurrentPage() == Preview.PageCount() - 1; }, 5));
  TypeInto(Preview.gobj(), "Home");
  EXPECT_TRUE(WaitFor([&] { return Preview.CurrentPage() == 0; }, 5));
  TypeInto(Preview.gobj(), "Escape");
  // Closing destroys the preview, so the engine is asked for it instead of using the reference
  // from above.
  EXPECT_TRUE(WaitFor([&] { return Engine->Dialogs().Preview() == nullptr; }, 5));
}

TEST_F(DialogsTest, CommandsAndOptionsTheEngineLacksAnswerAFailure) {
  // This must come before Load, as it tests saving while the engine has no page.
  EXPECT_EQ(Exec(OLECMDID_SAVEAS), OLECMDERR_E_DISABLED) << "no page yet";
  Load("/a.html");
  EXPECT_EQ(Exec(static_cast<OLECMDID>(99)), OLECMDERR_E_NOTSUPPORTED);
  EXPECT_EQ(Exec(OLECMDID_SAVEAS, OLECMDEXECOPT_DONTPROMPTUSER), OLECMDERR_E_NOTSUPPORTED);
  EXPECT_EQ(Exec(OLECMDID_PRINT, OLECMDEXECOPT_SHOWHELP), OLECMDERR_E_NOTSUPPORTED);
  // Each refusal must come before any dialog opens, and the answerer would have noted one.
  EXPECT_TRUE(Answerer.Seen.empty());
}

} // namespace
