// Code page 437: the glyphs of the PC screen that the program draws itself
// (frames, the background's shade, arrows, the clock's blinking dot).
//
// Every one of the 256 codes has a glyph, the graphic forms of the PC screen
// included (0x01..0x1F are the faces, suits, arrows and so on; 0x7F is a
// house). Texts are UTF-8 everywhere else; this table only names glyphs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The Unicode character shown for a CP437 code. Code 0 shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t code);

// The UTF-8 text of a string of CP437 codes ("\xC9\xCD" gives "╔═").
std::string Cp437Text(std::string_view codes);

}  // namespace platform
