// The terminal layer end to end, in a real terminal (tmux): every key of
// the program arrives with its bytes, the error box looks and restores as
// it should, and the terminal is sane after every way out.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/support/process.h"
#include "tests/support/tmux.h"

namespace {

using testsupport::CapturedCell;
using testsupport::ParseColouredScreen;
using testsupport::TempDir;
using testsupport::TmuxSession;

std::string Probe() { return SCREEN_PROBE_BINARY; }

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string Row(const std::string& screen, int y) {
  std::istringstream in(screen);
  std::string line;
  for (int i = 1; std::getline(in, line); ++i) {
    if (i == y) return line;
  }
  return "";
}

// ---- The driver itself ----

TEST(TmuxDriver, ExitStatusOfTheCommand) {
  struct Case {
    const char* Command;
    int Status;
  } cases[] = {{"exit 7", 7}, {"exec sh -c 'exit 5'", 5}, {"kill -TERM $$", 143}};
  for (const Case& c : cases) {
    TmuxSession tmux(c.Command);
    EXPECT_EQ(tmux.WaitExit(), c.Status) << c.Command;
  }
}

// ---- Keys ----

struct KeyCase {
  const char* Name;
  std::vector<std::string> TmuxKeys;  // sent with send-keys, or
  std::string Bytes;                  // sent raw
  std::string Shown;                  // what the probe shows: "key CODE EXT [shift]"
};

TEST(TerminalKeys, EveryKeyArrivesWithItsBytes) {
  const std::vector<KeyCase> cases = {
      {"Enter", {"Enter"}, "", "key 13 0"},
      {"Ctrl-Enter", {"C-Enter"}, "", "key 10 0"},
      {"Ctrl-Enter as LF", {"C-j"}, "", "key 10 0"},
      {"Ctrl-Enter modifyOtherKeys", {}, "\x1b[27;5;13~", "key 10 0"},
      {"Esc", {"Escape"}, "", "key 27 0"},
      {"Esc kitty", {}, "\x1b[27u", "key 27 0"},
      {"Backspace", {"BSpace"}, "", "key 8 0"},
      {"Backspace BS", {"C-h"}, "", "key 8 0"},
      {"Ctrl-T", {"C-t"}, "", "key 20 0"},
      {"Ctrl-T kitty", {}, "\x1b[116;5u", "key 20 0"},
      {"Space", {"Space"}, "", "key 32 0"},
      {"y", {"y"}, "", "key 121 0"},
      {"N", {"N"}, "", "key 78 0"},
      {"e acute", {}, "\xc3\xa9", "key 233 0"},
      {"u umlaut typed", {"\xc3\xbc"}, "", "key 252 0"},
      {"Greek alpha", {}, "\xce\xb1", "key 945 0"},
      {"euro sign", {}, "\xe2\x82\xac", "key 8364 0"},
      {"Han (wide)", {}, "\xe6\x97\xa5", "key 26085 0"},
      {"emoji (four bytes)", {}, "\xf0\x9f\x98\x80", "key 128512 0"},
      {"Up", {"Up"}, "", "key 0 72"},
      {"Down", {"Down"}, "", "key 0 80"},
      {"Left", {"Left"}, "", "key 0 75"},
      {"Right", {"Right"}, "", "key 0 77"},
      {"Up SS3", {}, "\x1bOA", "key 0 72"},
      {"Home", {"Home"}, "", "key 0 71"},
      {"Home CSI H", {}, "\x1b[H", "key 0 71"},
      {"Home SS3", {}, "\x1bOH", "key 0 71"},
      {"Home rxvt", {}, "\x1b[7~", "key 0 71"},
      {"End", {"End"}, "", "key 0 79"},
      {"End CSI F", {}, "\x1b[F", "key 0 79"},
      {"End rxvt", {}, "\x1b[8~", "key 0 79"},
      {"Ins", {"IC"}, "", "key 0 82"},
      {"Del", {"DC"}, "", "key 0 83"},
      {"Ctrl-Left", {"C-Left"}, "", "key 0 115"},
      {"Ctrl-Right", {"C-Right"}, "", "key 0 116"},
      {"Ctrl-Ins", {"C-IC"}, "", "key 0 146"},
      {"Shift-Ins", {"S-IC"}, "", "key 0 82 shift"},
      {"Alt-Y", {"M-y"}, "", "key 0 21"},
      {"Alt-Backspace", {"M-BSpace"}, "", "key 0 14"},
      {"Alt-Backspace kitty", {}, "\x1b[127;3u", "key 0 14"},
      {"F1", {"F1"}, "", "key 0 59"},
      {"F1 CSI P", {}, "\x1b[P", "key 0 59"},
      {"F1 VT220", {}, "\x1b[11~", "key 0 59"},
      {"F1 Linux console", {}, "\x1b[[A", "key 0 59"},
      {"Alt-X", {"M-x"}, "", "key 0 45"},
      {"Alt-X kitty", {}, "\x1b[120;3u", "key 0 45"},
      {"Alt-X modifyOtherKeys", {}, "\x1b[27;3;120~", "key 0 45"},
      // Saving, moving through the dialog, the privilege keys, help, copy
      // and paste, paging through the list.
      {"Ctrl-S", {"C-s"}, "", "key 19 0"},
      {"F2", {"F2"}, "", "key 0 60"},
      {"Tab", {"Tab"}, "", "key 9 0"},
      {"Shift-Tab", {"BTab"}, "", "key 0 15 shift"},
      {"F5", {"F5"}, "", "key 0 63"},
      {"F6", {"F6"}, "", "key 0 64"},
      {"F7", {"F7"}, "", "key 0 65"},
      {"F8", {"F8"}, "", "key 0 66"},
      {"question mark", {"?"}, "", "key 63 0"},
      {"Alt-C", {"M-c"}, "", "key 0 46"},
      {"Alt-V", {"M-v"}, "", "key 0 47"},
      {"PgUp", {"PPage"}, "", "key 0 73"},
      {"PgDn", {"NPage"}, "", "key 0 81"},
      {"o slash stays a character", {}, "\xc3\xb8", "key 248 0"},
  };
  TmuxSession tmux(Probe() + " keys");
  ASSERT_TRUE(tmux.WaitForText("keys: 0"));
  int count = 0;
  for (const KeyCase& c : cases) {
    if (c.TmuxKeys.empty()) {
      tmux.SendBytes(c.Bytes);
    } else {
      tmux.SendKeys(c.TmuxKeys);
    }
    ++count;
    std::string want = "keys: " + std::to_string(count);
    bool arrived = tmux.WaitFor([&](const std::string& s) { return Row(s, 1).rfind(want, 0) == 0; }, 3000);
    std::string screen = tmux.Capture();
    ASSERT_TRUE(arrived) << c.Name << ": no key arrived (or more than one)\n" << screen;
    EXPECT_EQ(Row(screen, 2), c.Shown) << c.Name;
  }
  // Unknown sequences, C1 controls and malformed UTF-8 are dropped.
  tmux.SendBytes("\x1b[99~\xc2\x9b\xc3\x1b[?1;2c");
  tmux.SendKeys("q");
  ++count;
  ASSERT_TRUE(tmux.WaitFor([&](const std::string& s) { return Row(s, 1).rfind("keys: " + std::to_string(count), 0) == 0; }));
  EXPECT_EQ(Row(tmux.Capture(), 2), "key 113 0");
}

TEST(TerminalKeys, PasteArrivesAsShiftInsWithItsText) {
  TmuxSession tmux(Probe() + " keys");
  ASSERT_TRUE(tmux.WaitForText("keys: 0"));
  tmux.Paste("db\xc3\xa9host");
  ASSERT_TRUE(tmux.WaitForText("keys: 1"));
  std::string screen = tmux.Capture();
  EXPECT_EQ(Row(screen, 2), "key 0 82 shift");
  EXPECT_EQ(Row(screen, 3), "paste [db\xc3\xa9host]");
  tmux.SendKeys("C-q");
  EXPECT_EQ(tmux.WaitExit(), 0);
}

// ---- The error box ----

struct Box {
  int Width;
  std::string Message;  // UTF-8, one cell per character
  int X1;               // left column of the frame
};

int Characters(const std::string& utf8) {
  int n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

void CheckErrorBox(const Box& box) {
  TmuxSession tmux(Probe() + " errorbox " + Quote(box.Message));
  ASSERT_TRUE(tmux.WaitForText("Press F1 for help"));
  std::string before = tmux.WaitStable();
  EXPECT_EQ(tmux.Format("#{window_bell_flag}"), "0");
  tmux.SendKeys("x");
  ASSERT_TRUE(tmux.WaitForText("[Error]"));
  std::string shown = tmux.WaitStable();
  int x1 = box.X1, x2 = box.X1 + box.Width;  // frame columns, rows 10 to 14
  // Frame, title, message, hint, centred on the 80 x 25 screen.
  std::vector<std::vector<CapturedCell>> cells = ParseColouredScreen(shown);
  ASSERT_EQ(cells.size(), 25u);
  const std::vector<CapturedCell>& row10 = cells[9];
  const std::vector<CapturedCell>& row11 = cells[10];
  const std::vector<CapturedCell>& row13 = cells[12];
  const std::vector<CapturedCell>& row14 = cells[13];
  const std::vector<CapturedCell>& row15 = cells[14];
  ASSERT_EQ(row10.size(), 80u);
  EXPECT_EQ(row10[x1 - 1].Text, "\xe2\x95\x94");  // double top left corner
  EXPECT_EQ(row10[x2 - 1].Text, "\xe2\x95\x97");
  EXPECT_EQ(row14[x1 - 1].Text, "\xe2\x95\x9a");
  EXPECT_EQ(row14[x2 - 1].Text, "\xe2\x95\x9d");
  std::string title;
  for (int x = x1 + box.Width / 2 - 3; x < x1 + box.Width / 2 + 4; ++x) title += row10[x - 1].Text;
  EXPECT_EQ(title, "[Error]");
  std::string message;
  for (int x = x1 + 2; x < x1 + 2 + Characters(box.Message); ++x) message += row11[x - 1].Text;
  EXPECT_EQ(message, box.Message);
  int hint = x1 + 1 + ((box.Width - 2) / 2 + 1 - 12) - 1;  // WriteCentered's column in the interior
  std::string hintText;
  for (int x = hint; x < hint + 25; ++x) hintText += row13[x - 1].Text;
  EXPECT_EQ(hintText, "Press any key to continue");
  // Colours: the box in Error (white on red), the message in ErrorHi
  // (yellow on red).
  EXPECT_EQ(row10[x1 - 1].Fg, 97);
  EXPECT_EQ(row10[x1 - 1].Bg, 41);
  EXPECT_EQ(row11[x1 + 1].Fg, 93);
  EXPECT_EQ(row11[x1 + 1].Bg, 41);
  EXPECT_EQ(row13[hint - 1].Fg, 97);
  // The shadow: light grey on black right of the frame and below it.
  for (int x = x1 + 1; x <= x2 + 1; ++x) {
    EXPECT_EQ(row15[x - 1].Fg, 37) << x;
    EXPECT_EQ(row15[x - 1].Bg, 40) << x;
  }
  for (int y = 11; y <= 15; ++y) EXPECT_EQ(cells[y - 1][x2].Bg, 40) << y;
  EXPECT_EQ(row15[x1 - 1].Bg, 44);  // not under the shadow
  // The beep.
  EXPECT_EQ(tmux.Format("#{window_bell_flag}"), "1");
  // A key closes it: the screen is exactly as before.
  tmux.SendKeys("Escape");
  ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return s.find("[Error]") == std::string::npos; }));
  EXPECT_EQ(tmux.WaitStable(), before);
  tmux.SendKeys("x");
  EXPECT_EQ(tmux.WaitExit(), 0);
}

