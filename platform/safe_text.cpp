#include "platform/safe_text.h"

#include "platform/cell_width.h"
#include "platform/utf8.h"

namespace platform {

std::string SafeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t ch = NextCodePoint(text, pos);
    // A byte that is not UTF-8 decodes to an escaped byte of its own.
    if (IsEscapedByte(ch) || IsControl(ch)) {
      AppendUtf8(out, kPlaceholder);
    } else {
      out.append(text, start, pos - start);
    }
  }
  return out;
}

}  // namespace platform
