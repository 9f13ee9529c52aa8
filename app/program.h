// The program's frame: its shared state, the main sequence and its steps,
// and the two small dialogs every part uses (WaitForKey, ErrorBox).
#pragma once

#include "session/escape_string.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace clsMySQL {
class MySQL;
class MySQLData;
}  // namespace clsMySQL

namespace app {

// The one session with the server: created by ConnectServer, destroyed by
// CleanUp. Null before and after.
extern std::unique_ptr<clsMySQL::MySQL> Session;

// How the session's connection reads literals now (MySQL::Literals); the
// servers' defaults while no session is open.
clsMySQL::LiteralRules SessionLiterals();

// True while no clock thread is wanted. Written by the main thread only, polled
// by the clock thread.
extern std::atomic<bool> ClockStopped;

// The whole run: console, configuration (read from ConfigFile), connection,
// user table, main list, shut-down. Returns the exit code: 0 after Alt-X, 1
// when the session cannot be opened. Exceptions are not caught here.
int MainSequence(const std::string& configFile);

// Opens Session with the configured host, user, password, port and socket
// and makes database `mysql` current. False when the session cannot be
// opened, after a line with the reason. Ends the program with exit code 1
// (after a line with the reason) when `mysql` cannot be made current.
bool ConnectServer();

// Starts the clock thread unless it runs; stops it and waits for its end.
void StartClock();
void StopClock();

// Releases the user table, the current result and the session, closes every
// window and gives the terminal back: the screen it showed before the full
// screen (the shell's lines and the progress lines) comes back in its own
// colours, the cursor below the progress lines.
void CleanUp();

// Writes Text (UTF-8) at the cursor and ends the line: the progress and
// error lines before the full screen.
void WriteLine(std::string_view text);

// Waits for one key, discarding keys typed before and with it. Returns at
// once when standard input is not a terminal.
void WaitForKey();

// The width of the error box for message lines of at most Cells cells: 36,
// or Cells plus 3 when the line would otherwise not fit inside the frame
// (it starts in the interior's second column).
int ErrorBoxWidth(int cells);

// Shows Message in a centred "[Error]" window with a beep until a key is
// pressed, then restores the screen beneath. The window's width is
// ErrorBoxWidth of the longest line, its height 4 for one line. A line break in Message starts a new paragraph, and a
// paragraph longer than the screen allows (ScreenWidth - 5 characters, 255
// at most) is wrapped between words (screen::WrapText); the window grows by
// a row per line. Lines beyond the screen's height are left out, the last
// one shown ending in screen::kCutMark.
void ErrorBox(const std::string& message);

// The top-level handler: gives the terminal back (its own screen again, as
// after CleanUp), then reports an exception that reached the top (its class
// name and message on a line of its own, below the progress lines) and ends
// the process with exit code 1.
[[noreturn]] void ReportFatal(const std::string& className, const std::string& message);

}  // namespace app
