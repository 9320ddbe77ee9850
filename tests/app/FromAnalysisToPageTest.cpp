// The main window on fake engines, beyond the analysis: walking TreeView1 with the keys outlines
// each node's element in the active tab, a double click on a link address of the report opens
// it, and the program's arguments open in tabs of their own. Events come through the X server.
#include "app/StartPages.h"
#include "app/Umain.h"
#include "engine/snapshot/SnapshotParser.h"
#include "platform/WideString.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/Display.h"
#include "tests/support/FakeEngine.h"
#include "tests/support/TempFolder.h"

#include <glibmm/convert.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Follows the way from an analysis back to the page. Real clicks and keys go to the shown window,
// and the tabs' fake engines, held in Engines by order of creation, record the calls they get.
// Selecting a tree node ends in ShowElement calls, whose first argument tells showing from
// removing; a double click in the report and a start argument both end in Navigate2. Input arrives
// through the X server, so the tests wait or settle before they read the records.
constexpr char NotOnPage[] = "この要素は表示中のページにありません";

// A read page: BODY holds DIV#a (two P) and DIV#b, read with mark 7.
constexpr char Answer[] =
    R"({"t":["HTML",0,"HEAD",0,"BODY",0,"DIV",0,"P",0],)"
    R"("d":["http://fake.test/","http://fake.test/","T","m","",2,"text",0,7,0,0],"f":[],)"
    R"("e":[0,32,65,104,"a",128,129,106,"b"]})";

void Xdo(const std::string& Arguments) {
  ASSERT_EQ(std::system(("xdotool " + Arguments).c_str()), 0) << Arguments;
}

// A real click (Count 1) or double click at a point of a GDK window.
void ClickAt(const Glib::RefPtr<Gdk::Window>& Window, int X, int Y, int Count = 1) {
  int Left = 0, Top = 0;
  Window->get_origin(Left, Top);
  // With --sync the click is held back until the pointer has arrived. 80 ms between two clicks is
  // short enough for GTK to join them.
  Xdo("mousemove --sync " + std::to_string(Left + X) + " " + std::to_string(Top + Y) +
      " click --repeat " + std::to_string(Count) + " --delay 80 1");
}

