/*
 * Runs two browser controls on the real WebKit engine inside one mapped window and checks that
 * pages, menus, alerts and keys reach the right control. Each control reports its events to its
 * own recorder, so a test can tell that one control reacted and the other stayed silent. A test
 * loads fixture pages first, then sends input or waits, and reads the recorders, the window's
 * widgets or the document afterwards. Results arrive through the event loop, so most checks wait
 * for a condition instead of reading a value straight after the action.
 */
#include "browser/DocumentModel.h"
#include "browser/UIWebBrowser.h"
#include "engine/WebKitEngine.h"
#include "platform/PopupMenu.h"
#include "platform/WideString.h"
#include "tests/browser/KeyRouting.h"
#include "tests/support/Display.h"
#include "tests/support/Fixtures.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/accelgroup.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubar.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/window.h>

#include <string>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// What one control's events reported.
struct TRecorder {
  // This count is never reset, so a caller that waits for a load has to compare it with the value
  // from before the navigation.
  int Completed = 0;
  std::string Title;
  std::vector<std::string> Messages;
  std::vector<std::uint32_t> ContextMenus;
  std::vector<std::uint16_t> Accelerators;

  void DocumentComplete(TObject*, const DispatchPtr&, Variant&) { ++Completed; }
  void TitleChange(TObject*, const std::u16string& Text) { Title = Utf16ToUtf8(Text); }
  void ShowMessage(TObject*, std::uint32_t, const std::u16string& Text,
                   const std::u16string& Caption, std::int32_t, const std::u16string&, std::int32_t,
                   std::int32_t&) {
    // The text and the caption share one string with '|' between them; a reader cuts at the first
    // '|' to get the text back.
    Messages.push_back(Utf16ToUtf8(Text) + "|" + Utf16ToUtf8(Caption));
  }
  void ContextMenu(TObject*, std::uint32_t Kind, const TPoint*) { ContextMenus.push_back(Kind); }
  void Accelerator(TObject*, std::uint16_t& Key, TShiftState&, HRESULT&) {
    Accelerators.push_back(Key);
  }
  void Attach(TUIWebBrowser& C) {
    C.OnDocumentComplete = TUIWebBrowserDocumentComplete::Of<&TRecorder::DocumentComplete>(this);
    C.OnTitleChange = TUIWebBrowserTitleChange::Of<&TRecorder::TitleChange>(this);
    C.onUIShowMessage = TUIWebBrowserShowMessage::Of<&TRecorder::ShowMessage>(this);
    C.OnUIShowContextMenu = TUIWebBrowserShowContextMenu::Of<&TRecorder::ContextMenu>(this);
    C.onUITranslateAccelerator =
        TUIWebBrowserTranslateAccelerator::Of<&TRecorder::Accelerator>(this);
  }
};

