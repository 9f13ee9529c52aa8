// UTF-8, the encoding of every text inside the program.
//
// A text is a byte string that is meant to hold UTF-8, but a text from
// outside (the server, a file, the clipboard) may hold bytes that are not
// UTF-8. Such a byte decodes to a code point of its own, U+DC80 to U+DCFF
// (0xDC00 plus the byte: a surrogate, which valid UTF-8 never yields), and
// encodes back to the same byte. Decoding a text and encoding it again
// therefore gives back every text byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The code point that stands for a byte that is not part of valid UTF-8.
constexpr char32_t EscapedByte(std::uint8_t byte) { return 0xDC00 + byte; }
constexpr bool IsEscapedByte(char32_t ch) { return ch >= 0xDC80 && ch <= 0xDCFF; }

// What the first byte of a UTF-8 sequence says: how many continuation bytes
// follow, the value bits it carries, and the smallest code point a sequence
// of that length may encode (a smaller one is an overlong form). False for
// a byte that starts no sequence of more than one byte (ASCII, a
// continuation byte, C0, C1, F5 to FF).
struct Utf8Lead {
  int Continuations = 0;
  char32_t Bits = 0;
  char32_t Smallest = 0;
};
bool DecodeLead(std::uint8_t byte, Utf8Lead& lead);

// A control character: C0 (below U+0020), DEL (U+007F) or C1 (U+0080 to
// U+009F).
constexpr bool IsControl(char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F); }

// A Unicode scalar value: at most U+10FFFF and no surrogate.
constexpr bool IsScalarValue(char32_t ch) { return ch <= 0x10FFFF && (ch < 0xD800 || ch > 0xDFFF); }

// Decodes the character that starts at Text[Pos] and moves Pos past it: a
// well-formed UTF-8 sequence (no overlong form, no surrogate, at most
// U+10FFFF) gives its code point, any other byte its escape on its own.
// Precondition: Pos < Text.size().
char32_t NextCodePoint(std::string_view text, std::size_t& pos);

// Appends Ch as UTF-8; an escaped byte as that byte. Other surrogates and
// values beyond U+10FFFF are appended as U+FFFD.
void AppendUtf8(std::string& out, char32_t ch);

// A whole text as code points, and back.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

// The number of characters of Text (code points; an escaped byte counts as
// one).
std::size_t CharacterCount(std::string_view text);

// The first Count characters of Text (all of it when it is shorter); never
// splits a character.
std::string FirstCharacters(std::string_view text, std::size_t count);

}  // namespace platform
