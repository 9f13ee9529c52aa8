// Key input as the dialogs read it: a change of the terminal's size met
// while waiting is dealt with here, and keys are held off while the
// terminal is too small to show what they would act on.
#include <utility>

#include "screen/screen.h"

namespace screen {
namespace {

std::function<void()> g_quit;

// True when Event is not for the caller: a resize (taken in here), or a key
// pressed while the terminal is too small (dropped; Alt-X quits).
bool Absorbed(const KeyEvent& event) {
  if (event.Resize) {
    FollowTerminalSize();
    return true;
  }
  if (!platform::TerminalTooSmall()) return false;
  if (event.Is(keys::AltX) && g_quit) g_quit();
  return true;
}

}  // namespace

KeyEvent GetKey() {
  for (;;) {
    KeyEvent event = platform::GetKey();
    if (!Absorbed(event)) return event;
  }
}

bool KeyAvailable() {
  while (platform::KeyAvailable()) {
    if (!platform::ResizePending() && !platform::TerminalTooSmall()) return true;
    Absorbed(platform::GetKey());  // returns at once: a resize, or a key to drop
  }
  return false;
}

void SetQuitHandler(std::function<void()> quit) { g_quit = std::move(quit); }

}  // namespace screen
