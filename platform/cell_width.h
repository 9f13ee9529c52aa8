// What a screen cell shows for the character it holds.
//
// Every character of a text takes one cell on our screen. A character that
// the terminal would not show in exactly one cell (a combining mark or other
// zero-width character, an East Asian wide character, a control character,
// an unassigned code point, a byte that is not UTF-8) is drawn as a
// placeholder instead: U+FFFD REPLACEMENT CHARACTER in reverse video. So
// the screen's columns stay where the program put them, the text behind the
// placeholder is kept exactly, and no character in a cell can ever reach
// the terminal as a control.
#pragma once

namespace platform {

// The glyph drawn for a character that does not take one cell.
inline constexpr char32_t kPlaceholder = 0xFFFD;

// True when a terminal shows Ch in exactly one cell: printable ASCII and
// every assigned character of one column (East Asian ambiguous characters
// such as the box-drawing ones included). False for the C0 and C1 controls,
// DEL, 0, combining and other zero-width characters, wide and fullwidth
// characters, surrogates (escaped bytes among them), private use and
// unassigned code points, and anything beyond U+10FFFF.
bool TakesOneCell(char32_t ch);

// What is drawn for a cell holding Ch.
struct Glyph {
  char32_t Shown;  // Ch, or kPlaceholder
  bool Marked;     // drawn in reverse video: Shown stands for another character
};
Glyph GlyphOf(char32_t ch);

}  // namespace platform