TEST(TerminalErrorBox, Width36ForAShortMessage) {
  CheckErrorBox({36, "Please enter \xc2\xbbHost\xc2\xab and \xc2\xbbUser\xc2\xab", 22});
}

TEST(TerminalErrorBox, Width42ForA39CharacterMessage) {
  CheckErrorBox({42, "You should not delete your root account", 19});
}

// The box's width counts characters, not bytes: 39 characters of two bytes
// each make a box of width 42, as 39 ASCII ones do.
TEST(TerminalErrorBox, Width42ForA39CharacterMessageOfTwoByteCharacters) {
  std::string message;
  for (int i = 0; i < 39; ++i) message += "\xc4\x8d";
  CheckErrorBox({42, message, 19});
}

// ---- Line output ----

TEST(TerminalLines, LineOutputScrollsInColoursAndEndsOnAFreshLine) {
  TmuxSession tmux(Probe() + " lines; echo \"status=$?\"; sleep 30");
  ASSERT_TRUE(tmux.WaitForText("half a line"));
  std::vector<std::vector<CapturedCell>> rows = ParseColouredScreen(tmux.Capture(true));
  EXPECT_EQ(tmux.CaptureLines()[0], "reading \xc2\xbb/etc/dov.cfg\xc2\xab");
  EXPECT_EQ(rows[1][0].Fg, 91);  // light red
  EXPECT_EQ(rows[1][0].Bg, -1);  // on the terminal's own background
  EXPECT_EQ(rows[2][0].Fg, -1);  // light grey: the terminal's own colour
  tmux.SendKeys("x");
  ASSERT_TRUE(tmux.WaitForText("status=3"));
  std::vector<std::string> after = tmux.CaptureLines();
  EXPECT_EQ(after[3], "half a line");
  EXPECT_EQ(after[4], "status=3");
}

