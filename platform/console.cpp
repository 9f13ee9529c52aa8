#include "platform/console.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/ansi_writer.h"
#include "platform/console_testing.h"
#include "platform/cell_width.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/renderer.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "platform/terminal_query.h"
#include "platform/utf8.h"

namespace platform {

namespace {

constexpr int kMinWidth = 80;
constexpr int kMinHeight = 25;
constexpr int kMaxSize = 255;  // coordinates are bytes
constexpr std::uint8_t kDefaultAttr = 0x07;

struct Console {
  std::timed_mutex Mutex;
  // The picture: the terminal's size, but never below the smallest one the
  // program draws for.
  ConsoleModel Model{kMinWidth, kMinHeight};
  Renderer Screen{kMinWidth, kMinHeight, false};
  // The terminal's own size; smaller than the picture, the terminal shows
  // the line that says so instead (TooSmallScreen).
  int TermWidth = kMinWidth;
  int TermHeight = kMinHeight;
  std::function<void(std::string_view)> Sink;  // tests: instead of OutFd
  bool TestSize = false;        // tests: the terminal reports TestWidth x TestHeight
  int TestWidth = kMinWidth;
  int TestHeight = kMinHeight;
  int OutFd = -1;
  bool Started = false;
  bool TerminalOutput = false;  // control sequences allowed
  bool InputTerminal = false;
  bool LinuxConsole = false;
  bool AltScreen = false;       // the full screen goes on the alternate screen
  bool FullScreen = false;
  bool LineOpen = false;        // line output ended inside a line
  bool Restored = false;
  bool Dirty = false;
  std::string Pending;          // goes out with the next flush
  std::uint8_t LinePen = kDefaultAttr;  // colours of line output
  bool PipeLineOpen = false;    // plain output ended inside a line
  std::thread::id MainThread = std::this_thread::get_id();
};

// Never destroyed: the exit handler and other threads may still use it.
Console& C() {
  static Console* console = new Console;
  return *console;
}

using Lock = std::unique_lock<std::timed_mutex>;

void Emit(Console& c, std::string_view bytes) {
  if (bytes.empty()) return;
  if (c.Sink) {
    c.Sink(bytes);
    return;
  }
  if (c.OutFd < 0) return;
  while (!bytes.empty()) {
    ssize_t n = ::write(c.OutFd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal is gone: nothing more to show
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

CursorView CursorOf(const ConsoleModel& m) {
  CursorView v;
  v.X = m.CursorX();
  v.Y = m.CursorY();
  v.Visible = m.CursorVisible();
  v.Style = m.ShapeSet() ? CursorStyleFor(m.Shape().Start, m.Shape().End) : CursorStyle::Default;
  return v;
}

// The terminal is too small for the picture: it shows the line of
// TooSmallText instead, once the full screen has begun.
bool TooSmallLocked(const Console& c) {
  return c.FullScreen && (c.TermWidth < kMinWidth || c.TermHeight < kMinHeight);
}

// What a terminal too small for the picture shows: blank, and the line that
// says how large it must be centred on it, cut where the terminal ends.
CellBuffer TooSmallScreen(const Console& c) {
  CellBuffer screen(c.TermWidth, c.TermHeight, Cell{' ', kDefaultAttr});
  std::u32string text = DecodeUtf8(TooSmallText(c.TermWidth, c.TermHeight));
  if (static_cast<int>(text.size()) > screen.Width()) text.resize(static_cast<std::size_t>(screen.Width()));
  int x = (screen.Width() - static_cast<int>(text.size())) / 2 + 1;
  int y = (screen.Height() + 1) / 2;
  for (char32_t ch : text) screen.At(x++, y) = Cell{ch, kDefaultAttr};
  return screen;
}

void FlushLocked(Console& c, bool bell) {
  if (c.Restored) return;
  bool repaint = terminal::TakeRepaintRequest();
  if (!c.TerminalOutput) {
    c.Dirty = false;
    return;
  }
  if (!c.FullScreen) {
    if (bell) Emit(c, "\a");
    return;
  }
  if (repaint) c.Screen.Invalidate();
  if (!c.Dirty && !repaint && !bell && c.Pending.empty()) return;
  std::string out = std::move(c.Pending);
  c.Pending.clear();
  if (TooSmallLocked(c)) {
    CursorView hidden;
    hidden.Visible = false;
    c.Screen.Render(TooSmallScreen(c), hidden, out);
  } else {
    c.Screen.Render(c.Model.Screen(), CursorOf(c.Model), out);
  }
  if (bell) out += '\a';
  terminal::NoteCursorStyled(c.Screen.CursorStyled());
  c.Dirty = false;
  if (terminal::Left() && !c.Sink) return;
  // From the first frame on (it carries the switch to the full screen), a
  // signal must leave the full screen.
  terminal::NoteFullScreen(true);
  Emit(c, out);
}

void EnterFullScreenLocked(Console& c) {
  if (c.FullScreen) return;
  c.FullScreen = true;
  if (!c.TerminalOutput) return;
  // The switch goes out with the first frame, which paints everything.
  c.Pending = terminal::FullScreenBytes();
  c.LinePen = kDefaultAttr;
  c.Screen.Invalidate();
}

// After a change of the screen or the cursor.
void Changed(Console& c, bool fullScreenCall) {
  if (fullScreenCall) EnterFullScreenLocked(c);
  c.Dirty = true;
  if (std::this_thread::get_id() != c.MainThread) FlushLocked(c, false);
}

// Line output's colours: the console's start colour (light grey on black)
// is the terminal's own; others are set as they are.
void SetLinePen(Console& c, std::uint8_t attr, std::string& out) {
  if (c.LinePen == attr) return;
  if (attr == kDefaultAttr) {
    out += "\x1b[0m";
  } else {
    int fg = (attr & 0x0F) == 0x07 ? 39 : SgrForeground(attr);
    int bg = (attr & 0xF0) == 0 ? 49 : SgrBackground(attr);
    out += "\x1b[" + std::to_string(fg) + ";" + std::to_string(bg) + "m";
  }
  c.LinePen = attr;
}

void WriteLineText(Console& c, std::string_view text, std::uint8_t attr) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t ch = NextCodePoint(text, pos);
    int column = c.Model.CursorX();
    bool bell = c.Model.WriteChar(ch, attr);
    Glyph glyph = GlyphOf(ch);
    if (!c.TerminalOutput) {
      if (ch == 10) {
        out += '\n';
        c.PipeLineOpen = false;
      } else if (ch != 7 && ch != 8 && ch != 13) {
        AppendUtf8(out, glyph.Shown);
        c.PipeLineOpen = true;
      }
      continue;
    }
    if (bell) {
      out += '\a';
    } else if (ch == 8) {
      if (c.Model.CursorX() != column) out += '\b';
    } else if (ch == 10 || ch == 13) {
      SetLinePen(c, kDefaultAttr, out);
      out += static_cast<char>(ch);
    } else {
      SetLinePen(c, attr, out);
      if (glyph.Marked) out += "\x1b[7m";
      AppendUtf8(out, glyph.Shown);
      if (glyph.Marked) out += "\x1b[27m";
    }
  }
  c.LineOpen = c.Model.CursorColumn() != 1;
  if (c.TerminalOutput) {
    SetLinePen(c, kDefaultAttr, out);
    terminal::NoteLineOpen(c.LineOpen);
  }
  if (!c.Restored) Emit(c, out);
}

// Where the terminal cursor goes at the end: the start of the row below the
// last row that shows anything (a character or a background colour), with
// the screen scrolled up by one when that is the last row.
std::string LandingBelowScreen(const CellBuffer& m) {
  int last = 0;
  for (int y = m.Height(); y >= 1 && last == 0; --y) {
    for (int x = 1; x <= m.Width(); ++x) {
      const Cell& cell = m.At(x, y);
      bool blank = cell.Ch == ' ' || cell.Ch == 0 || cell.Ch == 0xA0;
      if (!blank || (cell.Attr & 0xF0) != 0) {
        last = y;
        break;
      }
    }
  }
  if (last < m.Height()) return "\x1b[" + std::to_string(last + 1) + "H";
  return "\x1b[" + std::to_string(m.Height()) + "H\r\n";
}

void RestoreLocked(Console& c) {
  if (c.Restored) return;
  FlushLocked(c, false);
  std::string out;
  if (c.TerminalOutput) {
    out = terminal::LeaveBytes(c.Screen.CursorStyled(), c.FullScreen);
    if (c.FullScreen && !c.AltScreen) {
      out += TooSmallLocked(c) ? LandingBelowScreen(TooSmallScreen(c)) : LandingBelowScreen(c.Model.Screen());
    } else if (c.LineOpen) {
      out += "\r\n";
    }
  } else if (c.PipeLineOpen) {
    out = "\n";
  }
  c.Restored = true;
  if (c.Sink) {
    Emit(c, out);
  } else {
    terminal::Leave(out);
  }
}

void AtExit() { RestoreConsole(); }

bool IsLinuxConsole() {
  std::optional<std::string> term = GetEnv("TERM");
  return term && term->rfind("linux", 0) == 0;
}

}  // namespace

void StartConsole() {
  Console& c = C();
  Lock lock(c.Mutex);
  if (c.Started) return;
  c.Started = true;
  c.MainThread = std::this_thread::get_id();
  c.InputTerminal = isatty(STDIN_FILENO) == 1;
  bool outputTerminal = isatty(STDOUT_FILENO) == 1;
  int width = kMinWidth, height = kMinHeight;
  if (outputTerminal && terminal::QuerySize(STDOUT_FILENO, &width, &height)) {
    if (width < kMinWidth || height < kMinHeight) {
      std::printf("%s\n", TooSmallText(width, height).c_str());
      std::fflush(stdout);
      _exit(1);
    }
  } else {
    width = kMinWidth;
    height = kMinHeight;
  }
  if (width > kMaxSize) width = kMaxSize;
  if (height > kMaxSize) height = kMaxSize;
  c.LinuxConsole = IsLinuxConsole();
  // The Linux console has no alternate screen.
  c.AltScreen = outputTerminal && !c.LinuxConsole;
  c.Model = ConsoleModel(width, height);
  c.Screen = Renderer(width, height, c.LinuxConsole);
  c.TermWidth = width;
  c.TermHeight = height;
  c.OutFd = STDOUT_FILENO;
  c.TerminalOutput = outputTerminal;

  terminal::Setup setup;
  setup.ModesFd = c.InputTerminal ? STDIN_FILENO : outputTerminal ? STDOUT_FILENO : -1;
  setup.OutFd = STDOUT_FILENO;
  setup.OutIsTerminal = outputTerminal;
  setup.Keyboard = c.InputTerminal && outputTerminal;
  setup.ExtendedKeys = setup.Keyboard && !c.LinuxConsole;
  setup.LinuxConsole = c.LinuxConsole;
  setup.AltScreen = c.AltScreen;
  setup.Height = height;
  std::string on = terminal::Enter(setup);
  signals::Install();
  std::atexit(AtExit);
  // Where the keyboard reports can be switched on, ask how Ctrl-Enter
  // comes, and read every answer before the first key is decoded.
  std::string typedAhead;
  if (setup.ExtendedKeys) {
    Emit(c, on + std::string(kKeyboardQueries));
    KeyboardAnswers answers = ReadKeyboardAnswers(STDIN_FILENO, kKeyboardQueryWaitMs, typedAhead);
    SetCtrlEnterApart(answers.CtrlEnterApart());
  } else {
    Emit(c, on);
    SetCtrlEnterApart(false);
  }
  AttachKeyboard(STDIN_FILENO, typedAhead);
}

void ExitProgram(int code) {
  RestoreConsole();
  std::fflush(nullptr);
  _exit(code);
}

void RestoreConsole() {
  Console& c = C();
  Lock lock(c.Mutex, std::defer_lock);
  if (!lock.try_lock_for(std::chrono::milliseconds(500))) {
    // Another thread holds the console and does not let go: give the
    // terminal back without the last output.
    terminal::LeaveFromSignal(false);
    return;
  }
  RestoreLocked(c);
}

bool InputIsTerminal() {
  Console& c = C();
  Lock lock(c.Mutex);
  return c.InputTerminal;
}

bool OutputIsTerminal() {
  Console& c = C();
  Lock lock(c.Mutex);
  return c.TerminalOutput;
}

void Beep() {
  Console& c = C();
  Lock lock(c.Mutex);
  FlushLocked(c, true);
}

void FlushConsole() {
  Console& c = C();
  Lock lock(c.Mutex);
  FlushLocked(c, false);
}

std::string TooSmallText(int width, int height) {
  return "dov needs a terminal of " + std::to_string(kMinWidth) + "x" + std::to_string(kMinHeight) +
         " or more; this one is " + std::to_string(width) + "x" + std::to_string(height) + ".";
}

bool AdoptTerminalSize() {
  Console& c = C();
  Lock lock(c.Mutex);
  if (!c.TerminalOutput) return false;
  int width = c.TestWidth, height = c.TestHeight;
  if (!c.TestSize && !terminal::QuerySize(c.OutFd, &width, &height)) return false;
  width = std::clamp(width, 1, kMaxSize);
  height = std::clamp(height, 1, kMaxSize);
  c.TermWidth = width;
  c.TermHeight = height;
  terminal::NoteHeight(height);
  // Whatever the size now, the terminal may have cut, moved or wrapped what
  // it showed: the next flush sends everything.
  c.Screen.Invalidate();
  c.Dirty = true;
  width = std::max(width, kMinWidth);
  height = std::max(height, kMinHeight);
  if (width == c.Model.Width() && height == c.Model.Height()) return false;
  c.Model.Resize(width, height);
  return true;
}

bool TerminalTooSmall() {
  Console& c = C();
  Lock lock(c.Mutex);
  return TooSmallLocked(c);
}

int ConsoleWidth() {
  Console& c = C();
  Lock lock(c.Mutex);
  return c.Model.Width();
}

int ConsoleHeight() {
  Console& c = C();
  Lock lock(c.Mutex);
  return c.Model.Height();
}

void WriteCells(int x, int y, std::string_view chars, std::uint8_t attr) {
  Console& c = C();
  Lock lock(c.Mutex);
  c.Model.WriteCells(x, y, chars, attr);
  Changed(c, true);
}

Cell ReadCell(int x, int y) {
  Console& c = C();
  Lock lock(c.Mutex);
  return c.Model.ReadCell(x, y);
}

std::string ReadChars(int x, int y, int count) {
  Console& c = C();
  Lock lock(c.Mutex);
  return c.Model.ReadChars(x, y, count);
}

std::vector<Cell> ReadRect(const Rect& r) {
  Console& c = C();
  Lock lock(c.Mutex);
  return c.Model.ReadRect(r);
}

void WriteRect(const Rect& r, const std::vector<Cell>& cells) {
  Console& c = C();
  Lock lock(c.Mutex);
  c.Model.WriteRect(r, cells);
  Changed(c, true);
}

void SetTextWindow(int x1, int y1, int x2, int y2) {
  Console& c = C();
  Lock lock(c.Mutex);
  if (c.Model.SetTextWindow(Rect{x1, y1, x2, y2})) Changed(c, true);
}

Rect TextWindow() {
  Console& c = C();
  Lock lock(c.Mutex);
  return c.Model.TextWindow();
}

void MoveCursor(int column, int row) {
  Console& c = C();
  Lock lock(c.Mutex);
  if (c.Model.MoveCursor(column, row)) Changed(c, true);
}

int CursorColumn() {
  Console& c = C();
  Lock lock(c.Mutex);
  return c.Model.CursorColumn();
}

int CursorRow() {
  Console& c = C();
  Lock lock(c.Mutex);
  return c.Model.CursorRow();
}

void WriteText(std::string_view text, std::uint8_t attr) {
  Console& c = C();
  Lock lock(c.Mutex);
  if (!c.FullScreen) {
    WriteLineText(c, text, attr);
    return;
  }
  for (std::size_t pos = 0; pos < text.size();) {
    if (c.Model.WriteChar(NextCodePoint(text, pos), attr)) {
      FlushLocked(c, true);  // the bell, after what came before it
    } else {
      c.Dirty = true;
    }
  }
  Changed(c, false);
}

void ClearWindow(std::uint8_t attr) {
  Console& c = C();
  Lock lock(c.Mutex);
  c.Model.ClearWindow(attr);
  Changed(c, true);
}

void InsertLine(std::uint8_t attr) {
  Console& c = C();
  Lock lock(c.Mutex);
  c.Model.InsertLine(attr);
  Changed(c, true);
}

void DeleteLine(std::uint8_t attr) {
  Console& c = C();
  Lock lock(c.Mutex);
  c.Model.DeleteLine(attr);
  Changed(c, true);
}

bool CursorVisible() {
  Console& c = C();
  Lock lock(c.Mutex);
  return c.Model.CursorVisible();
}

CursorShape GetCursorShape() {
  Console& c = C();
  Lock lock(c.Mutex);
  return c.Model.Shape();
}

void SetCursor(bool visible, CursorShape shape) {
  Console& c = C();
  Lock lock(c.Mutex);
  c.Model.SetCursor(visible, shape);
  Changed(c, true);
}

void ResetConsoleForTesting(const TestConsole& setup) {
  Console& c = C();
  Lock lock(c.Mutex);
  c.Model = ConsoleModel(setup.Width, setup.Height);
  c.Screen = Renderer(setup.Width, setup.Height, setup.LinuxConsole);
  c.TermWidth = c.TestWidth = setup.Width;
  c.TermHeight = c.TestHeight = setup.Height;
  c.TestSize = true;
  c.Sink = setup.Output;
  c.OutFd = -1;
  c.Started = true;
  c.TerminalOutput = setup.Terminal;
  c.LinuxConsole = setup.LinuxConsole;
  c.AltScreen = setup.Terminal && !setup.LinuxConsole;
  // The terminal layer learns the screen it writes for (no descriptors:
  // neither modes nor bytes of its own).
  terminal::Setup term;
  term.OutIsTerminal = setup.Terminal;
  term.LinuxConsole = setup.LinuxConsole;
  term.AltScreen = c.AltScreen;
  term.Height = setup.Height;
  terminal::Enter(term);
  c.FullScreen = false;
  c.LineOpen = false;
  c.Restored = false;
  c.Dirty = false;
  c.Pending.clear();
  c.LinePen = kDefaultAttr;
  c.PipeLineOpen = false;
  c.MainThread = std::this_thread::get_id();
}

void SetTerminalSizeForTesting(int width, int height) {
  Console& c = C();
  Lock lock(c.Mutex);
  c.TestWidth = width;
  c.TestHeight = height;
}

void ResetKeyboardForTesting(int fd, bool terminal) {
  {
    Console& c = C();
    Lock lock(c.Mutex);
    c.InputTerminal = terminal;
  }
  AttachKeyboard(fd);
}

}  // namespace platform
