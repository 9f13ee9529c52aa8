// Drawing again at a new size: the painters run from the lowest window up
// and each window saves anew what it covers, so that the screen, and every
// screen left when a window closes, is the one a fresh drawing at that size
// gives; another thread's writes wait for the end; keys wait while the
// terminal is too small.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/console_testing.h"
#include "platform/signals.h"
#include "tests/screen/screen_fixture.h"

namespace screen {
namespace {

class ResizeTest : public ScreenTest {
 protected:
  void TearDown() override {
    SetQuitHandler(nullptr);
    ScreenTest::TearDown();
  }

  // The painters of three windows, as the program's: a background with a
  // list window whose height follows the screen's, a dialog with a field
  // being edited over it, an error box on top. Each notes its turn in Log.
  Painter List() {
    return [this] {
      log_.push_back("list");
      for (int y = 1; y <= ScreenHeight; ++y) {
        WriteAbsolute(1, y, RepeatChar(y == 1 ? ' ' : U'\u2591', ScreenWidth), 0x1F);
      }
      WriteAbsolute(2, 1, "Ulvent", 0x1E);
      OpenCenteredWindow(51, ScreenHeight - 6, 0, 0x1F, "");
      for (int row = 1; row <= ScreenHeight - 7; ++row) WriteAt(2, row, "user" + std::to_string(row), 0x1F);
    };
  }
  Painter Dialog() {
    return [this] {
      log_.push_back("dialog");
      OpenCenteredWindow(68, 12, 0, 0x5F, "");
      WriteAt(2, 1, "Host", 0x5F);
      WriteAt(7, 1, "start", 0x5E);
    };
  }
  Painter Field() {
    return [this] {
      log_.push_back("field");
      WriteAt(7, 1, "edited", 0x0F);
      MoveCursor(13, 1);
    };
  }
  Painter Error() {
    return [this] {
      log_.push_back("error");
      OpenCenteredWindow(36, 4, 0, 0x4F, "[Error]");
      WriteAt(2, 1, "oops", 0x4E);
    };
  }

  // The screen after each of the windows opened, at the size of now (the
  // field painted over the dialog).
  std::vector<std::vector<platform::Cell>> FreshDrawings() {
    std::vector<std::vector<platform::Cell>> screens;
    OpenPainted(List());
    screens.push_back(Snapshot());
    OpenPainted(Dialog());
    Field()();
    screens.push_back(Snapshot());
    OpenPainted(Error());
    screens.push_back(Snapshot());
    return screens;
  }

