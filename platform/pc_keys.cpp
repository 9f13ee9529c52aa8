/*
 * Turns a decoded terminal key and its modifiers into the PC keyboard form the program reads.
 * PcKey dispatches on the key: CharKey handles typed characters, FunctionKey derives the F1 to F12
 * codes by offset, and the kGrey table covers the cursor and editing keys. Character and Extended
 * build the two kinds of KeyEvent: a code point with Ext 0, or Char 0 with an extended code. A
 * combination the PC keyboard lacks, such as Ctrl and Alt together, yields std::nullopt so the
 * caller drops it.
 */
#include "platform/pc_keys.h"

#include "platform/utf8.h"

namespace platform {
namespace {

KeyEvent Character(char32_t ch, bool shift) {
  KeyEvent e;
  e.Char = ch;
  e.Shift = shift;
  return e;
}

KeyEvent Extended(std::uint8_t ext, bool shift) {
  KeyEvent e;
  e.Char = 0;
  e.Ext = ext;
  e.Shift = shift;
  return e;
}

// Extended codes of the grey keys: plain (also with Shift), with Ctrl, with Alt.
struct GreyKey {
  Key K;
  // Shift has no column of its own: the plain code goes out with the Shift flag set instead.
  std::uint8_t Plain, Ctrl, Alt;
};
constexpr GreyKey kGrey[] = {
    {Key::Home, keys::Home, 0x77, 0x97},
    {Key::Up, keys::Up, 0x8D, 0x98},
    {Key::PageUp, keys::PgUp, 0x84, 0x99},
    {Key::Left, keys::Left, keys::CtrlLeft, 0x9B},
    {Key::Right, keys::Right, keys::CtrlRight, 0x9D},
    {Key::End, keys::End, 0x75, 0x9F},
    {Key::Down, keys::Down, 0x91, 0xA0},
    {Key::PageDown, keys::PgDn, 0x76, 0xA1},
    {Key::Insert, keys::Ins, keys::CtrlIns, 0xA2},
    {Key::Delete, keys::Del, 0x93, 0xA3},
};

// Scan codes of the letters A..Z, which Alt+letter delivers.
constexpr std::uint8_t kLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};
// The table's entries for c, v, x and y must equal the keys constants, so the Alt+letter lookup in
// CharKey yields the codes the program compares keys with.
static_assert(kLetterScan['c' - 'a'] == keys::AltC && kLetterScan['v' - 'a'] == keys::AltV &&
              kLetterScan['x' - 'a'] == keys::AltX && kLetterScan['y' - 'a'] == keys::AltY);

// F1 to F10 take consecutive codes.
static_assert(keys::F2 == keys::F1 + 1 && keys::F5 == keys::F1 + 4 && keys::F6 == keys::F1 + 5 &&
              keys::F7 == keys::F1 + 6 && keys::F8 == keys::F1 + 7);

// N runs from 1 to 12, and each modifier has its own base: F3 with Ctrl gives 0x5E + 2 = 0x60, and
// F12 plain gives 0x85 + 1 = 0x86. Alt wins over Ctrl, and Ctrl wins over Shift. With Alt or Ctrl,
// Shift is kept only as the flag.
std::optional<KeyEvent> FunctionKey(int n, Modifiers m) {
  // F1..F10: 0x3B.., Shift 0x54.., Ctrl 0x5E.., Alt 0x68..; F11 and F12 apart.
  std::uint8_t plain, shift, ctrl, alt;
  if (n <= 10) {
    plain = static_cast<std::uint8_t>(keys::F1 + n - 1);
    shift = static_cast<std::uint8_t>(0x54 + n - 1);
    ctrl = static_cast<std::uint8_t>(0x5E + n - 1);
    alt = static_cast<std::uint8_t>(0x68 + n - 1);
  } else {
    plain = static_cast<std::uint8_t>(0x85 + n - 11);
    shift = static_cast<std::uint8_t>(0x87 + n - 11);
    ctrl = static_cast<std::uint8_t>(0x89 + n - 11);
    alt = static_cast<std::uint8_t>(0x8B + n - 11);
  }
  if (m.Ctrl && m.Alt) return std::nullopt;
  if (m.Alt) return Extended(alt, m.Shift);
  if (m.Ctrl) return Extended(ctrl, m.Shift);
  if (m.Shift) return Extended(shift, true);
  return Extended(plain, false);
}

std::optional<KeyEvent> CharKey(char32_t ch, Modifiers m) {
  bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
  if (m.Ctrl && m.Alt) return std::nullopt;
  if (m.Ctrl) {
    // Keeping the low five bits folds both cases: 'c' (0x63) and 'C' (0x43) both give 3.
    if (letter) return Character(ch & 0x1F, m.Shift);
    switch (ch) {
      case '[': return Character(27, m.Shift);
      case '\\': return Character(28, m.Shift);
      case ']': return Character(29, m.Shift);
      case '^': return Character(30, m.Shift);
      case '_': return Character(31, m.Shift);
      default: return std::nullopt;  // Ctrl-@ and Ctrl-Space would be 0
    }
  }
  if (m.Alt) {
    // ORing 0x20 lowers an ASCII capital, so 'C' and 'c' both index entry 2.
    if (letter) return Extended(kLetterScan[(ch | 0x20) - 'a'], m.Shift);
    // The digits '1' to '9' take consecutive codes from 0x78, so '3' gives 0x7A. '0', '-' and '='
    // follow at 0x81 to 0x83.
    if (ch >= '1' && ch <= '9') return Extended(static_cast<std::uint8_t>(0x78 + ch - '1'), m.Shift);
    if (ch == '0') return Extended(0x81, m.Shift);
    if (ch == '-') return Extended(0x82, m.Shift);
    if (ch == '=') return Extended(0x83, m.Shift);
    return std::nullopt;
  }
  // Without Ctrl or Alt, control characters and values that are not scalar values are refused,
  // which keeps the KeyEvent rule that Char is printable. Shift folds only a to z.
  if (IsControl(ch)) return std::nullopt;
  if (!IsScalarValue(ch)) return std::nullopt;
  if (m.Shift) ch = UpperCase(ch);
  return Character(ch, m.Shift);
}

}  // namespace

