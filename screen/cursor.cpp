// The cursor's shape and visibility, with the shape remembered per thread.
#include <cstdlib>

#include "screen/screen.h"

namespace screen {
namespace {

// The shape HideCursor remembered in this thread (0, 0 until it hid once).
thread_local platform::CursorShape t_remembered{0, 0};

bool IsHideCode(int start, int end) {
  return std::abs(start) > std::abs(end) && (start & 0x20) != 0;
}

}  // namespace

void SetCursorShape(int start, int end) {
  if (IsHideCode(start, end)) {
    platform::SetCursor(false, platform::GetCursorShape());
  } else {
    platform::SetCursor(true, platform::CursorShape{start, end});
  }
}

void HideCursor() {
  if (!platform::CursorVisible()) return;
  t_remembered = platform::GetCursorShape();
  SetCursorShape(0x20, 0);
}

void ShowCursor() {
  if (platform::CursorVisible()) return;
  SetCursorShape(t_remembered.Start, t_remembered.End);
}

}  // namespace screen