  std::vector<std::string> log_;
};

void Resize(int width, int height) {
  platform::SetTerminalSizeForTesting(width, height);
  FollowTerminalSize();
}

// After a resize, the windows are drawn bottom-up at their new places: the
// screen then, and the screen after each close, is what opening the same
// windows fresh at that size gives. (Were the cells beneath a window not
// saved anew, closing it would give back the screen of the old size.)
TEST_F(ResizeTest, WindowsAreDrawnAgainBottomUpAndCloseToTheScreenBeneath) {
  struct Case {
    int Width, Height;
  } cases[] = {{132, 43}, {100, 30}, {80, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
    // The reference: a fresh console of that size.
    platform::TestConsole fresh;
    fresh.Width = c.Width;
    fresh.Height = c.Height;
    platform::ResetConsoleForTesting(fresh);
    InitScreen();
    const std::vector<std::vector<platform::Cell>> want = FreshDrawings();
    const Rect errorInterior = TextWindow();
    CloseAllWindows();

    // Open at 80 x 25 (or 132 x 43 when that is the size to reach), then resize.
    const bool fromLarge = c.Width == 80;
    platform::TestConsole start;
    start.Width = fromLarge ? 132 : 80;
    start.Height = fromLarge ? 43 : 25;
    platform::ResetConsoleForTesting(start);
    InitScreen();
    OpenPainted(List());
    OpenPainted(Dialog());
    PaintOver field(Field());
    OpenPainted(Error());
    CurrentAttr = 0x33;
    log_.clear();
    Resize(c.Width, c.Height);

    EXPECT_EQ(log_, (std::vector<std::string>{"list", "dialog", "field", "error"}));
    EXPECT_EQ(ScreenWidth, c.Width);
    EXPECT_EQ(ScreenHeight, c.Height);
    EXPECT_EQ(WindowDepth(), 3);
    EXPECT_EQ(TextWindow(), errorInterior);
    EXPECT_EQ(CurrentAttr, 0x33) << "the caller's attribute stays";
    EXPECT_EQ(Snapshot(), want[2]) << "with the error box";
    CloseWindow();
    EXPECT_EQ(Snapshot(), want[1]) << "the dialog, its field as edited";
    CloseWindow();
    EXPECT_EQ(Snapshot(), want[0]) << "the list";
    CloseWindow();
    EXPECT_EQ(WindowDepth(), 0);
    EXPECT_EQ(TextWindow(), (Rect{1, 1, c.Width, c.Height}));
  }
}

// The same size reported again draws nothing; a PaintOver stops with its
// life, and one made after its window closed does nothing; a window opened
// without a painter comes back as its frame, title and blank interior.
TEST_F(ResizeTest, OnlyWhatIsOpenAndLivingIsDrawnAgain) {
  OpenPainted(List());
  {
    PaintOver field(Field());
  }
  OpenWindow(10, 5, 40, 15, 0x4F, "[T]");
  WriteAt(1, 1, "lost", 0x4F);
  log_.clear();
  Resize(80, 25);
  EXPECT_TRUE(log_.empty()) << "the size did not change";

  Resize(100, 30);
  EXPECT_EQ(log_, (std::vector<std::string>{"list"}));
  EXPECT_EQ(WindowDepth(), 2);
  EXPECT_EQ(TextWindow(), (Rect{11, 6, 39, 14}));
  const std::vector<platform::Cell> withFrame = Snapshot();
  CloseWindow();
  OpenWindow(10, 5, 40, 15, 0x4F, "[T]");
  EXPECT_EQ(Snapshot(), withFrame) << "the frame as if opened afresh, the text gone";

  CloseAllWindows();
  PaintOver none(Field());  // no window: nothing to paint over
  log_.clear();
  Resize(120, 40);
  EXPECT_TRUE(log_.empty());
}

// Before the full screen a resize draws nothing: the lines go on as lines.
TEST_F(ResizeTest, LineOutputStaysLineOutput) {
  std::string written;
  platform::TestConsole setup;
  setup.Output = [&written](std::string_view bytes) { written.append(bytes); };
  platform::ResetConsoleForTesting(setup);
  InitScreen();
  WriteText("reading\r\nconn");
  Resize(100, 30);
  EXPECT_EQ(ScreenWidth, 100);
  WriteText("ecting\r\n");
  platform::FlushConsole();
  EXPECT_EQ(written, "reading\r\nconnecting\r\n");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 3);
}

// Another thread's right-aligned write waits until the screen is drawn
// again, then lands by the new width: never in a half-drawn screen, never
// where the edge was.
TEST_F(ResizeTest, AnotherThreadsWriteWaitsForTheRedrawAndUsesTheNewWidth) {
  std::thread clock;
  bool writtenDuringRedraw = true;
  int drawings = 0;
  OpenPainted([&] {
    List()();
    if (++drawings == 1) return;  // the first drawing
    clock = std::thread([] { WriteRightAligned(1, 1, "09:05", 0x1F); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    writtenDuringRedraw = platform::ReadChars(1, 1, ScreenWidth).find("09:05") != std::string::npos;
  });
  Resize(100, 30);
  clock.join();
  EXPECT_FALSE(writtenDuringRedraw);
  EXPECT_EQ(platform::ReadChars(95, 1, 6), "09:05 ");
  WriteRightAligned(1, 1, "09:06", 0x1F);
  EXPECT_EQ(platform::ReadChars(95, 1, 5), "09:06");
}

// Keys while the terminal is too small: a resize met while waiting is taken
// in; keys are dropped; Alt-X calls the quit handler; once the terminal is
// large enough again keys arrive as before.
TEST_F(ResizeTest, KeysWaitWhileTheTerminalIsTooSmall) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  platform::ResetKeyboardForTesting(fds[0], true);
  auto type = [&](const std::string& bytes) {
    ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  };
  int quits = 0;
  SetQuitHandler([&] { ++quits; });
  OpenPainted(List());
  platform::signals::TakeResize();

  platform::SetTerminalSizeForTesting(60, 20);
  platform::signals::NoteResize();
  type("a\x1b[B");
  EXPECT_FALSE(KeyAvailable()) << "keys are dropped";
  EXPECT_TRUE(platform::TerminalTooSmall());
  EXPECT_EQ(ScreenWidth, 80);
  EXPECT_EQ(ScreenHeight, 25);
  type("\x1bx");  // Alt-X
  EXPECT_FALSE(KeyAvailable());
  EXPECT_EQ(quits, 1);

  log_.clear();
  platform::SetTerminalSizeForTesting(90, 28);
  platform::signals::NoteResize();
  type("b");
  KeyEvent key = GetKey();
  EXPECT_EQ(key.Char, U'b');
  EXPECT_FALSE(key.Resize);
  EXPECT_EQ(log_, (std::vector<std::string>{"list"}));
  EXPECT_EQ(ScreenWidth, 90);
  type("\x1bx");
  EXPECT_TRUE(GetKey().Is(keys::AltX)) << "a key like any other at a good size";
  EXPECT_EQ(quits, 1);

  platform::ResetKeyboardForTesting(-1, false);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace screen
