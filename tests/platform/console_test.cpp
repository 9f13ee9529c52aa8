// The console services on a (captured) terminal: line output, the switch to
// the full screen, when the terminal is brought in step, the beep's place
// in the stream, and the way out.
#include "platform/console.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>

#include "platform/console_testing.h"
#include "platform/keyboard.h"
#include "tests/platform/mini_terminal.h"

namespace platform {
namespace {

// A console of 80 x 25 writing into Written (from any thread).
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(true); }
  void TearDown() override { ResetConsoleForTesting(TestConsole{}); }

  void Reset(bool terminal, int width = 80, int height = 25, bool linuxConsole = false) {
    TestConsole setup;
    setup.Width = width;
    setup.Height = height;
    setup.Terminal = terminal;
    setup.LinuxConsole = linuxConsole;
    setup.Output = [this](std::string_view bytes) {
      std::lock_guard<std::mutex> lock(mutex_);
      written_.append(bytes);
      ++writes_;
    };
    ResetConsoleForTesting(setup);
    Take();
  }

  // What was written since the last call, and how many writes.
  std::string Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out = std::move(written_);
    written_.clear();
    lastWrites_ = writes_;
    writes_ = 0;
    return out;
  }
  int Writes() const { return lastWrites_; }

  std::mutex mutex_;
  std::string written_;
  int writes_ = 0;
  int lastWrites_ = 0;
};

// The switch to the alternate screen, with the colours reset first (they
// are saved with the cursor).
const std::string kFullScreenStart = "\x1b[0m\x1b[?1049h";

TEST_F(ConsoleTest, LineOutputScrollsAsConsoleLines) {
  WriteText("reading \xc2\xbb/etc/dov.cfg\xc2\xab\r\n", 0x07);
  EXPECT_EQ(Take(), "reading \xc2\xbb/etc/dov.cfg\xc2\xab\r\n");  // at once
  WriteText("cannot open\r\n", 0x0C);
  // Colours around the text only; the start colour is the terminal's own.
  EXPECT_EQ(Take(), "\x1b[91;49mcannot open\x1b[0m\r\n");
  WriteText("white\a", 0x0F);
  EXPECT_EQ(Take(), "\x1b[97;49mwhite\a\x1b[0m");
  // The buffer follows along, so reading back works.
  EXPECT_EQ(ReadChars(1, 1, 22), "reading \xc2\xbb/etc/dov.cfg\xc2\xab");
  EXPECT_EQ(ReadCell(1, 2).Attr, 0x0C);
  EXPECT_EQ(CursorColumn(), 6);
  EXPECT_EQ(CursorRow(), 3);
}

TEST_F(ConsoleTest, LineOutputToAPipeIsPlainText) {
  Reset(false);
  WriteText("reading \xc2\xbbx\xc2\xab\r\n", 0x07);
  WriteText("red\r\n", 0x0C);
  Beep();
  WriteText("\atail", 0x07);
  EXPECT_EQ(Take(), "reading \xc2\xbbx\xc2\xab\nred\ntail");
  RestoreConsole();
  EXPECT_EQ(Take(), "\n");  // the last line is ended
}

// Whatever a line holds (a path, a server's text), no control character
// reaches the terminal: escape sequences, C1 controls, bytes that are not
// UTF-8 and wide characters are shown as the marked placeholder, one cell
// each.
TEST_F(ConsoleTest, LineOutputShowsControlsAsPlaceholders) {
  const std::string mark = "\x1b[7m\xef\xbf\xbd\x1b[27m";
  WriteText("a\x1b[31mb\xc2\x9b\xfc\xe6\x97\xa5\tc\r\n", 0x07);
  EXPECT_EQ(Take(), "a" + mark + "[31mb" + mark + mark + mark + mark + "c\r\n");
  EXPECT_EQ(ReadChars(1, 1, 12), "a\x1b[31mb\xc2\x9b\xfc\xe6\x97\xa5\tc");  // the cells keep it all
  Reset(false);
  WriteText("x\x1b]52;c;AA\x07y\n", 0x07);  // BEL is the bell, not a character
  EXPECT_EQ(Take(), "x\xef\xbf\xbd]52;c;AAy\n");
}

