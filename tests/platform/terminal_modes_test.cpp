// The terminal's modes on a real pseudo-terminal: raw input while the
// program runs, the keyboard reports switched on and off, and the modes
// back exactly as they were after either way out; the answers to the
// start-up queries read in raw mode, bounded in time.
#include "platform/terminal.h"

#include "platform/terminal_query.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace platform::terminal {
namespace {

class TerminalModesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
  }
  void TearDown() override {
    close(slave_);
    close(master_);
  }
  platform::terminal::Setup ForThePty() const {
    platform::terminal::Setup s;
    s.ModesFd = slave_;
    s.OutFd = slave_;
    s.OutIsTerminal = true;
    s.Keyboard = true;
    s.ExtendedKeys = true;
    s.Height = 25;
    return s;
  }
  // What the program wrote to the terminal so far.
  std::string Output() {
    std::string out;
    char buf[512];
    pollfd p{master_, POLLIN, 0};
    while (poll(&p, 1, 50) > 0) {
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  termios Now() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  void ExpectAsBefore(const char* when) {
    termios t = Now();
    EXPECT_EQ(t.c_iflag, before_.c_iflag) << when;
    EXPECT_EQ(t.c_oflag, before_.c_oflag) << when;
    EXPECT_EQ(t.c_lflag, before_.c_lflag) << when;
    EXPECT_EQ(t.c_cflag, before_.c_cflag) << when;
    EXPECT_EQ(std::memcmp(t.c_cc, before_.c_cc, sizeof t.c_cc), 0) << when;
  }
  void ExpectRaw(const char* when) {
    termios t = Now();
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | IEXTEN), 0u) << when;
    EXPECT_NE(t.c_lflag & ISIG, 0u) << when << ": Ctrl-C must still raise SIGINT";
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON | INLCR | IGNCR), 0u) << when << ": Enter 13, Ctrl-J 10, Ctrl-S a key";
    EXPECT_EQ(t.c_oflag & OPOST, 0u) << when;
    EXPECT_EQ(t.c_cc[VMIN], 1) << when;
  }
  int master_ = -1;
  int slave_ = -1;
  termios before_{};
};

TEST_F(TerminalModesTest, EnterSwitchesToRawInputAndLeaveGivesItBack) {
  std::string on = Enter(ForThePty());
  EXPECT_EQ(on, "\x1b[?2004h\x1b[>4;1m\x1b[>1u\x1b[?1036s\x1b[?1036h");
  ExpectRaw("after Enter");
  EXPECT_FALSE(Left());
  std::string bytes = "last frame" + LeaveBytes(false, false);
  Leave(bytes);
  EXPECT_TRUE(Left());
  EXPECT_EQ(Output(), "last frame\x1b[?1036r\x1b[<u\x1b[>4m\x1b[?2004l\x1b[0m\x1b[?25h");
  ExpectAsBefore("after Leave");
  Leave("again");  // only once
  EXPECT_EQ(Output(), "");
}

// Without an alternate screen (the Linux console), the full screen stays
// and the cursor goes below it.
TEST_F(TerminalModesTest, SignalPathRestoresAndPutsTheCursorBelowTheScreen) {
  Enter(ForThePty());
  NoteFullScreen(true);
  NoteCursorStyled(true);
  LeaveFromSignal(false);
  EXPECT_EQ(Output(), "\x18\x1b[?1036r\x1b[<u\x1b[>4m\x1b[?2004l\x1b[0m\x1b[?25h\x1b[0 q\x1b[r\x1b[25H\r\n");
  ExpectAsBefore("after the signal");
  LeaveFromSignal(false);
  Leave("x");
  ReenterFromSignal();  // left for good: stays left
  EXPECT_EQ(Output(), "");
  ExpectAsBefore("after a second way out");
}

// With the alternate screen: a signal leaves it (the cursor goes to the last
// row first, for a terminal that ignores the switch); Ctrl-Z leaves it and fg
// comes back to it; the normal way out leaves it too.
TEST_F(TerminalModesTest, AlternateScreenIsLeftOnEveryWayOut) {
  platform::terminal::Setup s = ForThePty();
  s.AltScreen = true;
  const std::string off = "\x1b[?1036r\x1b[<u\x1b[>4m\x1b[?2004l";
  const std::string reset = "\x1b[0m\x1b[?25h";
  Enter(s);
  EXPECT_EQ(FullScreenBytes(), "\x1b[0m\x1b[?1049h");
  NoteFullScreen(true);
  LeaveFromSignal(false);
  EXPECT_EQ(Output(), "\x18" + off + "\x1b[r\x1b[25H\x1b[?1049l" + reset);
  ExpectAsBefore("after the signal");

  Enter(s);
  NoteFullScreen(true);
  LeaveFromSignal(true);  // Ctrl-Z
  EXPECT_EQ(Output(), "\x18" + off + "\x1b[r\x1b[25H\x1b[?1049l" + reset);
  ReenterFromSignal();  // fg
  EXPECT_EQ(Output(), "\x1b[?2004h\x1b[>4;1m\x1b[>1u\x1b[?1036s\x1b[?1036h\x1b[0m\x1b[?1049h");
  EXPECT_TRUE(TakeRepaintRequest());
  Leave(LeaveBytes(false, true));
  EXPECT_EQ(Output(), off + "\x1b[r\x1b[25H\x1b[?1049l" + reset);
  ExpectAsBefore("at the end");

  // Before the full screen: no switch back.
  Enter(s);
  LeaveFromSignal(false);
  EXPECT_EQ(Output(), "\x18" + off + reset);
}

