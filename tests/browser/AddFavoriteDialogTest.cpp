/*
 * Checks the add-favourite dialog first as a widget on its own, then through the browser control
 * that opens it. The control's call returns only after the dialog has been answered, so each of
 * those tests creates a timer-driven answerer beforehand, which responds from inside the call.
 * What the answerer saw is read from its public fields afterwards, and the result on disk is
 * checked under the data folder.
 */
#include "browser/AddFavoriteDialog.h"
#include "browser/UIWebBrowser.h"
#include "platform/OleError.h"
#include "tests/support/BrowserFixture.h"
#include "tests/support/Display.h"
#include "tests/support/FakeEngine.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/messagedialog.h>

#include <filesystem>
#include <fstream>

using namespace Quorvel;
using namespace QuorvelTest;
namespace fs = std::filesystem;

namespace {

TEST(AddFavoriteDialogTest, JapaneseDialogWithNameAndFolders) {
  QUORVEL_REQUIRE_DISPLAY();
  // The combo puts an entry for the root before the given folders, so "a", "b" and "b/c" sit at
  // indexes 1, 2 and 3.
  TAddFavoriteDialog Dialog(nullptr, "ページの題", {"a", "b", "b/c"});
  EXPECT_EQ(Dialog.get_title(), "お気に入りに追加");
  EXPECT_TRUE(Dialog.get_modal());
  EXPECT_EQ(Dialog.NameEntry.get_text(), "ページの題");
  auto* Ok = dynamic_cast<Gtk::Button*>(Dialog.get_widget_for_response(Gtk::RESPONSE_OK));
  auto* Cancel = dynamic_cast<Gtk::Button*>(Dialog.get_widget_for_response(Gtk::RESPONSE_CANCEL));
  ASSERT_NE(Ok, nullptr);
  ASSERT_NE(Cancel, nullptr);
  EXPECT_EQ(Ok->get_label(), "OK");
  EXPECT_EQ(Cancel->get_label(), "キャンセル");
  EXPECT_EQ(Dialog.FolderCombo.get_active_text(), "お気に入り");
  TAddFavoriteChoices Choices = Dialog.Choices();
  // The root's label is for display; as a choice the root is the empty string. Accepted is still
  // false because no response has been given.
  EXPECT_EQ(Choices.Folder, "");
  EXPECT_FALSE(Choices.Accepted);
  Dialog.FolderCombo.set_active(3);
  Dialog.NameEntry.set_text("別名");
  Choices = Dialog.Choices();
  EXPECT_EQ(Choices.Folder, "b/c");
  EXPECT_EQ(Choices.Name, "別名");
}

// Answers the dialogs that open while a call runs: the add-favourite dialog with Response,
// the question about an existing file with Replace.
class TDialogAnswerer {
public:
  TDialogAnswerer(int Response, bool Replace) : FResponse(Response), FReplace(Replace) {
    // The timer fires only while a main loop runs, which the call under test provides. The object
    // must therefore exist before that call and live until it returns.
    FConnection = Glib::signal_timeout().connect(
        [this] {
          for (Gtk::Window* W : Gtk::Window::list_toplevels())
            Answer(W);
          // Returning true keeps the timer going, since one call may open several dialogs in turn.
          return true;
        },
        20);
  }
  // The callback holds this, so it must be disconnected before the object goes.
  ~TDialogAnswerer() { FConnection.disconnect(); }
  // A copy would share the connection, and destroying it would stop the timer of the original.
  TDialogAnswerer(const TDialogAnswerer&) = delete;
  TDialogAnswerer& operator=(const TDialogAnswerer&) = delete;
  int Questions = 0;
  int Shown = 0;
  std::string Prefilled;
  std::string Error;

private:
  void Answer(Gtk::Window* W) {
    // GTK lists hidden top-level windows too; answering one would count a dialog that is not on
    // screen.
    if (!W->get_visible())
      return;
    if (auto* Question = dynamic_cast<Gtk::MessageDialog*>(W)) {
      ++Questions;
      Question->response(FReplace ? Gtk::RESPONSE_YES : Gtk::RESPONSE_NO);
    } else if (auto* Dialog = dynamic_cast<TAddFavoriteDialog*>(W)) {
      Prefilled = Dialog->NameEntry.get_text();
      // Counts answers, not dialog objects: a dialog that is still visible at a later tick is
      // counted again.
      ++Shown;
      // The dialog stays open with the reason when the write fails: the user then cancels.
      if (Dialog->ErrorLabel.get_visible()) {
        Error = Dialog->ErrorLabel.get_text();
        Dialog->response(Gtk::RESPONSE_CANCEL);
      } else {
        Dialog->response(FResponse);
      }
    }
  }
  int FResponse;
  bool FReplace;
  sigc::connection FConnection;
};

class AddCurrentPage : public TBrowserFixture {
protected:
  void Prepare() override {
    Engine->Document = std::make_shared<TFakeDocument>(u"http://example.jp/page", u"例のページ");
  }
  fs::path Shortcut() const { return Data.Path() / "quorvel" / "Favorites" / "例のページ.url"; }
  TDataHome Data;
};

TEST_F(AddCurrentPage, OkWritesTheShortcutNamedAfterTheTitle) {
  TDialogAnswerer Answerer(Gtk::RESPONSE_OK, false);
  Control->AddCurrentPageToFavorites();
  EXPECT_EQ(Answerer.Prefilled, "例のページ");
  EXPECT_EQ(ReadFile(Shortcut()), "[DEFAULT]\r\nBASEURL=http://example.jp/page\r\n"
                                  "[InternetShortcut]\r\nURL=http://example.jp/page\r\n");
}

TEST_F(AddCurrentPage, CancelWritesNothing) {
  // Replace is true here, so a refused question cannot be the reason that nothing is written.
  TDialogAnswerer Answerer(Gtk::RESPONSE_CANCEL, true);
  Control->AddCurrentPageToFavorites();
  // Looks at the topmost folder, so even an empty folder left by a cancelled call would fail the
  // test.
  EXPECT_FALSE(fs::exists(Data.Path() / "quorvel"));
}

TEST_F(AddCurrentPage, ExistingShortcutReplacedOnlyWithConsent) {
  fs::create_directories(Shortcut().parent_path());
  // The temporary stream closes at the end of the statement, so "old" is on disk before the
  // control looks for the file.
  std::ofstream(Shortcut()) << "old";
  {
    // The block ends this answerer before the next one starts; with two timers alive, both would
    // answer the same dialogs.
    TDialogAnswerer Refuse(Gtk::RESPONSE_OK, false);
    Control->AddCurrentPageToFavorites();
    EXPECT_EQ(Refuse.Questions, 1);
    EXPECT_EQ(ReadFile(Shortcut()), "old");
  }
  TDialogAnswerer Agree(Gtk::RESPONSE_OK, true);
  Control->AddCurrentPageToFavorites();
  EXPECT_EQ(Agree.Questions, 1);
  EXPECT_NE(ReadFile(Shortcut()).find("URL=http://example.jp/page"), std::string::npos);
}

TEST_F(AddCurrentPage, AFailureToWriteIsShownInTheDialogWhichStaysOpen) {
  // A plain file in place of a folder makes creating the folder fail even for root, which
  // permission bits would not.
  std::ofstream(Data.Path() / "quorvel") << "a file where the folder should be";
  TDialogAnswerer Answerer(Gtk::RESPONSE_OK, false);
  Control->AddCurrentPageToFavorites();
  // The first tick sends OK, the next finds the error label visible and sends Cancel, which makes
  // two.
  EXPECT_EQ(Answerer.Shown, 2) << "OK failed, the dialog came back, then Cancel";
  EXPECT_NE(Answerer.Error.find("フォルダーを作成できません"), std::string::npos) << Answerer.Error;
  EXPECT_EQ(ReadFile(Data.Path() / "quorvel"), "a file where the folder should be");
}

TEST_F(AddCurrentPage, AnEmptyTitlePrefillsTheHost) {
  Engine->Document = std::make_shared<TFakeDocument>(u"http://host.example/x", u"");
  TDialogAnswerer Answerer(Gtk::RESPONSE_OK, false);
  Control->AddFavorite(Variant(u"http://host.example/x"), Variant(u""));
  EXPECT_EQ(Answerer.Prefilled, "host.example");
  EXPECT_TRUE(fs::exists(Data.Path() / "quorvel" / "Favorites" / "host.example.url"));
}

} // namespace
