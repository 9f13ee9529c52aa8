/*
 * Converts between UTF-8 bytes and code points so that any byte string round-trips. NextCodePoint
 * decodes one well-formed sequence, or turns a single bad byte into its escape; AppendUtf8
 * reverses either. The whole-text, counting and prefix functions are loops over these two.
 * DecodeLead supplies the sequence length, value bits and overlong bound that NextCodePoint
 * checks.
 */
#include "platform/utf8.h"

namespace platform {

bool DecodeLead(std::uint8_t byte, Utf8Lead& lead) {
  if (byte >= 0xC2 && byte <= 0xDF) {
    lead = Utf8Lead{1, static_cast<char32_t>(byte & 0x1F), 0x80};
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    lead = Utf8Lead{2, static_cast<char32_t>(byte & 0x0F), 0x800};
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    lead = Utf8Lead{3, static_cast<char32_t>(byte & 0x07), 0x10000};
  } else {
    return false;
  }
  return true;
}

char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  auto first = static_cast<std::uint8_t>(text[pos]);
  if (first < 0x80) {
    ++pos;
    return first;
  }
  Utf8Lead lead;
  auto need = 0u;
  if (DecodeLead(first, lead)) need = static_cast<unsigned>(lead.Continuations);
  // Not a lead byte, or a sequence cut short by the end of the text.
  if (need == 0 || text.size() - pos <= need) {
    ++pos;
    return EscapedByte(first);
  }
  char32_t value = lead.Bits;
  for (unsigned i = 1; i <= need; ++i) {
    auto b = static_cast<std::uint8_t>(text[pos + i]);
    if ((b & 0xC0) != 0x80) {
      // Only the lead byte is consumed, so the bytes after it are decoded again as characters of
      // their own.
      ++pos;
      return EscapedByte(first);
    }
    value = (value << 6) | (b & 0x3F);
  }
  // Catches overlong forms and surrogates. E0 80 80 gives 0, below 0x800; ED A0 80 gives U+D800.
  // Each escapes its lead byte.
  if (value < lead.Smallest || !IsScalarValue(value)) {
    ++pos;
    return EscapedByte(first);
  }
  pos += need + 1;
  return value;
}

void AppendUtf8(std::string& out, char32_t ch) {
  if (IsEscapedByte(ch)) {
    // The escape range U+DC80 to U+DCFF maps back to the bytes 0x80 to 0xFF.
    out += static_cast<char>(ch - 0xDC00);
    return;
  }
  if (!IsScalarValue(ch)) ch = 0xFFFD;
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  // Each byte yields at most one code point, so this is an upper bound.
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) out += NextCodePoint(text, pos);
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t ch : text) AppendUtf8(out, ch);
  return out;
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  // Each character, escaped byte or not, advances pos by at least one byte, so the loop ends.
  for (std::size_t pos = 0; pos < text.size(); ++count) NextCodePoint(text, pos);
  return count;
}

std::string FirstCharacters(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < count && pos < text.size(); ++n) NextCodePoint(text, pos);
  return std::string(text.substr(0, pos));
}

}  // namespace platform
