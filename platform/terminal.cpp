#include "platform/terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform::terminal {
namespace {

// Switching on: bracketed paste; xterm's modifyOtherKeys level 1; the kitty
// keyboard protocol's "disambiguate" level, pushed on its stack; xterm's
// "meta sends escape" saved and switched on (Alt with a key then sends ESC
// and the key, not the key with its eighth bit set: stock xterm's Alt-X
// would otherwise arrive as a typed "ø"). Switching off in the reverse
// order: "meta sends escape" restored, pop, modifyOtherKeys back to the
// terminal's default, bracketed paste off.
constexpr char kPasteOn[] = "\x1b[?2004h";
constexpr char kPasteOff[] = "\x1b[?2004l";
constexpr char kExtendedOn[] = "\x1b[>4;1m\x1b[>1u\x1b[?1036s\x1b[?1036h";
constexpr char kExtendedOff[] = "\x1b[?1036r\x1b[<u\x1b[>4m";
constexpr char kCursorReset[] = "\x1b[0m\x1b[?25h";  // colours, cursor visible
constexpr char kStyleReset[] = "\x1b[0 q";
constexpr char kLinuxStyleReset[] = "\x1b[?0c";
// The alternate screen: xterm's 1049 saves the cursor (with the colours:
// SGR 0 goes first) and clears the alternate screen; leaving it restores
// the cursor. Before leaving, the cursor goes to the last row: a terminal
// that ignores 1049 then writes what follows below the picture, not into it.
constexpr char kAltScreenOn[] = "\x1b[0m\x1b[?1049h";
constexpr char kAltScreenOff[] = "\x1b[?1049l";
// The scroll region back to the whole terminal (it homes the cursor).
constexpr char kWholeScreen[] = "\x1b[r";
// CAN ends any control sequence that a signal cut in two.
constexpr char kCancel[] = "\x18";

// Fixed-size byte strings, filled before any handler can run.
struct Bytes {
  Bytes() = default;
  explicit Bytes(std::string_view s) { Set(s); }
  char Data[96];
  std::size_t Length = 0;
  void Set(std::string_view s) {
    Length = s.size() < sizeof Data ? s.size() : sizeof Data;
    std::memcpy(Data, s.data(), Length);
  }
  std::string_view View() const { return {Data, Length}; }
};

// States of the terminal: not entered yet; ours (raw mode and our modes);
// given back for good; given back while the program is stopped.
enum Phase : int { kIdle, kActive, kLeft, kSuspended };

struct State {
  int ModesFd = -1;
  int OutFd = -1;
  bool OutIsTerminal = false;
  bool HaveSaved = false;
  termios Saved{};
  termios Raw{};
  Bytes On;          // keyboard modes on
  Bytes Off;         // keyboard modes off
  Bytes StyleReset{kStyleReset};  // the terminal's own cursor style
  bool AltScreen = false;
};

State g_state;
std::atomic<int> g_phase{kIdle};
std::atomic<bool> g_fullScreen{false};
std::atomic<bool> g_lineOpen{false};
std::atomic<bool> g_cursorStyled{false};
std::atomic<bool> g_repaint{false};
std::atomic<int> g_height{25};  // the terminal's rows

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handlers rely on lock-free atomics");

// write(2) of all bytes, going on after interruptions. Signal-safe.
void WriteAll(int fd, std::string_view bytes) {
  if (fd < 0) return;
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

// The scroll region reset to the whole terminal (DECSTBM; a frame cut by a
// signal may have left one set), then the cursor to the start of the
// terminal's last row (CUP). Signal-safe.
Bytes Bottom() {
  char digits[12];
  int n = 0;
  const int height = g_height.load();
  unsigned rows = static_cast<unsigned>(height > 0 ? height : 1);
  do {
    digits[n++] = static_cast<char>('0' + rows % 10);
    rows /= 10;
  } while (rows != 0 && n < static_cast<int>(sizeof digits));
  Bytes out{kWholeScreen};
  out.Data[out.Length++] = '\x1b';
  out.Data[out.Length++] = '[';
  while (n > 0) out.Data[out.Length++] = digits[--n];
  out.Data[out.Length++] = 'H';
  return out;
}

void SetModes(const termios& modes) {
  if (g_state.ModesFd < 0 || !g_state.HaveSaved) return;
  while (tcsetattr(g_state.ModesFd, TCSANOW, &modes) != 0 && errno == EINTR) {
  }
}

}  // namespace

bool QuerySize(int fd, int* columns, int* rows) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  *columns = ws.ws_col;
  *rows = ws.ws_row;
  return true;
}

