// The PC keyboard's key codes: what a key with its modifiers delivers to the
// program, as a character code or as an extended key (0 followed by the
// scan-code based extended code).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// One key as the program reads it.
struct KeyEvent {
  std::uint8_t Code = 0;  // the character code, or 0 for an extended key
  std::uint8_t Ext = 0;   // the extended code when Code is 0
  bool Shift = false;     // a Shift key was held (from the terminal's report)
  bool Paste = false;     // a bracketed paste, delivered as Shift-Ins
  std::string Text;       // with Paste: the pasted text as UTF-8
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

enum class Key {
  Char,  // a character key: its code goes with it
  Enter, Tab, Esc, Backspace,
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

struct Modifiers {
  bool Shift = false;
  bool Alt = false;
  bool Ctrl = false;
};

// The PC code of Key with Mods; for Key::Char, Ch is the character (CP437,
// letters in either case). std::nullopt when the PC keyboard gives nothing
// for the combination (for example Ctrl with a digit, or Ctrl and Alt
// together); such keys are dropped.
std::optional<KeyEvent> PcKey(Key key, Modifiers mods, std::uint8_t ch = 0);

}  // namespace platform