// Two browser controls with the real engine in one window, a text box above them and a
// window shortcut Ctrl+Q, as the main window has.
class RealEngine : public testing::Test {
protected:
  // The recorders are attached before any page is loaded, so no event of a first load is missed.
  // The wait for the mapped window matters because RightClick needs real screen coordinates.
  void SetUp() override {
    QUORVEL_REQUIRE_DISPLAY();
    A = std::make_unique<TUIWebBrowser>(WebKitEngineFactory());
    B = std::make_unique<TUIWebBrowser>(WebKitEngineFactory());
    RecA.Attach(*A);
    RecB.Attach(*B);
    Box.set_orientation(Gtk::ORIENTATION_VERTICAL);
    Menu.append(Shortcut);
    Box.pack_start(Menu, false, false);
    Box.pack_start(Entry, false, false);
    A->set_size_request(600, 250);
    B->set_size_request(600, 250);
    Box.pack_start(*A, true, true);
    Box.pack_start(*B, true, true);
    Window.add(Box);
    Accel = Gtk::AccelGroup::create();
    Window.add_accel_group(Accel);
    Shortcut.add_accelerator("activate", Accel, GDK_KEY_q, Gdk::CONTROL_MASK, Gtk::ACCEL_VISIBLE);
    Shortcut.signal_activate().connect([this] { ++Fired; });
    Window.move(0, 0);
    Window.show_all();
    ASSERT_TRUE(WaitFor([this] { return Window.get_mapped(); }));
  }
  // A is null when SetUp ended before creating it. PopupMenu is cleared because the context menu
  // test lends A a menu that lives on its stack and is gone by now. The controls are destroyed
  // here because the recorders, declared after them, would otherwise be destroyed first and leave
  // the events pointing at dead objects.
  void TearDown() override {
    if (A)
      A->PopupMenu = nullptr;
    A.reset();
    B.reset();
  }
  void Load(TUIWebBrowser& Control, TRecorder& Recorder, const std::string& Name) {
    // The count is taken before Navigate, so a control that has already completed one page still
    // waits for the next completion. A failed assertion leaves only this helper, not the test that
    // called it.
    const int Before = Recorder.Completed;
    Control.Navigate(Utf8ToUtf16(FixtureUrl("browser/" + Name)));
    ASSERT_TRUE(WaitFor([&] { return Recorder.Completed > Before && !Control.Busy(); }, 20))
        << Name;
  }
  // The page view: the only child of the engine's window.
  static Gtk::Widget* ViewOf(TUIWebBrowser& Control) {
    auto* Window = dynamic_cast<Gtk::Container*>(Control.get_child());
    if (Window == nullptr)
      return nullptr;
    auto Children = Window->get_children();
    return Children.empty() ? nullptr : Children.front();
  }
  // Turns the point (50, 50) of the control into window coordinates and adds the window's screen
  // origin. With the window at (0, 0) and the control 300 pixels down, the click lands at (50,
  // 350).
  void RightClick(TUIWebBrowser& Control) {
    int X = 0, Y = 0, OriginX = 0, OriginY = 0;
    ASSERT_TRUE(Control.translate_coordinates(Window, 50, 50, X, Y));
    Window.get_window()->get_origin(OriginX, OriginY);
    const std::string Command = "xdotool mousemove " + std::to_string(OriginX + X) + " " +
                                std::to_string(OriginY + Y) + " click 3";
    ASSERT_EQ(std::system(Command.c_str()), 0);
  }
  // A visible pop-up menu other than Ours, as WebKit shows its own.
  static Gtk::Menu* ForeignMenu(const Gtk::Menu* Ours) {
    // GTK puts each pop-up menu in a toplevel window of its own, so a menu the engine opened can
    // be found in this list without a handle to it.
    for (Gtk::Window* W : Gtk::Window::list_toplevels()) {
      auto* M = dynamic_cast<Gtk::Menu*>(W->get_child());
      if (W->get_visible() && M != nullptr && M != Ours)
        return M;
    }
    return nullptr;
  }

  Gtk::Window Window;
  Gtk::Box Box;
  Gtk::MenuBar Menu;
  Gtk::MenuItem Shortcut{"閉じる"};
  Gtk::Entry Entry;
  Glib::RefPtr<Gtk::AccelGroup> Accel;
  int Fired = 0;
  std::unique_ptr<TUIWebBrowser> A, B;
  TRecorder RecA, RecB;
};

// Both pages stay loaded together, and the differing titles would show events or documents that
// were mixed up between the controls.
TEST_F(RealEngine, TwoControlsInOneWindowEachWithItsPage) {
  Load(*A, RecA, "page.html");
  Load(*B, RecB, "keys.html");
  // The title may come just after the document completes.
  EXPECT_TRUE(WaitFor([&] { return RecA.Title == "ページ"; })) << RecA.Title;
  EXPECT_TRUE(WaitFor([&] { return RecB.Title == "keys:"; })) << RecB.Title;
  const DispatchPtr DocA = A->GetDocument();
  const DispatchPtr DocB = B->GetDocument();
  ASSERT_NE(DocA, nullptr);
  ASSERT_NE(DocB, nullptr);
  EXPECT_EQ(ReadText(DocA, u"title"), u"ページ");
  EXPECT_EQ(ReadText(DocB, u"title"), u"keys:");
  EXPECT_FALSE(A->Busy());
}