// ---- The way out ----

// Runs the probe inside a shell that writes a line first, records the
// terminal's settings before and after the probe, prints its exit status,
// then echoes what is typed (cat -v), so that leftover keyboard modes show.
// Everything the shell and the probe write to the terminal is recorded.
struct WayOut {
  TempDir Dir;
  std::unique_ptr<TmuxSession> Tmux;
  static constexpr const char* kShellLine = "the shell's line before";

  explicit WayOut(const std::string& how) {
    std::string d = Dir.Path();
    std::string script = "echo \"" + std::string(kShellLine) + "\"; stty -g > " + d + "/before; PROBE_PID_FILE=" + d +
                         "/pid " + Probe() + " exit " + how +
                         "; echo \"status=$?\"; stty -g > " + d + "/after; cmp -s " + d + "/before " + d +
                         "/after && echo stty-same; cat -v";
    testsupport::TmuxOptions o;
    o.OutputLog = d + "/output";
    Tmux = std::make_unique<TmuxSession>(script, o);
  }
  int Pid() const {
    std::ifstream f(Dir.Path() + "/pid");
    int pid = 0;
    f >> pid;
    return pid;
  }
  void WaitDrawn() {
    ASSERT_TRUE(Tmux->WaitForText("Press F1 for help"));
    ASSERT_EQ(Tmux->Format("#{cursor_flag}"), "1");  // the insert cursor is shown
    Tmux->WaitStable();
  }
  // After the program ended: the terminal as it was, its own screen back
  // (the program's picture gone with the alternate screen).
  void ExpectSane(const std::string& status) {
    ASSERT_TRUE(Tmux->WaitForText("status=" + status, 10000)) << Tmux->Capture();
    ASSERT_TRUE(Tmux->WaitForText("stty-same")) << Tmux->Capture();
    // "Meta sends escape" was saved, switched on and restored.
    EXPECT_EQ(testsupport::MetaEscapeProblem(testsupport::ReadFile(Dir.Path() + "/output"), 1), "");
    EXPECT_EQ(Tmux->Format("#{cursor_flag}"), "1");
    EXPECT_EQ(Tmux->Format("#{alternate_on}"), "0");
    EXPECT_EQ(Tmux->Capture().find("Press F1 for help"), std::string::npos) << Tmux->Capture();
    // Colours back to the terminal's own for what comes next.
    std::vector<std::string> plain = Tmux->CaptureLines();
    std::vector<std::vector<CapturedCell>> cells = ParseColouredScreen(Tmux->Capture(true));
    for (std::size_t y = 0; y < plain.size() && y < cells.size(); ++y) {
      if (plain[y].find("status=") == std::string::npos) continue;
      for (const CapturedCell& c : cells[y]) {
        if (c.Text == " ") continue;  // blanks of the screen the program left
        EXPECT_EQ(c.Fg, -1) << plain[y];
        EXPECT_EQ(c.Bg, -1) << plain[y];
      }
    }
    // Keyboard modes off: Ctrl-Enter is a plain line end again, a paste
    // comes without brackets.
    Tmux->SendKeys("C-Enter");
    Tmux->Paste("PASTED");
    Tmux->SendKeys("Enter");
    ASSERT_TRUE(Tmux->WaitForText("PASTED"));
    std::string screen = Tmux->Capture();
    EXPECT_EQ(screen.find("13;5u"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("200~"), std::string::npos) << screen;
  }
};

TEST(TerminalWayOut, AltXGivesTheShellsScreenBack) {
  WayOut w("altx");
  w.WaitDrawn();
  EXPECT_EQ(w.Tmux->Format("#{alternate_on}"), "1");
  w.Tmux->SendKeys("M-x");
  w.ExpectSane("0");
  std::vector<std::string> rows = w.Tmux->CaptureLines();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0], WayOut::kShellLine);
  EXPECT_EQ(rows[1], "status=0");  // right below: no clearing, no blank lines
}

