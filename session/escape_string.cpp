#include "session/escape_string.h"

namespace clsMySQL {
namespace {

constexpr std::size_t kMaxText = 255;

// The character written after the backslash, or 0 when Ch is copied as is.
char EscapeOf(char ch) {
  switch (ch) {
    case '\0': return '0';
    case '\n': return 'n';
    case '\r': return 'r';
    case '\x1a': return 'Z';
    case '"': return '"';
    case '\'': return '\'';
    case '\\': return '\\';
    default: return 0;
  }
}

}  // namespace

std::string EscapeString(const std::string& value) {
  // The body has room for 253 bytes between the two quotes. A value that
  // does not fit is cut before the first character whose (escaped) form no
  // longer fits: the literal is always closed and never ends in a lone
  // backslash, so that no value can run on into the rest of a statement.
  constexpr std::size_t kMaxBody = kMaxText - 2;
  std::string body;
  std::size_t n = value.size() < kMaxText ? value.size() : kMaxText;
  for (std::size_t i = 0; i < n; ++i) {
    char e = EscapeOf(value[i]);
    std::size_t needed = e != 0 ? 2 : 1;
    if (body.size() + needed > kMaxBody) break;
    if (e != 0) {
      body += '\\';
      body += e;
    } else {
      body += value[i];
    }
  }
  return "'" + body + "'";
}

}  // namespace clsMySQL
