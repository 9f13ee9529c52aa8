// A small program that drives the screen layer the way dov does, for the
// end-to-end tests of the terminal layer in tmux.
//
//   screen_probe keys          shows every key it reads (bytes, Shift,
//                              pasted text) and, on row 5, what the
//                              terminal said of Ctrl-Enter at start
//                              ("ctrl-enter apart" or "ctrl-enter same");
//                              Ctrl-Q ends it
//   screen_probe errorbox TEXT draws a background, waits for a key, shows
//                              TEXT in an error box (as dov's ErrorBox),
//                              waits for a key, closes it; a key then
//                              quits as Alt-X does
//   screen_probe lines         line output in colours, then waits for a key
//                              and ends with exit code 3
//   screen_probe clock         a second thread writes a counter in the top
//                              row while the main thread waits for a key
//   screen_probe exit HOW      draws a screen with the insert cursor, waits
//                              for a key, then ends: HOW is altx (clean-up,
//                              exit 0), throw (the top-level report, exit
//                              1), uncaught (std::terminate), segv, wait
//                              (another key first: for signals)
//
// With PROBE_PID_FILE set, the probe writes its process id there first.
// With PROBE_REPORT_FILE set, "keys" also writes there what row 5 shows and
// then a line "key CODE EXT" for every key, as it reads them.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include <unistd.h>

#include "platform/process.h"
#include "screen/screen.h"