TEST(TerminalWayOut, ExceptionReportLandsBelowTheShellsLines) {
  WayOut w("throw");
  w.WaitDrawn();
  w.Tmux->SendKeys("x");
  w.ExpectSane("1");
  std::vector<std::string> rows = w.Tmux->CaptureLines();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0], WayOut::kShellLine);
  EXPECT_EQ(rows[1], "St13runtime_error: MySQL:1142:INSERT command denied");
  EXPECT_EQ(rows[2], "status=1");
}

struct SignalCase {
  const char* Name;
  const char* How;
  int Signal;           // sent with kill, or 0 for a key
  const char* Key;      // sent with send-keys
  const char* Status;   // the shell's $?
};

TEST(TerminalWayOut, EverySignalRestoresTheTerminal) {
  const SignalCase cases[] = {
      {"SIGTERM", "wait", SIGTERM, "", "143"},
      {"SIGHUP", "wait", SIGHUP, "", "129"},
      {"Ctrl-C", "wait", 0, "C-c", "130"},
      {"Ctrl-\\", "wait", 0, "C-\\", "131"},
      {"uncaught exception", "uncaught", 0, "x", "134"},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WayOut w(c.How);
    w.WaitDrawn();
    if (c.Signal != 0) {
      ASSERT_GT(w.Pid(), 0);
      ASSERT_EQ(kill(w.Pid(), c.Signal), 0);
    } else {
      w.Tmux->SendKeys(c.Key);
    }
    w.ExpectSane(c.Status);
    EXPECT_EQ(w.Tmux->CaptureLines()[0], WayOut::kShellLine);
  }
}

