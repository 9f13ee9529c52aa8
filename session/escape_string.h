// Quoting of text values as SQL string literals, the only way a value enters
// a statement, and the values that cannot enter one.
#pragma once

#include <string>
#include <string_view>

namespace clsMySQL {

// How the server reads a backslash inside a string literal.
enum class EscapeMode {
  Backslash,   // as the start of an escape (the servers' default)
  QuotesOnly,  // as itself (sql_mode NO_BACKSLASH_ESCAPES): a doubled quote is the only escape
};

// The complete literal, enclosed in single quotes, that a server in Mode
// reads back as exactly Value, whatever its length; never cut.
// - Backslash: NUL, line feed, carriage return, Ctrl-Z, double quote,
//   single quote and backslash are written as a backslash and one
//   character (0, n, r, Z, ", ', \); every other byte is copied.
// - QuotesOnly: every single quote is doubled; every other byte is copied.
// Bytes stay bytes: the connection's character set must be one in which no
// byte below 0x80 is part of a longer character (UTF-8 and the single-byte
// sets), or Value must be ASCII. CheckLiteral tells whether Value may be
// written at all.
std::string EscapeString(std::string_view value, EscapeMode mode);

// What keeps a value out of a statement.
enum class LiteralProblem {
  None,
  HoldsNul,  // a statement is a zero-terminated text, and QuotesOnly has no escape for NUL
  NotAscii,  // a byte of 0x80 or more where the connection needs ASCII
  TooLong,   // longer than platform::kMaxValueBytes
};

// What the connection asks of a literal.
struct LiteralRules {
  EscapeMode Mode = EscapeMode::Backslash;
  // The connection's character set may read a byte of 0x80 or more together
  // with the byte after it (see protocol::NeedsAsciiValues).
  bool AsciiOnly = false;
};

// Whether Value can enter a statement under Rules; the first problem found,
// in the order of LiteralProblem. A NUL byte is refused in both modes, so
// that a value means the same whichever mode the server is in.
LiteralProblem CheckLiteral(std::string_view value, const LiteralRules& rules);

}  // namespace clsMySQL