TEST_F(RealEngine, ContextMenuSuppressedAndReplacedByThePopupMenu) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xdotool is needed for a real right click";
  Load(*A, RecA, "page.html");
  Load(*B, RecB, "page.html");
  Gtk::Menu Popup;
  Gtk::MenuItem Item("戻る");
  Popup.append(Item);
  Popup.show_all();
  // Only A gets the flag and the menu; B keeps its defaults and serves as the comparison in the
  // second half.
  A->IeNoContext = true;
  A->PopupMenu = &Popup;
  RightClick(*A);
  ASSERT_TRUE(WaitFor([&] { return !RecA.ContextMenus.empty() && Popup.get_visible(); }));
  // Pending events are handled first, so an engine menu that was already on its way would be
  // visible to the next check.
  Application().ProcessMessages();
  EXPECT_EQ(ForeignMenu(&Popup), nullptr) << "the engine's own menu is suppressed";
  Popup.popdown();
  // The first menu has to be gone before the next click, since an open menu grabs the pointer. It
  // also lets the later check show that B did not open it.
  WaitFor([&] { return !Popup.get_visible(); }, 2);

  RightClick(*B);
  ASSERT_TRUE(WaitFor([&] { return !RecB.ContextMenus.empty() && ForeignMenu(&Popup); }))
      << "without IeNoContext the engine shows its menu";
  EXPECT_FALSE(Popup.get_visible());
  ForeignMenu(&Popup)->popdown();
}

TEST_F(RealEngine, APageAlertRaisesShowMessage) {
  Load(*A, RecA, "alert.html");
  ASSERT_TRUE(WaitFor([&] { return !RecA.Messages.empty(); }));
  // Only the part before the '|' is compared, so the caption may be anything.
  EXPECT_EQ(RecA.Messages.front().substr(0, RecA.Messages.front().find('|')), "こんにちは");
  EXPECT_TRUE(RecB.Messages.empty());
}

TEST_F(RealEngine, KeysInThePageReachItAndTheEngineButNotTheWindowShortcut) {
  Load(*A, RecA, "page.html");
  Load(*B, RecB, "keys.html");
  Gtk::Widget* View = ViewOf(*B);
  ASSERT_NE(View, nullptr);
  View->grab_focus();
  ASSERT_TRUE(View->is_focus());
  // The key is sent to the window, which also owns the Ctrl+Q shortcut, so the focused view
  // decides who gets it.
  SendKey(Window, GDK_KEY_q, GDK_CONTROL_MASK);
  SendKey(Window, GDK_KEY_k);
  EXPECT_TRUE(WaitFor([&] { return RecB.Title == "keys:ctrl+q,k|k"; })) << RecB.Title;
  // The condition is never true, so this simply runs the event loop for the whole time and gives a
  // late shortcut the chance to raise Fired before it is checked.
  WaitFor([] { return false; }, 0.3);
  EXPECT_EQ(Fired, 0) << "the window's Ctrl+Q must not fire for a key of the page";
  // The keys were sent as lower case key symbols, but the event reports key codes, which are
  // capital letters for letter keys.
  EXPECT_NE(std::find(RecB.Accelerators.begin(), RecB.Accelerators.end(), 'Q'),
            RecB.Accelerators.end());
  EXPECT_NE(std::find(RecB.Accelerators.begin(), RecB.Accelerators.end(), 'K'),
            RecB.Accelerators.end());
  EXPECT_TRUE(RecA.Accelerators.empty());

  // Shows that the shortcut works at all, without which the zero above would prove nothing.
  Entry.grab_focus();
  SendKey(Window, GDK_KEY_q, GDK_CONTROL_MASK);
  EXPECT_EQ(Fired, 1) << "with the focus in a text box the shortcut fires";
}

} // namespace