bool HasXdotool() {
  return std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

class FromAnalysisToPageTest : public testing::Test {
protected:
  void SetUp() override {
    QUORVEL_REQUIRE_DISPLAY();
    if (!HasXdotool())
      GTEST_SKIP() << "xdotool is needed for the real events";
    Form = std::make_unique<TForm1>(RecordingFactory(Engines));
    Form->show();
    // Key events go to the focused window, so the form is brought to the front for the Up and Down
    // keys.
    Form->present();
    Settle();
  }

  // Keeps the calls that show an element, in call order; those with a false first argument take an
  // outline away.
  std::vector<std::string> ShownPaths(const TFakeEngine& Engine) const {
    std::vector<std::string> Paths;
    for (const TFakeCall& Call : Engine.CallsOf("ShowElement"))
      if (Call.Args[0].AsBoolean())
        Paths.push_back(Utf16ToUtf8(Call.Args[3].AsString()));
    return Paths;
  }

  TErrorLog Errors;
  std::vector<std::shared_ptr<TFakeEngine>> Engines;
  std::unique_ptr<TForm1> Form;
};

TEST_F(FromAnalysisToPageTest, WalkingTheTreeWithTheKeysOutlinesEachElementInTheActiveTab) {
  // The document must be set before the analysis asks for it. Its mark 7 returns below as the
  // second argument of ShowElement, which ties the request to this reading.
  Engines[0]->Document = BuildDocumentSnapshot(Answer, 10, "", 7);
  Form->A_AnalyzeExecute(nullptr);
  ASSERT_EQ(Form->TreeView1.Lines(),
            (std::vector<std::string>{"<DIV>id=a", "\t<P>", "\t<P>", "<DIV>id=b"}));
  Settle();
  Gtk::TreeView& View = Form->TreeView1.View();
  Gdk::Rectangle Row;
  // The cell area comes in bin window coordinates, so the click is placed on that window and needs
  // no conversion.
  View.get_cell_area(Gtk::TreePath("0"), *View.get_column(0), Row);
  ClickAt(View.get_bin_window(), Row.get_x() + 40, Row.get_y() + Row.get_height() / 2);
  ASSERT_TRUE(WaitFor([&] { return Form->TreeView1.Selected() == 0; }, 5));
  for (int I = 0; I < 3; ++I)
    Xdo("key --delay 50 Down");
  ASSERT_TRUE(WaitFor([&] { return Form->TreeView1.Selected() == 3; }, 5));
  // The click shows the first node and each Down the next. A path counts children from the root:
  // BODY is 0,1, its first DIV 0,1,0, the second P in that DIV 0,1,0,1 and DIV#b 0,1,1.
  EXPECT_EQ(ShownPaths(*Engines[0]),
            (std::vector<std::string>{"0,1,0", "0,1,0,0", "0,1,0,1", "0,1,1"}));
  const TFakeCall Last = Engines[0]->CallsOf("ShowElement").back();
  EXPECT_EQ(Last.Args[1].AsInteger(), 7);
  EXPECT_EQ(Last.Args[4].AsString(), u"DIV");
  EXPECT_EQ(Last.Args[5].AsString(), u"<DIV>id=b");
  EXPECT_EQ(Form->StatusBar1.SimpleText(), "");

  // The page no longer holds the element: the status bar says so in one line.
  Engines[0]->ElementShown = false;
  Xdo("key Up");
  ASSERT_TRUE(WaitFor([&] { return Form->StatusBar1.SimpleText() == NotOnPage; }, 5));

  // Another tab is active: the outline leaves the analysed tab and the new tab is asked, whose
  // page does not hold the reading.
  Engines[0]->ElementShown = true;
  Form->A_AddNewExecute(nullptr);
  Engines[1]->ElementShown = false;
  // The status bar still holds the same message from the step before, which would end the wait
  // below at once. Up left the second P selected, so Down asks for DIV#b, 0,1,1.
  Form->StatusBar1.SetSimpleText({});
  Xdo("key Down");
  ASSERT_TRUE(WaitFor([&] { return Form->StatusBar1.SimpleText() == NotOnPage; }, 5));
  EXPECT_FALSE(Engines[0]->CallsOf("ShowElement").back().Args[0].AsBoolean()) << "removed";
  EXPECT_EQ(ShownPaths(*Engines[1]), (std::vector<std::string>{"0,1,1"}));
  EXPECT_TRUE(Errors.Messages.empty());
}

TEST_F(FromAnalysisToPageTest, ADoubleClickOnALinkAddressOfTheReportOpensItInTheActiveTab) {
  Form->Memo1.Lines().Add("URL:http://page.test/");
  for (const char* Line : {"［Aタグ］", "http://one.test/a", "Link text", "javascript:alert(1)", "",
                           "［IMGタグのALT文字］", "http://not-a-link.test/"})
    Form->Memo1.Lines().Add(Line);
  Form->ScrollBox1.SetWidth(400);
  Settle();
  Gtk::TextView& View = Form->Memo1.View();
  const auto DoubleClickLine = [&](int Line) {
    Gdk::Rectangle Where;
    View.get_iter_location(View.get_buffer()->get_iter_at_line_offset(Line, 3), Where);
    int X = 0, Y = 0;
    // Buffer coordinates take no account of scrolling; the click needs the point within the text
    // window.
    View.buffer_to_window_coords(Gtk::TEXT_WINDOW_TEXT, Where.get_x(),
                                 Where.get_y() + Where.get_height() / 2, X, Y);
    ClickAt(View.get_window(Gtk::TEXT_WINDOW_TEXT), X, Y, 2);
    Settle(0.3);
  };
  // None of these may open: 0 has text before its address, 1 is a heading, 3 a link's text, 4 a
  // script address, and 7 an address under the ALT heading rather than the link heading.
  for (const int Line : {0, 1, 3, 4, 7})
    DoubleClickLine(Line);
  EXPECT_EQ(Engines[0]->CountOf("Navigate2"), 0u);
  DoubleClickLine(2);
  ASSERT_EQ(Engines[0]->CountOf("Navigate2"), 1u);
  EXPECT_EQ(Engines[0]->CallsOf("Navigate2")[0].Args[0].AsString(), u"http://one.test/a");
}

std::string FileUri(const std::filesystem::path& Path) {
  // GLib escapes what a URI cannot hold, so the space in "two words.html" becomes %20. The path
  // must be absolute.
  return Glib::filename_to_uri(Path.string());
}

TEST(StartPagesTest, EachArgumentOpensInATabOfItsOwnTheLastActiveAMissingFileReported) {
  QUORVEL_REQUIRE_DISPLAY();
  TTempFolder Folder;
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // form looks for it.
  std::ofstream(Folder.Path() / "one.html") << "<p>one";
  std::ofstream(Folder.Path() / "two words.html") << "<p>two";
  TErrorLog Errors;
  std::vector<std::shared_ptr<TFakeEngine>> Engines;
  TForm1 Form(RecordingFactory(Engines),
              {(Folder.Path() / "one.html").string(), (Folder.Path() / "missing.html").string(),
               (Folder.Path() / "two words.html").string(), "http://127.0.0.1:1/x"});
  ASSERT_EQ(Form.MyPC.PageCount(), 3);
  ASSERT_EQ(Errors.Messages.size(), 1u);
  EXPECT_NE(Errors.Messages[0].find("missing.html"), std::string::npos) << Errors.Messages[0];
  const std::vector<std::string> Expected{FileUri(Folder.Path() / "one.html"),
                                          FileUri(Folder.Path() / "two words.html"),
                                          "http://127.0.0.1:1/x"};
  for (std::size_t I = 0; I < 3; ++I) {
    ASSERT_EQ(Engines[I]->CountOf("Navigate2"), 1u);
    EXPECT_EQ(Utf16ToUtf8(Engines[I]->CallsOf("Navigate2")[0].Args[0].AsString()), Expected[I]);
    EXPECT_EQ(Engines[I]->CountOf("GoHome"), 0u);
  }
  EXPECT_EQ(Form.MyPC.ActivePage(), Form.MyPC.Pages(2));
}

TEST(StartPagesTest, WithoutArgumentsOrWithOnlyMissingFilesTheHomePage) {
  QUORVEL_REQUIRE_DISPLAY();
  TErrorLog Errors;
  for (const std::vector<std::string>& Arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"/nonexistent/quorvel.html"}}) {
    std::vector<std::shared_ptr<TFakeEngine>> Engines;
    TForm1 Form(RecordingFactory(Engines), Arguments);
    ASSERT_EQ(Form.MyPC.PageCount(), 1);
    EXPECT_EQ(Engines[0]->CountOf("GoHome"), 1u);
  }
  // Errors spans both rounds: the one without arguments reports nothing, the missing file is
  // reported once.
  EXPECT_EQ(Errors.Messages.size(), 1u);
  EXPECT_EQ(StartAddressOf("about:blank"), "about:blank");
  EXPECT_EQ(StartAddressOf("https://example.test/?q=1"), "https://example.test/?q=1");
}

} // namespace
