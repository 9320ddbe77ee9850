/*
 * Drives a memo through its line list and its whole text, and compares what it gives back with
 * what was written. Lines collected between BeginUpdate and EndUpdate reach the text buffer
 * together, and control characters and bad bytes are replaced by visible ones on the way in. Very
 * long lines and large texts get extra handling on screen, yet Text, Count and the clipboard must
 * still give the text as one piece. Widgets are built only after the display check.
 */
#include "platform/Memo.h"
#include "platform/VisibleText.h"
#include "platform/WideString.h"
#include "tests/support/Display.h"
#include "tests/support/MainLoop.h"

#include <gtest/gtest.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/window.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

TEST(MemoLinesTest, AnUpdateChangesTheTextOnceWithWhatWasWritten) {
  QUORVEL_REQUIRE_DISPLAY();
  TMemo Memo;
  Memo.Lines().Add("old");
  int Changes = 0;
  // Counts the buffer's own signal, so an update that wrote line by line would show up as about
  // 1,000 changes.
  Memo.View().get_buffer()->signal_changed().connect([&] { ++Changes; });
  Memo.Lines().BeginUpdate();
  Memo.Lines().Clear();
  for (int I = 0; I < 1000; ++I)
    Memo.Lines().Add("line " + std::to_string(I));
  EXPECT_EQ(Memo.Text(), "old\n") << "nothing shows before the update ends";
  Memo.Lines().EndUpdate();
  // Two are allowed because GTK replaces a text by a deletion followed by an insertion, and each
  // may signal a change.
  EXPECT_LE(Changes, 2);
  EXPECT_EQ(Memo.Lines().Count(), 1000);
  EXPECT_EQ(Memo.Text().substr(0, 14), "line 0\nline 1\n");

  Memo.Lines().BeginUpdate();
  Memo.Lines().EndUpdate();
  EXPECT_EQ(Memo.Lines().Count(), 1000) << "an update without Clear keeps the text";

  Memo.Lines().BeginUpdate();
  Memo.Lines().Clear();
  Memo.Lines().AddJoined("a\n\nb\n");
  Memo.Lines().Add("c");
  Memo.Lines().EndUpdate();
  EXPECT_EQ(Memo.Text(), "a\n\nb\nc\n") << "joined lines and single ones, in order";
  Memo.SetText("bad \xFF byte");
  EXPECT_EQ(Memo.Text(), "bad ? byte");
}

TEST(MemoTest, ControlCharactersShowAsTheirPicturesAndTheTextStaysWhole) {
  QUORVEL_REQUIRE_DISPLAY();
  TMemo Memo;
  // The 17 counts the bytes, since the NUL would otherwise end the literal. NUL and ESC turn into
  // their picture characters, the tab and the LF stay, and CR LF comes back as a single LF.
  Memo.SetText(std::string("TITLE:a\0b\nx\x1b\ty\r\nz", 17));
  EXPECT_EQ(Memo.Text(), "TITLE:a␀b\nx␛\ty\r\nz");
  Memo.Lines().Clear();
  Memo.Lines().BeginUpdate();
  for (const char* Line : {"URL:", "", "［Aタグ］"})
    Memo.Lines().Add(Line);
  Memo.Lines().Add(std::string("link\0text\x01", 10));
  Memo.Lines().EndUpdate();
  // Outside an update a line goes through the same replacement.
  Memo.Lines().Add(std::string("\x1f", 1));
  EXPECT_EQ(Memo.Text(), "URL:\n\n［Aタグ］\nlink␀text␁\n␟\n");
}

// The whole body text of a large page is one line of the report.
std::string LongLine() {
  // Six units are added per turn and 300,000 is a multiple of six, so the resize cuts no
  // character. In UTF-8 the line is 600,000 bytes.
  std::u16string Line;
  while (Line.size() < 300000)
    Line += u"長い行abc";
  Line.resize(300000);
  return Utf16ToUtf8(Line);
}

TEST(MemoTest, AVeryLongLineWrapsOnScreenAndStaysOneLineInTheTextAndTheCopy) {
  QUORVEL_REQUIRE_DISPLAY();
  Gtk::Window Window;
  Window.set_default_size(300, 200);
  TMemo Memo;
  Memo.SetScrollBars(ssBoth);
  Memo.SetWordWrap(false);
  Window.add(Memo);
  Window.show_all();
  const std::string Line = LongLine();
  const std::string Short(200, 's');
  Memo.Lines().Add(Short);
  Memo.Lines().Add(Line);
  Memo.Lines().Add("after");
  const std::string Whole = Short + "\n" + Line + "\nafter\n";
  EXPECT_TRUE(Memo.Text() == Whole);
  EXPECT_EQ(Memo.Lines().Count(), 3);

  // Unwrapped, the line would be some 2,000,000 pixels wide and one row high.
  auto Across = Memo.get_hadjustment();
  auto Down = Memo.get_vadjustment();
  // The height is awaited because it is not final right after the window is shown. A large height
  // with a limited width shows that the long line was broken on screen.
  EXPECT_TRUE(WaitFor([&] { return Down->get_upper() > 50000; }, 10)) << Down->get_upper();
  EXPECT_LT(Across->get_upper(), 20000);
  EXPECT_GT(Across->get_upper(), 600) << "the short line does not wrap";

  Memo.SelectAll();
  auto Clipboard = Gtk::Clipboard::get();
  g_signal_emit_by_name(Memo.View().gobj(), "copy-clipboard");
  EXPECT_TRUE(Clipboard->wait_for_text().raw() == Whole);
  // Emptied first, so the next comparison can succeed only through the cut and not through what
  // the copy left behind.
  Clipboard->set_text("");
  g_signal_emit_by_name(Memo.View().gobj(), "cut-clipboard");
  EXPECT_TRUE(Clipboard->wait_for_text().raw() == Whole);
  EXPECT_EQ(Memo.Text(), "");
}

TEST(MemoTest, ALargeTextIsTheMemosWholeTextWhileItShowsInSteps) {
  QUORVEL_REQUIRE_DISPLAY();
  TMemo Memo;
  const std::string Big = LongLine() + "\n" + LongLine() + "\n";
  Memo.SetText(Big);
  Memo.Lines().Add("after");
  EXPECT_TRUE(Memo.Text() == Big + "after\n") << "a read shows the rest, in order";
  Memo.SetText(Big);
  // Replaces the big text before its later steps have run; the wait then gives any leftover step
  // time to show itself.
  Memo.SetText("short");
  Settle(0.5);
  EXPECT_EQ(Memo.Text(), "short") << "nothing of a replaced text shows later";
  Memo.SetText(Big);
  Settle(1);
  EXPECT_FALSE(Memo.Modified()) << "the steps are the program's, not the user's";
  EXPECT_TRUE(Memo.Text() == Big);

  // The text shows as it would in one piece, where the first part ends (64 KiB) too: a
  // character, a CR LF or a run of bad bytes is never cut in two.
  for (const std::string Tail : {"é", "\r\n", "\x80\x80\x80\x80\x80\x80", "\xE3\x81"}) {
    // With 65,535 letters in front, the first byte of the tail is the last byte of the first 64
    // KiB, so a cut at that size would split the tail.
    const std::string Text = std::string(64 * 1024 - 1, 'a') + Tail + std::string(300000, 'b');
    Memo.SetText(Text);
    EXPECT_TRUE(Memo.Text() == VisibleLines(Text)) << testing::PrintToString(Tail);
  }
}

} // namespace