TEST_F(ConsoleTest, FullScreenStartsWithTheFirstDrawingAndShowsAtTheNextWait) {
  WriteText("connecting\r\n", 0x07);
  Take();
  WriteCells(1, 25, "status", 0x1F);
  EXPECT_EQ(Take(), "");  // nothing yet: the program has not waited
  EXPECT_FALSE(KeyAvailable());  // waiting for keys shows the screen
  std::string out = Take();
  EXPECT_EQ(Writes(), 1);  // in one write
  ASSERT_EQ(out.rfind(kFullScreenStart, 0), 0u) << "the switch to the alternate screen comes first";
  testsupport::MiniTerminal t(80, 25);
  t.Feed(out);
  EXPECT_TRUE(t.AlternateScreen());
  EXPECT_EQ(t.Row(1).substr(0, 10), "connecting");  // the line output is part of the screen
  EXPECT_EQ(t.Row(25).substr(0, 6), "status");
  EXPECT_EQ(t.At(1, 25).Bg, 44);
  // Nothing changed: the next wait writes nothing.
  EXPECT_FALSE(KeyAvailable());
  EXPECT_EQ(Take(), "");
}

TEST_F(ConsoleTest, PipeOutputShowsNoFullScreen) {
  Reset(false);
  WriteCells(1, 1, "cells", 0x1F);
  SetCursor(false, CursorShape{});
  FlushConsole();
  Beep();
  RestoreConsole();
  EXPECT_EQ(Take(), "");
}

TEST_F(ConsoleTest, AWriteFromAnotherThreadIsShownAtOnceAndLeavesTheCursor) {
  WriteCells(1, 1, "title", 0x1F);
  MoveCursor(10, 5);
  FlushConsole();
  testsupport::MiniTerminal t(80, 25);
  t.Feed(Take().substr(kFullScreenStart.size()));
  WriteCells(1, 2, "main", 0x1F);  // the main thread's drawing waits
  EXPECT_EQ(Take(), "");
  std::thread clock([] { WriteCells(72, 1, "09:05", 0x1F); });
  clock.join();
  t.Feed(Take());
  EXPECT_EQ(t.Row(1).substr(71, 5), "09:05");
  EXPECT_EQ(t.Row(2).substr(0, 4), "main");  // what was pending went with it
  EXPECT_EQ(t.CursorX(), 10);
  EXPECT_EQ(t.CursorY(), 5);
  EXPECT_TRUE(t.CursorVisible());
}

TEST_F(ConsoleTest, BeepComesAfterTheDrawingBeforeIt) {
  WriteCells(1, 1, "x", 0x1F);
  FlushConsole();
  Take();
  WriteCells(5, 5, "box", 0x4F);
  Beep();
  std::string out = Take();
  EXPECT_EQ(Writes(), 1);
  ASSERT_NE(out.find("box"), std::string::npos);
  EXPECT_EQ(out.back(), '\a');
  // A bell inside a text: what was written before it is shown before it.
  WriteText("ab\acd", 0x07);
  out = Take();
  EXPECT_NE(out.find("ab"), std::string::npos);
  EXPECT_EQ(out.back(), '\a');
  EXPECT_EQ(out.find("cd"), std::string::npos);
}

// The way out of the full screen gives the terminal its own screen back:
// the lines before the program (here a shell's) and the line output come
// back as they were, the cursor on the line below them, in the terminal's
// colours, so that a report written afterwards lands there. A line output
// that ended inside a line is ended first.
TEST_F(ConsoleTest, RestoreLeavesTheAlternateScreenAndTheLinesComeBack) {
  for (bool lineOpen : {false, true}) {
    SCOPED_TRACE(lineOpen ? "line open" : "line ended");
    Reset(true);
    testsupport::MiniTerminal t(80, 25);
    t.Feed("$ dov\r\n");  // the shell's line, then ours
    WriteText("reading \xc2\xbb" "dov.cfg\xc2\xab\r\n", 0x07);
    WriteText(lineOpen ? "connecting" : "connecting\r\n", 0x0C);
    t.Feed(Take());
    SetTextWindow(1, 1, 80, 25);
    ClearWindow(0x1F);
    WriteCells(1, 25, "Press F1 for help", 0x1E);
    SetCursor(true, CursorShape{-80, -90});
    FlushConsole();
    t.Feed(Take());
    ASSERT_TRUE(t.AlternateScreen());
    RestoreConsole();
    std::string out = Take();
    EXPECT_NE(out.find("\x1b[?1049l\x1b[0m\x1b[?25h\x1b[0 q"), std::string::npos) << out;
    t.Feed(out);
    EXPECT_FALSE(t.AlternateScreen());
    EXPECT_EQ(t.Row(1).substr(0, 5), "$ dov");
    EXPECT_EQ(t.Row(2).substr(0, 19), "reading \xc2\xbb" "dov.cfg\xc2\xab");
    EXPECT_EQ(t.Row(3).substr(0, 10), "connecting");
    EXPECT_EQ(t.Row(4), std::string(80, ' '));
    EXPECT_EQ(t.CursorX(), 1);
    EXPECT_EQ(t.CursorY(), 4);
    EXPECT_TRUE(t.CursorVisible());
    EXPECT_EQ(t.CursorStyle(), 0);
    t.Feed("report\n");
    EXPECT_EQ(t.At(1, 4).Fg, -1) << "in the terminal's own colours";
    EXPECT_EQ(t.At(1, 4).Bg, -1);
    RestoreConsole();
    WriteCells(1, 1, "after", 0x1F);
    FlushConsole();
    Beep();
    EXPECT_EQ(Take(), "") << "nothing after the restore";
  }
}

