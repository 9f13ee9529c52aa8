// Keys as the program reads them: a typed character as its Unicode code
// point, and a key without a character (function keys, cursor keys, Alt
// combinations, some Ctrl combinations) as the PC keyboard's extended code
// (scan-code based, as listed below).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// One key as the program reads it.
//
// A character key has Char set: a Unicode code point. The control keys keep
// their ASCII codes (8 Backspace, 9 Tab, 10 Ctrl-Enter, 13 Enter, 27 Esc,
// 1 to 26 Ctrl with a letter, 19 being Ctrl-S and 20 Ctrl-T); every other
// character is printable (never a C0 or C1 control, DEL, a surrogate or
// beyond U+10FFFF), whether or not it takes one cell on the screen. An
// extended key has Char 0 and its extended code in Ext.
//
// Events that are not keys come as flags of their own beside Paste (Resize);
// a handler that does not know a flag sees an extended key of code 0 and
// ignores it.
struct KeyEvent {
  char32_t Char = 0;      // the character, or 0 for an extended key
  std::uint8_t Ext = 0;   // the extended code when Char is 0
  bool Shift = false;     // a Shift key was held (from the terminal's report)
  bool Paste = false;     // a bracketed paste, delivered as Shift-Ins
  bool Resize = false;    // no key: the terminal's size changed (platform/keyboard.h)
  std::string Text;       // with Paste: the pasted text, UTF-8 as it came
  // The extended key Code.
  bool Is(std::uint8_t code) const { return Char == 0 && Ext == code; }
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// The codes the program compares keys with.
namespace keys {
// Characters.
inline constexpr char32_t Backspace = 8;
inline constexpr char32_t Tab = 9;
inline constexpr char32_t CtrlEnter = 10;
inline constexpr char32_t Enter = 13;
inline constexpr char32_t CtrlS = 19;
inline constexpr char32_t CtrlT = 20;
inline constexpr char32_t Esc = 27;
// Extended codes.
inline constexpr std::uint8_t AltBackspace = 0x0E;
inline constexpr std::uint8_t ShiftTab = 0x0F;
inline constexpr std::uint8_t AltY = 0x15;
inline constexpr std::uint8_t AltX = 0x2D;
inline constexpr std::uint8_t AltC = 0x2E;
inline constexpr std::uint8_t AltV = 0x2F;
inline constexpr std::uint8_t F1 = 0x3B;
inline constexpr std::uint8_t F2 = 0x3C;
inline constexpr std::uint8_t F5 = 0x3F;
inline constexpr std::uint8_t F6 = 0x40;
inline constexpr std::uint8_t F7 = 0x41;
inline constexpr std::uint8_t F8 = 0x42;
inline constexpr std::uint8_t Home = 0x47;
inline constexpr std::uint8_t Up = 0x48;
inline constexpr std::uint8_t PgUp = 0x49;
inline constexpr std::uint8_t Left = 0x4B;
inline constexpr std::uint8_t Right = 0x4D;
inline constexpr std::uint8_t End = 0x4F;
inline constexpr std::uint8_t Down = 0x50;
inline constexpr std::uint8_t PgDn = 0x51;
inline constexpr std::uint8_t Ins = 0x52;
inline constexpr std::uint8_t Del = 0x53;
inline constexpr std::uint8_t CtrlLeft = 0x73;
inline constexpr std::uint8_t CtrlRight = 0x74;
inline constexpr std::uint8_t CtrlIns = 0x92;
}  // namespace keys

// A letter a to z folded to A to Z; every other character as it is.
constexpr char32_t UpperCase(char32_t ch) { return ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch; }

enum class Key {
  Char,  // a character key: its code point goes with it
  Enter, Tab, Esc, Backspace,
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

struct Modifiers {
  bool Shift = false;
  bool Alt = false;
  bool Ctrl = false;
};

// The PC key of Key with Mods; for Key::Char, Ch is the character (letters
// in either case). std::nullopt when the PC keyboard gives nothing for the
// combination (for example Ctrl with a digit, Ctrl and Alt together, or Ctrl
// or Alt with a character outside ASCII); such keys are dropped. A character
// below 0x20 or from DEL to U+009F is no character key.
std::optional<KeyEvent> PcKey(Key key, Modifiers mods, char32_t ch = 0);

}  // namespace platform