std::optional<KeyEvent> PcKey(Key key, Modifiers m, char32_t ch) {
  switch (key) {
    case Key::Char:
      return CharKey(ch, m);
    case Key::Enter:
      // Ctrl picks 10 over 13, so Ctrl-Enter stays a character. Alt-Enter becomes an extended key
      // unless Ctrl is held too.
      if (m.Alt) return m.Ctrl ? std::nullopt : std::optional(Extended(0x1C, m.Shift));
      return Character(m.Ctrl ? 10 : 13, m.Shift);
    case Key::Tab:
      if (m.Ctrl && m.Alt) return std::nullopt;
      if (m.Alt) return Extended(0xA5, m.Shift);
      if (m.Ctrl) return Extended(0x94, m.Shift);
      if (m.Shift) return Extended(keys::ShiftTab, true);
      return Character(9, false);
    case Key::Esc:
      if (m.Alt) return m.Ctrl ? std::nullopt : std::optional(Extended(0x01, m.Shift));
      return Character(27, m.Shift);
    case Key::Backspace:
      if (m.Alt) return m.Ctrl ? std::nullopt : std::optional(Extended(keys::AltBackspace, m.Shift));
      return Character(8, m.Shift);
    case Key::F1: case Key::F2: case Key::F3: case Key::F4: case Key::F5: case Key::F6:
    case Key::F7: case Key::F8: case Key::F9: case Key::F10: case Key::F11: case Key::F12:
      // This relies on F1 to F12 being consecutive in Key: Key::F5 gives n = 5.
      return FunctionKey(static_cast<int>(key) - static_cast<int>(Key::F1) + 1, m);
    default:
      break;
  }
  // The keys left over are the ten grey keys, found by a linear scan of kGrey.
  for (const GreyKey& g : kGrey) {
    if (g.K != key) continue;
    if (m.Ctrl && m.Alt) return std::nullopt;
    if (m.Alt) return Extended(g.Alt, m.Shift);
    if (m.Ctrl) return Extended(g.Ctrl, m.Shift);
    return Extended(g.Plain, m.Shift);
  }
  return std::nullopt;
}

}  // namespace platform
