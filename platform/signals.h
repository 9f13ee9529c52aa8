// Signal handling: whatever ends or stops the program gives the terminal
// back first.
//
// - SIGINT, SIGTERM, SIGHUP, SIGQUIT (Ctrl-C and Ctrl-\ among them): restore
//   the terminal, then end by the same signal as if it had not been caught.
//   A signal that was ignored when the program started stays ignored.
// - SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT: restore, then let the signal
//   take its earlier course (the default, or a sanitizer's report).
// - SIGTSTP (Ctrl-Z): restore and stop; SIGCONT takes the terminal back and
//   asks for a full repaint.
// - SIGWINCH (the terminal's size changed), and SIGCONT (it may have changed
//   while the program was stopped): the handler only notes that the size is
//   to be read again and wakes a key wait (ResizeWakeFd); the main thread
//   takes the note at its next key wait (platform/keyboard.h) and draws
//   there, never in the handler.
// - std::terminate (an exception nobody caught): restore, then the earlier
//   terminate handler (which reports the exception and aborts).
// - In builds with the sanitizers, their reports restore too.
#pragma once

namespace platform::signals {

// Installs the handlers above (WatchResizes among them). Call once, after
// terminal::Enter.
void Install();

// Prepares the wake pipe and installs the SIGWINCH and SIGCONT handlers
// that note a resize. Install calls it; on its own for the tests. Once.
void WatchResizes();

// Async-signal-safe: notes that the terminal's size is to be read again and
// makes ResizeWakeFd readable. What the SIGWINCH handler does.
void NoteResize();
// A resize was noted and not taken yet.
bool ResizePending();
// Clears the note and empties the wake pipe. Main thread.
void TakeResize();
// Readable while a resize is noted (for poll); -1 before WatchResizes.
int ResizeWakeFd();

// Blocks, in the calling thread, the signals that are meant for the main
// thread (the ending ones, SIGTSTP, SIGCONT, SIGWINCH), so that the kernel
// delivers them there. Threads started by StartThread call it.
void BlockInThisThread();

}  // namespace platform::signals
