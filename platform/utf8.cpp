#include "platform/utf8.h"

namespace platform {

std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& ch) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) {
    ch = lead;
    return 1;
  }
  // The sequence's length, the bits the lead byte carries, and the range of
  // its second byte (which rules out overlong forms, surrogates and values
  // beyond U+10FFFF in one test).
  std::size_t length;
  char32_t value;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - pos < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[pos + i]);
    if (b < low || b > high) return 0;
    low = 0x80;
    high = 0xBF;
    value = (value << 6) | (b & 0x3Fu);
  }
  ch = value;
  return length;
}

}  // namespace platform