// The Linux console has no alternate screen: the full screen is drawn over
// what the console showed, scrolled into the scrollback first, and stays
// visible after the program; the cursor lands on the row below the last row
// that shows anything (a blank row with a background colour counts).
TEST_F(ConsoleTest, WithoutAnAlternateScreenRestoreLandsBelowWhatTheScreenShows) {
  struct Case {
    const char* Name;
    int LastRow;           // the last row with something on it (0: none)
    std::uint8_t Attr;     // of that row's text
    std::string Text;
    std::string Landing;   // where the terminal cursor goes
  } cases[] = {
      {"cleared screen", 0, 0x07, "", "\x1b[1H"},
      {"text down to row 7", 7, 0x07, "text", "\x1b[8H"},
      {"a blue bar with no text on row 20", 20, 0x10, std::string(80, ' '), "\x1b[21H"},
      {"full screen", 25, 0x07, "text", "\x1b[25H\r\n"},
  };
  for (const Case& c : cases) {
    Reset(true, 80, 25, true);
    SetTextWindow(1, 1, 80, 25);
    ClearWindow(0x07);
    if (c.LastRow > 0) WriteCells(1, c.LastRow, c.Text, c.Attr);
    FlushConsole();
    EXPECT_EQ(Take().rfind("\x1b[0m\x1b[r\x1b[25H" + std::string(25, '\n'), 0), 0u)
        << c.Name << ": the old contents go to the scrollback first";
    SetCursor(true, CursorShape{-80, -90});
    RestoreConsole();
    std::string out = Take();
    ASSERT_GE(out.size(), c.Landing.size()) << c.Name;
    EXPECT_EQ(out.substr(out.size() - c.Landing.size()), c.Landing) << c.Name;
    EXPECT_NE(out.find("\x1b[0m\x1b[?25h"), std::string::npos) << c.Name;  // colours, cursor
    EXPECT_EQ(out.find("1049"), std::string::npos) << c.Name;
  }
}

// ---- A resized terminal ----

// A terminal of Width x Height whose every cell shows "X" in red: what a
// frame does not send shows.
testsupport::MiniTerminal Littered(int width, int height) {
  testsupport::MiniTerminal t(width, height);
  std::string all = "\x1b[31m";
  for (int y = 1; y <= height; ++y) all += "\x1b[" + std::to_string(y) + ";1H" + std::string(static_cast<std::size_t>(width), 'X');
  t.Feed(all + "\x1b[0m");
  return t;
}

// After the terminal reports a new size, the screen takes it, keeping what
// fits, and the next flush sends every cell (the terminal may have cut or
// moved what it showed); a report without a change of size sends
// everything again too, and the way out puts the cursor on the new last
// row before it leaves the alternate screen.
TEST_F(ConsoleTest, AResizeSendsTheWholeScreenAtTheNewSize) {
  WriteCells(1, 1, "title", 0x1F);
  WriteCells(1, 25, "status", 0x1E);
  SetCursor(true, CursorShape{-80, -90});
  MoveCursor(10, 5);
  FlushConsole();
  Take();

  SetTerminalSizeForTesting(100, 30);
  EXPECT_TRUE(AdoptTerminalSize());
  EXPECT_EQ(ConsoleWidth(), 100);
  EXPECT_EQ(ConsoleHeight(), 30);
  EXPECT_FALSE(TerminalTooSmall());
  EXPECT_EQ(ReadChars(1, 25, 6), "status");
  EXPECT_EQ(TextWindow(), (Rect{1, 1, 100, 30}));
  EXPECT_TRUE(CursorVisible());
  EXPECT_EQ(GetCursorShape(), (CursorShape{-80, -90}));
  WriteCells(95, 30, "edge", 0x1F);
  FlushConsole();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "after the resize" : "after a report of the same size");
    testsupport::MiniTerminal t = Littered(100, 30);
    t.Feed(Take());
    EXPECT_EQ(t.Row(1), "title" + std::string(95, ' '));
    EXPECT_EQ(t.Row(25), "status" + std::string(94, ' '));
    EXPECT_EQ(t.Row(30), std::string(94, ' ') + "edge  ");
    for (int y = 2; y < 30; ++y) {
      if (y != 25) {
        EXPECT_EQ(t.Row(y), std::string(100, ' ')) << "row " << y;
      }
    }
    EXPECT_EQ(t.At(1, 25).Fg, 93);
    EXPECT_EQ(t.At(100, 30).Fg, 37);
    EXPECT_FALSE(AdoptTerminalSize());  // the same size again
    FlushConsole();
  }
  RestoreConsole();
  EXPECT_NE(Take().find("\x1b[r\x1b[30H\x1b[?1049l"), std::string::npos);
}

