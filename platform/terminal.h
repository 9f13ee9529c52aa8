// The terminal's modes: raw input through termios, the keyboard reporting
// modes we switch on, and the way back to how the terminal was.
//
// Everything a way out needs is prepared by Enter, so that LeaveFromSignal
// can restore the terminal from a signal handler with write(2) and
// tcsetattr(3) only. Enter, Leave and the Note functions are called with the
// console's lock held; the signal-side functions take no lock.
#pragma once

#include <string>
#include <string_view>

namespace platform::terminal {

// The terminal's size in columns and rows (TIOCGWINSZ); false when Fd is not
// a terminal or reports no size.
bool QuerySize(int fd, int* columns, int* rows);

struct Setup {
  int ModesFd = -1;            // the terminal whose termios we change, or -1
  int OutFd = -1;              // standard output
  bool OutIsTerminal = false;  // control sequences may be written to OutFd
  bool Keyboard = false;       // we read keys from it: switch on bracketed paste
  bool ExtendedKeys = false;   // and modifyOtherKeys, the kitty protocol,
                               // xterm's "meta sends escape"
  bool LinuxConsole = false;   // the Linux console's cursor style sequence
  bool AltScreen = false;      // the full screen is drawn on the alternate screen
  int Height = 25;             // the terminal's rows (to put the cursor below
                               // the screen); NoteHeight after a resize
};

// Saves the terminal's modes, switches to raw input (no echo, no line
// editing, no input mapping: Enter is 13 and Ctrl-J is 10; Ctrl-C, Ctrl-Z
// and Ctrl-\ still raise their signals). Returns the bytes to write (in
// order with the console's output) that switch on bracketed paste and, with
// ExtendedKeys, xterm's modifyOtherKeys, the kitty keyboard protocol's
// first level and xterm's "meta sends escape" (its setting saved first, and
// restored by every way out).
std::string Enter(const Setup& setup);

// The bytes that start the full screen on the terminal Enter was given. With
// its AltScreen: the terminal's alternate screen (the terminal keeps its own
// screen, and the cursor where it is, for when we leave). Without
// (terminals that have no alternate screen, such as the Linux console):
// what the terminal shows scrolls into its scrollback, and the full screen
// is drawn over the terminal's rows (Setup's Height, or NoteHeight's since).
std::string FullScreenBytes();

// The bytes that switch the keyboard modes off again, leave the alternate
// screen when FullScreen and Enter's Setup had AltScreen (the terminal
// shows its own screen again, with the cursor where it was when the full
// screen started), and reset the cursor and the colours (SGR 0, cursor
// visible, the terminal's own cursor style when CursorStyled).
std::string LeaveBytes(bool cursorStyled, bool fullScreen);

// The normal way out: writes Bytes to OutFd (the caller's last output and
// LeaveBytes) and restores the saved modes. Only the first of Leave and
// LeaveFromSignal does anything.
void Leave(std::string_view bytes);

// What the signal path needs to know of the console's state.
void NoteHeight(int height);            // the terminal's rows (after a resize)
void NoteFullScreen(bool fullScreen);   // the full screen is drawn
void NoteLineOpen(bool open);           // line output ended inside a line
void NoteCursorStyled(bool styled);     // a cursor style was sent

// Async-signal-safe: restores the terminal like Leave: after the full
// screen, the terminal's own screen again (or, without the alternate
// screen, the cursor on a fresh line below the full screen); in line
// output, the cursor on a fresh line. Only the first of Leave and
// LeaveFromSignal does anything. With Suspend (the program is about to
// stop), a later ReenterFromSignal takes the terminal back.
void LeaveFromSignal(bool suspend);
// Async-signal-safe: after the program was continued (SIGCONT): raw mode,
// the keyboard modes and the alternate screen again, and a repaint is
// requested. Does nothing after the terminal was left for good.
void ReenterFromSignal();
// True once after ReenterFromSignal: the terminal's contents are unknown.
bool TakeRepaintRequest();
// The terminal was left (by either way).
bool Left();

}  // namespace platform::terminal