// After a resize the way out puts the cursor on the terminal's new last
// row, on either path.
TEST_F(TerminalModesTest, TheWayOutFollowsTheTerminalsHeight) {
  platform::terminal::Setup s = ForThePty();
  s.AltScreen = true;
  Enter(s);
  NoteFullScreen(true);
  NoteHeight(43);
  EXPECT_NE(LeaveBytes(false, true).find("\x1b[r\x1b[43H\x1b[?1049l"), std::string::npos);
  NoteHeight(120);
  LeaveFromSignal(false);
  EXPECT_NE(Output().find("\x1b[r\x1b[120H\x1b[?1049l"), std::string::npos);
}

TEST_F(TerminalModesTest, SuspendAndContinue) {
  Enter(ForThePty());
  NoteLineOpen(true);
  LeaveFromSignal(true);  // Ctrl-Z
  EXPECT_EQ(Output(), "\x18\x1b[?1036r\x1b[<u\x1b[>4m\x1b[?2004l\x1b[0m\x1b[?25h\r\n");
  ExpectAsBefore("while stopped");
  EXPECT_FALSE(TakeRepaintRequest());
  ReenterFromSignal();  // fg
  ExpectRaw("after continuing");
  EXPECT_EQ(Output(), "\x1b[?2004h\x1b[>4;1m\x1b[>1u\x1b[?1036s\x1b[?1036h");
  EXPECT_TRUE(TakeRepaintRequest());
  EXPECT_FALSE(TakeRepaintRequest());
  Leave(LeaveBytes(false, false));
  ExpectAsBefore("at the end");
}

TEST_F(TerminalModesTest, NoExtendedKeysOnTheLinuxConsole) {
  platform::terminal::Setup s = ForThePty();
  s.ExtendedKeys = false;
  s.LinuxConsole = true;
  EXPECT_EQ(Enter(s), "\x1b[?2004h");
  Leave(LeaveBytes(true, false));
  EXPECT_EQ(Output(), "\x1b[?2004l\x1b[0m\x1b[?25h\x1b[?0c");
  ExpectAsBefore("after Leave");
}

// The other side of the pseudo-terminal plays the terminal, answering the
// start-up queries in pieces 20 ms apart (or not at all).
TEST_F(TerminalModesTest, KeyboardAnswersAreReadWithinTheBound) {
  struct Case {
    const char* Name;
    std::vector<std::string> Writes;
    int WaitMs;
    bool Attributes, Apart;
    std::string Typed;  // left for the keys
  } cases[] = {
      {"kitty in two pieces, a key between", {"\x1b[?1uq\x1b[?6", "2c\r"}, 10000, true, true, "q\r"},
      {"xterm", {"\x1b[>4;1m", "\x1b[?64;1c"}, 10000, true, true, ""},
      {"tmux", {"\x1b[?1;2c"}, 10000, true, false, ""},
      {"silent but for a key and a cut answer", {"x\x1b[?1"}, 2000, false, false, "x\x1b[?1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Enter(ForThePty());
    std::thread terminal([&] {
      for (const std::string& w : c.Writes) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(write(master_, w.data(), w.size()), static_cast<ssize_t>(w.size()));
      }
    });
    auto start = std::chrono::steady_clock::now();
    std::string typed;
    KeyboardAnswers a = ReadKeyboardAnswers(slave_, c.WaitMs, typed);
    auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                      .count();
    terminal.join();
    EXPECT_EQ(a.Attributes, c.Attributes);
    EXPECT_EQ(a.CtrlEnterApart(), c.Apart);
    EXPECT_EQ(typed, c.Typed);
    if (c.Attributes) {
      EXPECT_LT(tookMs, c.WaitMs - 1000) << "done when the attributes came, not at the bound";
    } else {
      EXPECT_GE(tookMs, c.WaitMs - 10) << "a silent terminal: the wait ends at its bound";
      EXPECT_LT(tookMs, c.WaitMs + 5000);
    }
    Leave(LeaveBytes(false, false));
    Output();
  }
}

TEST(TerminalSize, QuerySizeNeedsATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int w = 0, h = 0;
  EXPECT_FALSE(QuerySize(fds[1], &w, &h));
  close(fds[0]);
  close(fds[1]);
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  winsize ws{};
  ws.ws_col = 132;
  ws.ws_row = 43;
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &ws), 0);
  EXPECT_TRUE(QuerySize(master, &w, &h));
  EXPECT_EQ(w, 132);
  EXPECT_EQ(h, 43);
  close(master);
}

}  // namespace
}  // namespace platform::terminal
