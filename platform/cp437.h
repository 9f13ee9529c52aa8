// Code page 437: the character set of the screen cells and of the key bytes.
//
// Every one of the 256 codes has a glyph, the graphic forms of the PC screen
// included (0x01..0x1F are the faces, suits, arrows and so on; 0x7F is a
// house). The terminal speaks UTF-8, so output goes through Cp437ToUnicode
// and typed or pasted characters come back through UnicodeToCp437.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The Unicode character shown for a CP437 code. Code 0 shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t code);

// The CP437 code of a Unicode character, or -1 when the code page has none.
// Only printable characters map: ASCII 0x20..0x7E and the upper half of the
// code page (plus a few look-alikes such as Greek beta for sharp s). The
// graphic forms of the control codes never map back, so that a typed
// character can never turn into a control key.
int UnicodeToCp437(char32_t ch);

// Appends Ch encoded as UTF-8. Precondition: Ch is a Unicode scalar value.
void AppendUtf8(std::string& out, char32_t ch);

// Appends the UTF-8 form of the glyph of a CP437 code.
void AppendCp437Glyph(std::string& out, std::uint8_t code);

// Converts UTF-8 text to CP437: control characters below 0x20 are kept as
// they are, characters without a CP437 code and malformed sequences are
// dropped.
std::string Utf8ToCp437(std::string_view text);

}  // namespace platform
