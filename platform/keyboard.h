// Key input: one key at a time, a typed character as its Unicode code point
// or a key without a character as its PC extended code (platform/pc_keys.h).
//
// Keys come from standard input: the terminal's sequences are decoded by
// platform/key_decoder.h. Only the main thread reads keys. Waiting for a key
// shows the current screen first and never holds the console's lock.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc_keys.h"

namespace platform {

// Waits until a key is there and returns it. When standard input ends (a
// closed pipe, a hung-up terminal) with no key left, the program ends
// through ExitProgram(1) instead of waiting forever.
//
// When the terminal's size changed (platform/signals.h), it returns at once
// an event with Resize set instead, before keys that came earlier and before
// it shows the screen: the caller takes the new size in (AdoptTerminalSize,
// platform/console.h) and draws again, and the screen it shows next is the
// one drawn at the new size.
KeyEvent GetKey();

// True when GetKey would return at once, a resize included. Never waits (a
// lone ESC becomes the Esc key some tens of milliseconds after it came).
bool KeyAvailable();

// A change of the terminal's size is waiting to be taken by GetKey.
bool ResizePending();

// Input has ended (a closed pipe, a terminal gone away) and every key that
// came before the end has been read: no key will ever be available again.
bool InputEnded();

// Whether the terminal reports Ctrl-Enter apart from Enter: it answered at
// start that the kitty keyboard protocol or xterm's modifyOtherKeys is on
// (platform/terminal_query.h). False when it did not say so, when input is
// not a terminal, and on the Linux console; Ctrl-J still arrives as
// Ctrl-Enter there, but the Enter key with Ctrl does not.
bool CtrlEnterApart();

// Used by StartConsole (and the test hooks): keys are read from Fd from now
// on, with nothing pending but the keys of TypedAhead (bytes as the
// terminal sent them, read while it was asked about its keys).
void AttachKeyboard(int fd, std::string_view typedAhead = {});
// Used by StartConsole (and the test hooks): what CtrlEnterApart says.
void SetCtrlEnterApart(bool apart);

}  // namespace platform