TEST(TerminalWayOut, CrashRestoresTheTerminal) {
  WayOut w("segv");
  w.WaitDrawn();
  w.Tmux->SendKeys("x");
  // The status depends on who reports the crash (the default action or a
  // sanitizer): any failure will do, as long as the terminal is sane.
  ASSERT_TRUE(w.Tmux->WaitForText("status=", 20000)) << w.Tmux->Capture();
  EXPECT_EQ(w.Tmux->Capture().find("status=0"), std::string::npos);
  std::string screen = w.Tmux->Capture();
  std::string status = screen.substr(screen.find("status=") + 7);
  w.ExpectSane(status.substr(0, status.find('\n')));
}

std::string ReadLine(const std::string& path) {
  std::ifstream f(path);
  std::string line;
  std::getline(f, line);
  return line;
}

TEST(TerminalWayOut, CtrlZStopsWithTheTerminalRestoredAndFgRepaints) {
  // A shell with job control: Ctrl-Z stops the program, the shell takes the
  // terminal (recording its settings and the status), and once the test has
  // looked (the file go), fg continues it.
  TempDir dir;
  std::string d = dir.Path();
  testsupport::TmuxOptions o;
  o.OutputLog = d + "/output";
  TmuxSession tmux("set -m; stty -g > " + d + "/before; " + Probe() + " exit altx; echo $? > " + d +
                   "/stopped; stty -g > " + d + "/during; while [ ! -e " + d +
                       "/go ]; do sleep 0.05; done; fg; echo \"status=$?\"; sleep 30",
                   o);
  ASSERT_TRUE(tmux.WaitForText("Press F1 for help"));
  std::string drawn = tmux.WaitStable();
  tmux.SendKeys("C-z");
  ASSERT_TRUE(tmux.WaitFor([&](const std::string&) { return !ReadLine(d + "/during").empty(); }));
  // While stopped, the shell has its own screen.
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
  EXPECT_EQ(ReadLine(d + "/stopped"), "148");  // stopped by SIGTSTP
  EXPECT_EQ(ReadLine(d + "/during"), ReadLine(d + "/before"));
  dir.WriteFile("go", "");
  // Continued by fg: the alternate screen again, everything painted again,
  // and keys work (raw mode).
  ASSERT_TRUE(tmux.WaitFor([&](const std::string& s) { return s == drawn; }, 5000, true)) << tmux.Capture();
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "1");
  tmux.SendKeys("M-x");
  ASSERT_TRUE(tmux.WaitForText("status=0")) << tmux.Capture();
  // Restored for the stop, taken again by fg, restored at the end.
  EXPECT_EQ(testsupport::MetaEscapeProblem(testsupport::ReadFile(d + "/output"), 2), "");
}

