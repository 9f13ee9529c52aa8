#include "platform/safe_text.h"

#include "platform/utf8.h"

namespace platform {
namespace {

bool IsControl(char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F); }

}  // namespace

std::string SafeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t ch = 0;
    const std::size_t length = DecodeUtf8(text, pos, ch);
    if (length == 0) {
      out += kPlaceholder;  // one for each stray byte
      ++pos;
      continue;
    }
    if (IsControl(ch)) {
      out += kPlaceholder;
    } else {
      out.append(text, pos, length);
    }
    pos += length;
  }
  return out;
}

}  // namespace platform
