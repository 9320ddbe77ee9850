// The command table on fake engines: what each page command asks of the active browser
// with no tab, while the page loads and when the engine fails; the menus and tool bars;
// and the window's shortcuts typed in the address line, as real keys on the display.
#include "app/Umain.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/Display.h"
#include "tests/support/FakeEngine.h"

#include <gdk/gdkx.h>
#include <gtest/gtest.h>
#include <gtkmm/accellabel.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// One row ties an action to the engine call that proves it acted, so the tests below can run the
// same list under different engine states.
struct TPageCommand {
  const char* Action = nullptr;
  // When true, the command reads the busy property once before acting and does nothing if it is
  // set.
  bool BusyTest = false;
  // The engine call the command comes to; adding a favourite starts by reading the
  // document, which the fake has none of, so no dialog opens.
  const char* Operation = nullptr;
  // The first two arguments expected of ExecWB. A negative Command marks a row with another
  // operation, for which the argument checks are skipped.
  std::int32_t Command = -1;
  std::int32_t Option = -1;
};

// A_ADDF and A_AddFavorite come to the same engine call and differ only in the busy test, so both
// rows are needed.
const TPageCommand PageCommands[] = {
    {"A_Back", false, "GoBack"},
    {"A_Go", false, "GoForward"},
    {"A_Stop", false, "Stop"},
    {"A_Refresh", false, "Refresh2"},
    {"A_ADDF", false, "get_Document"},
    {"A_AddFavorite", true, "get_Document"},
    {"A_Save", true, "ExecWB", OLECMDID_SAVEAS, OLECMDEXECOPT_PROMPTUSER},
    {"A_Print", true, "ExecWB", OLECMDID_PRINT, OLECMDEXECOPT_DODEFAULT},
    {"A_PreView", true, "ExecWB", OLECMDID_PRINTPREVIEW, OLECMDEXECOPT_DODEFAULT},
    {"A_USetting", true, "ExecWB", OLECMDID_PAGESETUP, OLECMDEXECOPT_DODEFAULT},
    {"A_Serch", true, "ExecWB", OLECMDID_SHOWFIND, OLECMDEXECOPT_PROMPTUSER},
};

// Opens the real window on fake engines. The factory adds each engine it makes to Engines, so
// index 0 belongs to the tab the window starts with and back() to the newest one.
class CommandsTest : public testing::Test {
protected:
  void SetUp() override {
    QUORVEL_REQUIRE_DISPLAY();
    Form = std::make_unique<TForm1>(RecordingFactory(Engines));
    Form->show();
    Settle();
  }

  // An unknown name throws, so a mistyped row fails the test and cannot pass for a command that
  // did nothing.
  TAction& Action(const std::string& Name) const {
    for (int I = 0; I < Form->ActionList1.Count(); ++I)
      if (Form->ActionList1.Actions(I).Name == Name)
        return Form->ActionList1.Actions(I);
    throw std::invalid_argument(Name);
  }
  // Engines shares ownership, so this engine can still be examined after its tab has been closed.
  TFakeEngine& Engine() const { return *Engines.at(0); }
  // Filters on the property id, because GetPropertyByID is not specific to the busy state.
  std::size_t BusyReads() const {
    std::size_t Reads = 0;
    for (const TFakeCall& Call : Engine().CallsOf("GetPropertyByID"))
      Reads += Call.Args.at(0) == Variant(DISPID_BUSY) ? 1 : 0;
    return Reads;
  }

  // Members are destroyed in reverse order: the window goes first, while the error log and the
  // Engines list given to its factory still exist.
  TErrorLog Errors;
  std::vector<std::shared_ptr<TFakeEngine>> Engines;
  std::unique_ptr<TForm1> Form;
};

TEST_F(CommandsTest, WithoutATabThePageCommandsDoNothing) {
  Form->A_QuitExecute(nullptr);
  ASSERT_EQ(Form->MyPC.PageCount(), 0);
  // Cleared after the tab is closed, so that calls made by the closing itself do not count.
  Engine().Calls.clear();
  for (const TPageCommand& C : PageCommands)
    Action(C.Action).Execute();
  Action("A_Analyze").Execute();
  Action("A_Quit").Execute();
  EXPECT_TRUE(Engine().Calls.empty());
  EXPECT_TRUE(Errors.Messages.empty());
  EXPECT_EQ(Engines.size(), 1u);

  // These two need no tab: the favourites pane opens, and a new tab gets an engine of its own that
  // is sent to the home page.
  Action("A_Favorite").Execute();
  Settle();
  EXPECT_EQ(Form->Panel1.get_allocated_width(), 200);
  Action("A_AddNew").Execute();
  ASSERT_EQ(Form->MyPC.PageCount(), 1);
  EXPECT_EQ(Engines.back()->CountOf("GoHome"), 1u);
  EXPECT_EQ(Form->ActiveBrowser(), TForm1::BrowserOf(*Form->MyPC.Pages(0)));
}

