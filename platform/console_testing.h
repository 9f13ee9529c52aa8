// Hooks for the tests and the benchmark: a console of any size writing to a
// function instead of standard output, and keys read from any descriptor.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

struct TestConsole {
  int Width = 80;
  int Height = 25;
  bool Terminal = true;      // write control sequences, as to a terminal
  bool LinuxConsole = false; // the Linux console's cursor style sequences
  // Receives every write; nothing is written when empty.
  std::function<void(std::string_view)> Output;
};

// Makes the console fresh (line output, blank screen, cursor at the top
// left, nothing restored yet) with Setup's size and output. The calling
// thread becomes the main thread. No other thread may use the console
// meanwhile. The terminal's modes are not touched: the terminal layer
// (platform/terminal.h) is entered without descriptors, for the size and
// kind of Setup's terminal.
void ResetConsoleForTesting(const TestConsole& setup);

// The size AdoptTerminalSize finds from now on (the test console's own
// size after ResetConsoleForTesting).
void SetTerminalSizeForTesting(int width, int height);

// Keys are read from Fd from now on (the caller owns it), with no pending
// key or paste; Terminal tells InputIsTerminal.
void ResetKeyboardForTesting(int fd, bool terminal);

}  // namespace platform