TEST(TerminalWayOut, CtrlZWithoutJobControlGoesOn) {
  // No job control (an orphaned process group): the kernel discards the
  // stop. The program takes the terminal back and goes on.
  TempDir dir;
  TmuxSession tmux("stty -g > " + dir.Path() + "/before; " + Probe() + " exit altx; echo \"status=$?\"; stty -g > " +
                   dir.Path() + "/after; sleep 30");
  ASSERT_TRUE(tmux.WaitForText("Press F1 for help"));
  std::string drawn = tmux.WaitStable();
  tmux.SendKeys("C-z");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(tmux.WaitFor([&](const std::string& s) { return s == drawn; }, 5000, true)) << tmux.Capture();
  EXPECT_EQ(tmux.Format("#{cursor_flag} #{cursor_x} #{cursor_y}"), "1 17 4");
  tmux.SendKeys("M-x");
  ASSERT_TRUE(tmux.WaitForText("status=0")) << tmux.Capture();
  ASSERT_TRUE(tmux.WaitFor([&](const std::string&) { return !ReadLine(dir.Path() + "/after").empty(); }));
  EXPECT_EQ(ReadLine(dir.Path() + "/after"), ReadLine(dir.Path() + "/before"));
}

// ---- Two threads ----

TEST(TerminalClock, SecondThreadsCellsShowWhileTheMainThreadWaits) {
  TmuxSession tmux(Probe() + " clock");
  ASSERT_TRUE(tmux.WaitForText("tick 20", 10000)) << tmux.Capture();
  // The main thread's cursor stayed where it was put: column 5, row 3 of
  // the list window's interior (16, 4).
  EXPECT_EQ(tmux.Format("#{cursor_flag} #{cursor_x} #{cursor_y}"), "1 19 5");
  tmux.SendKeys("x");
  EXPECT_EQ(tmux.WaitExit(), 0);
}

// ---- Too small ----

TEST(TerminalSize, SmallerThan80x25IsRefusedBeforeDrawing) {
  testsupport::TmuxOptions small;
  small.Width = 70;
  small.Height = 20;
  // (The shell stays: tmux may scroll a dead pane's screen.)
  TmuxSession tmux(Probe() + " errorbox x; echo \"status=$?\"; sleep 30", small);
  ASSERT_TRUE(tmux.WaitForText("status=")) << tmux.Capture();
  std::vector<std::string> rows = tmux.CaptureLines();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0], "dov needs a terminal of 80x25 or more; this one is 70x20.");
  EXPECT_EQ(rows[1], "status=1");  // one line, nothing drawn
}

}  // namespace