TEST_F(CommandsTest, WhileThePageLoadsOnlyTheCommandsWithoutABusyTestAct) {
  Engine().SetBusy(true);
  for (const TPageCommand& C : PageCommands) {
    Engine().Calls.clear();
    Action(C.Action).Execute();
    // Both counts matter: a command with the test must have read busy and then held back, while
    // one without it must act and not read busy at all.
    EXPECT_EQ(Engine().CountOf(C.Operation), C.BusyTest ? 0u : 1u) << C.Action;
    EXPECT_EQ(BusyReads(), C.BusyTest ? 1u : 0u) << C.Action;
  }
  EXPECT_TRUE(Errors.Messages.empty());
}

TEST_F(CommandsTest, EachPageCommandAsksTheActiveBrowserForItsOperation) {
  Form->AddBrowserTab();
  // Makes the older tab active again, so a command sent to the newest engine instead of the active
  // one would be noticed.
  Form->MyPC.SetActivePageIndex(0);
  for (const TPageCommand& C : PageCommands) {
    Engine().Calls.clear();
    // Cleared along with Calls, so the single entry expected below comes from this command alone.
    Engine().ExecWBInIsOut.clear();
    Action(C.Action).Execute();
    const std::vector<TFakeCall> Calls = Engine().CallsOf(C.Operation);
    ASSERT_EQ(Calls.size(), 1u) << C.Action;
    EXPECT_EQ(Engines[1]->CountOf(C.Operation), 0u) << C.Action << " went to the other tab";
    if (C.Command < 0)
      continue;
    EXPECT_EQ(Calls[0].Args.at(0), Variant(C.Command)) << C.Action;
    EXPECT_EQ(Calls[0].Args.at(1), Variant(C.Option)) << C.Action;
    EXPECT_TRUE(Calls[0].Args.at(2).IsEmpty()) << C.Action;
    EXPECT_TRUE(Calls[0].Args.at(3).IsEmpty()) << C.Action;
    EXPECT_EQ(Engine().ExecWBInIsOut, std::vector<bool>{true}) << C.Action;
  }
  Engine().Calls.clear();
  Action("A_Refresh").Execute();
  // The level travels as a variant, so its type is checked as well as its value.
  const Variant Level = Engine().CallsOf("Refresh2").at(0).Args.at(0);
  EXPECT_EQ(Level.VarType(), VT_I4);
  EXPECT_EQ(Level.AsInteger(), REFRESH_COMPLETELY);
  EXPECT_TRUE(Errors.Messages.empty());
}

TEST_F(CommandsTest, AFailingOperationIsSwallowedWithoutAWord) {
  for (const TPageCommand& C : PageCommands) {
    Engine().Calls.clear();
    // Without this the failures of earlier rows would stay set, and a row must fail at its own
    // operation only. The count of 1 below shows that the call was made and its error dropped, not
    // that the call was avoided.
    Engine().Failures.clear();
    Engine().FailOn(C.Operation, E_FAIL);
    Action(C.Action).Execute();
    EXPECT_EQ(Engine().CountOf(C.Operation), 1u) << C.Action;
  }
  EXPECT_TRUE(Errors.Messages.empty());
}

// Only an error from the operation itself is swallowed; one from the busy read before it gets out
// of the handler and stops the command. Rows without the test do not read the property, so they
// still act and report nothing.
TEST_F(CommandsTest, AnErrorReadingBusyReachesTheErrorReport) {
  Engine().FailOn("GetPropertyByID", E_FAIL);
  Click(*Form->ToolButton14);
  EXPECT_EQ(Errors.Messages.size(), 1u) << "from the print button";
  for (const TPageCommand& C : PageCommands) {
    Engine().Calls.clear();
    Errors.Messages.clear();
    // As from a menu item or button: the error leaves the handler for the report.
    Application().Guard([&] { Action(C.Action).Execute(); });
    EXPECT_EQ(Errors.Messages.size(), C.BusyTest ? 1u : 0u) << C.Action;
    EXPECT_EQ(Engine().CountOf(C.Operation), C.BusyTest ? 0u : 1u) << C.Action;
  }
}

// Searches the item's widgets depth first for the first label text that is not empty. get_label
// keeps the mnemonic underscore, which is why the expected captions contain marks like (_F). An
// item without a label gives an empty string.
std::string CaptionOf(Gtk::Widget& Item) {
  if (auto* Label = dynamic_cast<Gtk::Label*>(&Item))
    return Label->get_label();
  if (auto* Container = dynamic_cast<Gtk::Container*>(&Item))
    for (Gtk::Widget* Child : Container->get_children())
      if (std::string Caption = CaptionOf(*Child); !Caption.empty())
        return Caption;
  return {};
}

std::vector<std::string> Captions(Gtk::MenuShell& Menu) {
  std::vector<std::string> Result;
  for (Gtk::Widget* Item : Menu.get_children())
    Result.push_back(CaptionOf(*Item));
  return Result;
}

