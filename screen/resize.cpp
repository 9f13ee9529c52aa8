// Following the terminal's size: the screen drawn again at a new size, and
// the one lock that keeps another thread's writes out of that drawing.
#include <mutex>

#include "screen/screen.h"
#include "screen/window_stack.h"

namespace screen {
namespace {

// Held while the screen is drawn again at a new size, and by another
// thread's WriteRightAligned (which reads ScreenWidth under it).
std::mutex& LayoutMutex() {
  static std::mutex* mutex = new std::mutex;  // never destroyed: the clock may outlive main
  return *mutex;
}

}  // namespace

void FollowTerminalSize() {
  std::lock_guard<std::mutex> lock(LayoutMutex());
  if (!platform::AdoptTerminalSize()) return;
  ScreenWidth = platform::ConsoleWidth();
  ScreenHeight = platform::ConsoleHeight();
  const std::uint8_t attr = CurrentAttr;
  RepaintWindows();
  CurrentAttr = attr;
}

void WriteRightAligned(int y, int margin, std::string_view text, std::uint8_t attr) {
  std::lock_guard<std::mutex> lock(LayoutMutex());
  WriteAbsolute(ScreenWidth - margin - TextCells(text) + 1, y, text, attr);
}

}  // namespace screen
