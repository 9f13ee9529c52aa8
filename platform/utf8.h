// UTF-8, read one character at a time.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// Reads the character that starts at Pos of Text. A well-formed sequence (the
// shortest form of a Unicode scalar value) sets Ch and returns its length, 1
// to 4. Anything else returns 0 and leaves Ch alone: the byte at Pos starts
// no character, or its sequence is cut short, overlong, a surrogate or beyond
// U+10FFFF. Precondition: Pos < Text.size().
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& ch);

}  // namespace platform