namespace {

using namespace screen;

void WaitForKey() {
  while (KeyAvailable()) GetKey();
  if (!platform::InputIsTerminal()) return;
  while (!KeyAvailable()) platform::SleepMs(30);
  while (KeyAvailable()) GetKey();
}

void ErrorBox(const std::string& message) {
  // As the program's own: wider than 36 only when the text needs it.
  int width = TextCells(message) > 34 ? TextCells(message) + 3 : 36;
  OpenCenteredWindow(width, 4, 0, 0x4F, "[Error]");
  WriteAt(2, 1, message, 0x4E);
  WriteCentered(3, "Press any key to continue", 0x4F);
  Beep();
  WaitForKey();
  CloseWindow();
}

// Like dov's main screen: a title bar, a shaded background, a status bar,
// and a framed list window.
void DrawBackground() {
  HideCursor();
  WriteAbsolute(1, 1, RepeatChar(' ', ScreenWidth), 0x1F);
  WriteAbsolute(2, 1, "Ulvent", 0x1E);
  for (int y = 2; y < ScreenHeight; ++y) WriteAbsolute(1, y, RepeatChar(U'\u2591', ScreenWidth), 0x17);
  WriteAbsolute(1, ScreenHeight, RepeatChar(' ', ScreenWidth), 0x1F);
  WriteAbsolute(2, ScreenHeight, "Press F1 for help", 0x1E);
  OpenCenteredWindow(51, ScreenHeight - 6, 0, 0x1F, "");
  WriteAt(1, 1, " root             localhost", 0x1F);
  WriteAt(1, 2, " dov              %", 0x1F);
  ColorCells(1, 1, 50, 0x70);
}

// As dov's: the windows closed, the terminal given back.
void CleanUp() {
  CloseAllWindows();
  ShowCursor();
  platform::RestoreConsole();
}

std::string Hex(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%d", v);
  return buf;
}

// Appends Line to the report file, when there is one.
void Report(const std::string& line) {
  const char* path = std::getenv("PROBE_REPORT_FILE");
  if (path == nullptr) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

int Keys() {
  CurrentAttr = 0x07;
  ClearWindow();
  WriteAbsolute(1, 1, "keys: 0", 0x07);
  const char* ctrlEnter = CtrlEnterApart() ? "ctrl-enter apart" : "ctrl-enter same";
  WriteAbsolute(1, 5, ctrlEnter, 0x07);
  Report(ctrlEnter);
  int count = 0;
  for (;;) {
    KeyEvent key = GetKey();
    int code = static_cast<int>(key.Char);
    int ext = key.Ext;
    bool shift = key.Shift;
    ++count;
    std::string line = "key " + Hex(code) + " " + Hex(ext) + (shift ? " shift" : "");
    Report(line);
    WriteAbsolute(1, 2, RepeatChar(' ', ScreenWidth), 0x07);
    WriteAbsolute(1, 2, line, 0x07);
    WriteAbsolute(1, 3, RepeatChar(' ', ScreenWidth), 0x07);
    if (key.Paste) WriteAbsolute(1, 3, "paste [" + key.Text + "]", 0x07);
    WriteAbsolute(1, 1, "keys: " + Hex(count) + "   ", 0x07);
    if (code == 17) break;  // Ctrl-Q
  }
  CleanUp();
  platform::ExitProgram(0);
}

int ErrorBoxScenario(const std::string& message) {
  DrawBackground();
  WaitForKey();
  ErrorBox(message);
  WaitForKey();
  CleanUp();
  platform::ExitProgram(0);
}

int Lines() {
  CurrentAttr = 0x07;
  WriteText("reading \u00BB/etc/dov.cfg\u00AB\r\n");
  CurrentAttr = 0x0C;
  WriteText("cannot open \u00BBdov.cfg\u00AB\r\n");
  CurrentAttr = 0x07;
  WriteText("No such file or directory\r\n");
  CurrentAttr = 0x0F;
  WriteText("half a line");
  WaitForKey();
  platform::ExitProgram(3);
}

std::atomic<bool> g_stop{false};

void Clock(void*) {
  for (int i = 1; i <= 20 && !g_stop; ++i) {
    WriteAbsolute(ScreenWidth - 9, 1, "tick " + Hex(i), 0x1F);
    platform::SleepMs(50);
  }
}

int ClockScenario() {
  DrawBackground();
  MoveCursor(5, 3);
  SetCursorShape(-80, -90);
  ShowCursor();
  ThreadId clock = StartThread(Clock, 16384, nullptr);
  GetKey();
  g_stop = true;
  WaitThread(clock);
  CleanUp();
  platform::ExitProgram(0);
}

int ExitScenario(const std::string& how) {
  DrawBackground();
  MoveCursor(3, 2);
  SetCursorShape(-80, -90);  // the line editor's insert cursor
  ShowCursor();
  GetKey();
  if (how == "altx") {
    CleanUp();
    platform::ExitProgram(0);
  }
  if (how == "throw") throw std::runtime_error("MySQL:1142:INSERT command denied");
  if (how == "uncaught") throw std::logic_error("nobody catches this");
  if (how == "segv") {
    // A real fault (not a null pointer, which a sanitizer would catch first).
    volatile int* p = reinterpret_cast<int*>(16);
    *p = 1;
  }
  GetKey();  // "wait": stay until a signal comes
  platform::ExitProgram(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* pidFile = std::getenv("PROBE_PID_FILE")) {
    if (FILE* f = std::fopen(pidFile, "w")) {
      std::fprintf(f, "%d\n", static_cast<int>(getpid()));
      std::fclose(f);
    }
  }
  platform::StartConsole();
  InitScreen();
  std::string scenario = argc > 1 ? argv[1] : "";
  std::string arg = argc > 2 ? argv[2] : "";
  try {
    if (scenario == "keys") return Keys();
    if (scenario == "errorbox") return ErrorBoxScenario(arg);
    if (scenario == "lines") return Lines();
    if (scenario == "clock") return ClockScenario();
    if (scenario == "exit") return ExitScenario(arg);
  } catch (const std::runtime_error& e) {
    // (A std::logic_error is caught by nobody: std::terminate.) The program's top-level report: the terminal back first, then the
    // report on a fresh line below the screen.
    platform::RestoreConsole();
    std::printf("%s: %s\n", typeid(e).name(), e.what());
    platform::ExitProgram(1);
  }
  std::fprintf(stderr, "unknown scenario\n");
  platform::ExitProgram(2);
}