std::string Enter(const Setup& setup) {
  g_state.ModesFd = setup.ModesFd;
  g_state.OutFd = setup.OutFd;
  g_state.OutIsTerminal = setup.OutIsTerminal;
  g_state.HaveSaved = false;
  if (setup.ModesFd >= 0 && tcgetattr(setup.ModesFd, &g_state.Saved) == 0) {
    g_state.HaveSaved = true;
    termios raw = g_state.Saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    g_state.Raw = raw;
  }
  std::string on, off;
  if (setup.OutIsTerminal && setup.Keyboard) {
    on = kPasteOn;
    off = kPasteOff;
    if (setup.ExtendedKeys) {
      on += kExtendedOn;
      off = std::string(kExtendedOff) + off;
    }
  }
  g_state.On.Set(on);
  g_state.Off.Set(off);
  g_state.StyleReset.Set(setup.LinuxConsole ? kLinuxStyleReset : kStyleReset);
  g_height = setup.Height;
  g_state.AltScreen = setup.OutIsTerminal && setup.AltScreen;
  g_fullScreen = false;
  g_lineOpen = false;
  g_cursorStyled = false;
  g_repaint = false;
  SetModes(g_state.Raw);
  g_phase = kActive;
  return on;
}

std::string FullScreenBytes() {
  if (g_state.AltScreen) return kAltScreenOn;
  std::string out = "\x1b[0m";
  out += Bottom().View();
  const int height = g_height.load();
  out.append(static_cast<std::size_t>(height > 0 ? height : 1), '\n');
  return out;
}

std::string LeaveBytes(bool cursorStyled, bool fullScreen) {
  std::string out(g_state.Off.View());
  if (fullScreen && g_state.AltScreen) {
    out += Bottom().View();
    out += kAltScreenOff;
  }
  out += kCursorReset;
  if (cursorStyled) out += g_state.StyleReset.View();
  return out;
}

void Leave(std::string_view bytes) {
  int phase = g_phase.exchange(kLeft);
  if (phase != kActive) return;
  WriteAll(g_state.OutFd, bytes);
  SetModes(g_state.Saved);
}

void NoteHeight(int height) { g_height = height; }
void NoteFullScreen(bool fullScreen) { g_fullScreen = fullScreen; }
void NoteLineOpen(bool open) { g_lineOpen = open; }
void NoteCursorStyled(bool styled) { g_cursorStyled = styled; }

void LeaveFromSignal(bool suspend) {
  int expected = kActive;
  if (!g_phase.compare_exchange_strong(expected, suspend ? kSuspended : kLeft)) return;
  int fd = g_state.OutFd;
  if (g_state.OutIsTerminal) {
    bool altScreen = g_fullScreen && g_state.AltScreen;
    WriteAll(fd, kCancel);
    WriteAll(fd, g_state.Off.View());
    if (altScreen) {
      WriteAll(fd, Bottom().View());
      WriteAll(fd, kAltScreenOff);
    }
    WriteAll(fd, kCursorReset);
    if (g_cursorStyled) WriteAll(fd, g_state.StyleReset.View());
    if (g_fullScreen && !altScreen) {
      WriteAll(fd, Bottom().View());
      WriteAll(fd, "\r\n");
    } else if (g_lineOpen) {
      WriteAll(fd, "\r\n");
    }
  }
  SetModes(g_state.Saved);
}

void ReenterFromSignal() {
  int expected = kSuspended;
  if (g_phase.compare_exchange_strong(expected, kActive)) {
    SetModes(g_state.Raw);
    if (g_state.OutIsTerminal) WriteAll(g_state.OutFd, g_state.On.View());
    if (g_fullScreen && g_state.AltScreen) WriteAll(g_state.OutFd, kAltScreenOn);
    g_lineOpen = false;
    g_repaint = true;
  } else if (expected == kActive) {
    // Stopped without our knowing (SIGSTOP): the shell may have changed the
    // modes and written on the screen meanwhile.
    SetModes(g_state.Raw);
    g_repaint = true;
  }
}

bool TakeRepaintRequest() { return g_repaint.exchange(false); }

bool Left() {
  int phase = g_phase.load();
  return phase == kLeft || phase == kSuspended;
}

}  // namespace platform::terminal
