/*
 * Turns a byte string into a quoted SQL string literal for one of two escape modes, and screens
 * out values that must not be written at all. EscapeString walks the value once: it either doubles
 * single quotes or replaces each byte that EscapeOf names with a backslash pair. CheckLiteral
 * applies its tests in a fixed order: NUL first, then non-ASCII, then length.
 */
#include "session/escape_string.h"

#include "platform/limits.h"

namespace clsMySQL {
namespace {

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

std::string EscapeString(std::string_view value, EscapeMode mode) {
  std::string literal;
  // Room for one escape in every eight bytes plus the two quotes; more escapes only make the
  // string grow again.
  literal.reserve(value.size() + value.size() / 8 + 2);
  literal += '\'';
  for (char ch : value) {
    // In QuotesOnly mode a backslash is copied like any other byte, so "it's" becomes 'it''s'.
    if (mode == EscapeMode::QuotesOnly) {
      if (ch == '\'') literal += '\'';
      literal += ch;
      continue;
    }
    const char e = EscapeOf(ch);
    if (e != 0) {
      literal += '\\';
      literal += e;
    } else {
      literal += ch;
    }
  }
  literal += '\'';
  return literal;
}

LiteralProblem CheckLiteral(std::string_view value, const LiteralRules& rules) {
  if (value.find('\0') != std::string_view::npos) return LiteralProblem::HoldsNul;
  if (rules.AsciiOnly) {
    for (char ch : value) {
      if (static_cast<unsigned char>(ch) >= 0x80) return LiteralProblem::NotAscii;
    }
  }
  if (value.size() > platform::kMaxValueBytes) return LiteralProblem::TooLong;
  return LiteralProblem::None;
}

}  // namespace clsMySQL