// Separators are listed as "|", so their position in the bar is checked along with the buttons.
std::vector<std::string> Tips(Gtk::Toolbar& Bar) {
  std::vector<std::string> Result;
  for (Gtk::Widget* Item : Bar.get_children())
    // A tool button's tip sits on the button inside it.
    Result.push_back(
        dynamic_cast<Gtk::SeparatorToolItem*>(Item) != nullptr
            ? "|"
            : std::string(dynamic_cast<Gtk::Bin&>(*Item).get_child()->get_tooltip_text()));
  return Result;
}

TEST_F(CommandsTest, MenusAndToolBarsShowTheActionsInOrder) {
  EXPECT_EQ(Captions(Form->MainMenu1), (std::vector<std::string>{"ファイル(_F)", "操作(_O)"}));
  EXPECT_EQ(Captions(*Form->File1->get_submenu()),
            (std::vector<std::string>{"新しいウィンドウ(_A)", "このタブを閉じる(_Q)",
                                      "名前をつけて保存(_S)", "印刷(_P)", "印刷プレビュー(_V)",
                                      "ページ設定(_U)", "終了(_X)"}));
  EXPECT_EQ(Captions(*Form->O1->get_submenu()),
            (std::vector<std::string>{"戻る(_B)", "進む(_G)", "中止(_S)", "更新(_R)", "分析(_L)",
                                      "お気に入り(_F)"}));
  EXPECT_EQ(Captions(Form->PopupMenu1), std::vector<std::string>{"このタブを閉じる(_Q)"});
  EXPECT_EQ(Tips(Form->ToolBar3), (std::vector<std::string>{"プレビュー", "印刷"}));
  EXPECT_EQ(Tips(Form->ToolBar2),
            (std::vector<std::string>{"戻る", "進む", "中止", "更新", "|", "お気に入り", "分析"}));
  EXPECT_EQ(Tips(Form->ToolBar1), (std::vector<std::string>{"タブ追加", "タブを閉じる"}));
}

// The button shows the pane and does not toggle it, so the second click must not close it.
TEST_F(CommandsTest, TheFavouritesButtonTwiceLeavesThePane200PixelsWide) {
  Click(*Form->ToolButton2);
  Click(*Form->ToolButton2);
  Settle();
  EXPECT_EQ(Form->Panel1.get_allocated_width(), 200);
}

TEST_F(CommandsTest, ExitClosesTheWindowWithoutAQuestion) {
  Action("A_EXIT").Execute();
  Settle();
  EXPECT_FALSE(Form->get_visible());
  // A question would be a visible top-level window that is transient for the form, so none may be
  // found.
  for (Gtk::Window* Window : Gtk::Window::list_toplevels())
    EXPECT_FALSE(Window->get_visible() && Window->get_transient_for() == Form.get())
        << Window->get_title();
}

// Types Keys on the display with the keyboard focus in the active tab's address line.
void TypeInAddressLine(TForm1& Form, const std::string& Keys) {
  TMemo* Line = TForm1::AddressLineOf(*Form.MyPC.ActivePage());
  Line->View().grab_focus();
  // Real keys go to the X window that has the focus, and GTK then passes them to its own focus
  // widget, so both have to be set. xdotool takes the window by its X11 id.
  const auto Window = gdk_x11_window_get_xid(Form.get_window()->gobj());
  const std::string Focus = "xdotool windowfocus --sync " + std::to_string(Window);
  // A failed ASSERT returns from this helper only; the calling test carries on to its own checks.
  ASSERT_EQ(std::system(Focus.c_str()), 0);
  Settle(0.1);
  const std::string Type = "xdotool key --clearmodifiers " + Keys;
  ASSERT_EQ(std::system(Type.c_str()), 0);
}

TEST_F(CommandsTest, ShortcutsTypedInTheAddressLineReachTheWindowNotTheText) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xdotool is needed for real keys";
  // This tab stays open throughout, so its text can be compared at the end. In a text field Ctrl+X
  // can mean cut, and an unchanged address shows that the window took the key first.
  TMemo* First = TForm1::AddressLineOf(*Form->MyPC.Pages(0));
  First->SetText("http://typed.test/");
  TypeInAddressLine(*Form, "ctrl+a");
  // Keys arrive through the X server some time after xdotool returns, so the result is waited for,
  // up to 5 seconds, instead of being tested at once.
  ASSERT_TRUE(WaitFor([&] { return Form->MyPC.PageCount() == 2; }, 5)) << "Ctrl+A opens a tab";
  EXPECT_EQ(Form->MyPC.ActivePageIndex(), 1);
  EXPECT_EQ(Engines.back()->CountOf("GoHome"), 1u);

  TypeInAddressLine(*Form, "ctrl+q");
  ASSERT_TRUE(WaitFor([&] { return Form->MyPC.PageCount() == 1; }, 5)) << "Ctrl+Q closes it";

  Form->MyPC.SetActivePageIndex(0);
  TypeInAddressLine(*Form, "ctrl+x");
  EXPECT_TRUE(WaitFor([&] { return !Form->get_visible(); }, 5)) << "Ctrl+X ends the program";
  EXPECT_EQ(First->Text(), "http://typed.test/") << "and cuts nothing";
  EXPECT_TRUE(Errors.Messages.empty());
}

} // namespace