// Below 80 x 25 the screen keeps that size, drawing goes on into it, and
// the terminal shows one centred line instead, with no cursor; when the
// terminal is large enough again, it shows the screen as drawn meanwhile.
TEST_F(ConsoleTest, ATerminalTooSmallShowsOneLineUntilItGrows) {
  WriteText("connecting\r\n", 0x07);
  Take();
  SetTerminalSizeForTesting(60, 20);
  EXPECT_FALSE(AdoptTerminalSize());  // the screen stays 80 x 25
  EXPECT_FALSE(TerminalTooSmall()) << "line output goes on as it is";
  WriteCells(1, 1, "title", 0x1F);  // the full screen begins
  EXPECT_TRUE(TerminalTooSmall());
  EXPECT_EQ(ConsoleWidth(), 80);
  EXPECT_EQ(ConsoleHeight(), 25);
  FlushConsole();
  const std::string line = "dov needs a terminal of 80x25 or more; this one is 60x20.";
  ASSERT_EQ(TooSmallText(60, 20), line);
  testsupport::MiniTerminal small = Littered(60, 20);
  small.Feed(Take());
  for (int y = 1; y <= 20; ++y) {
    std::string want(60, ' ');
    if (y == 10) want.replace(1, line.size(), line);
    EXPECT_EQ(small.Row(y), want) << "row " << y;
  }
  EXPECT_FALSE(small.CursorVisible());
  WriteCells(1, 25, "status", 0x1E);  // drawn, not shown
  std::thread clock([] { WriteCells(70, 1, "09:05", 0x1F); });
  clock.join();
  FlushConsole();
  EXPECT_EQ(Take(), "");

  SetTerminalSizeForTesting(40, 10);  // narrower than the line: cut
  EXPECT_FALSE(AdoptTerminalSize());
  FlushConsole();
  testsupport::MiniTerminal narrow = Littered(40, 10);
  narrow.Feed(Take());
  EXPECT_EQ(narrow.Row(5), TooSmallText(40, 10).substr(0, 40));

  SetTerminalSizeForTesting(80, 25);
  EXPECT_FALSE(AdoptTerminalSize());
  EXPECT_FALSE(TerminalTooSmall());
  FlushConsole();
  testsupport::MiniTerminal t = Littered(80, 25);
  t.Feed(Take());
  EXPECT_EQ(t.Row(1).substr(0, 5), "title");
  EXPECT_EQ(t.Row(1).substr(69, 5), "09:05");
  EXPECT_EQ(t.Row(25).substr(0, 6), "status");
  EXPECT_EQ(t.Row(12), std::string(80, ' '));

  // From a larger screen the screen shrinks to 80 x 25.
  SetTerminalSizeForTesting(120, 40);
  EXPECT_TRUE(AdoptTerminalSize());
  SetTerminalSizeForTesting(70, 30);
  EXPECT_TRUE(AdoptTerminalSize());
  EXPECT_EQ(ConsoleWidth(), 80);
  EXPECT_EQ(ConsoleHeight(), 30);
  EXPECT_TRUE(TerminalTooSmall());
}

// Without an alternate screen the way out lands below what the terminal
// shows: the line, on a terminal too small.
TEST_F(ConsoleTest, WithoutAnAlternateScreenATooSmallTerminalLandsBelowItsLine) {
  Reset(true, 80, 25, true);
  WriteCells(1, 25, "status", 0x1E);
  FlushConsole();
  SetTerminalSizeForTesting(60, 20);
  AdoptTerminalSize();
  FlushConsole();
  Take();
  RestoreConsole();
  std::string out = Take();
  EXPECT_EQ(out.substr(out.size() - 5), "\x1b[11H");
}

TEST_F(ConsoleTest, RestoreInLineOutputEndsAnOpenLine) {
  WriteText("terminating\r\n", 0x07);
  Take();
  RestoreConsole();
  EXPECT_EQ(Take(), "\x1b[0m\x1b[?25h");
  Reset(true);
  WriteText("half", 0x07);
  Take();
  RestoreConsole();
  EXPECT_EQ(Take(), "\x1b[0m\x1b[?25h\r\n");
}

}  // namespace
}  // namespace platform
