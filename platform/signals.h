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
// - std::terminate (an exception nobody caught): restore, then the earlier
//   terminate handler (which reports the exception and aborts).
// - In builds with the sanitizers, their reports restore too.
#pragma once

namespace platform::signals {

// Installs the handlers above. Call once, after terminal::Enter.
void Install();

// Blocks, in the calling thread, the signals that are meant for the main
// thread (the ending ones, SIGTSTP, SIGCONT, SIGWINCH), so that the kernel
// delivers them there. Threads started by StartThread call it.
void BlockInThisThread();

}  // namespace platform::signals
