// Quoting of text values as SQL string literals.
#pragma once

#include <string>

namespace clsMySQL {

// The complete literal, enclosed in single quotes, that the server reads back
// as exactly Value: NUL, line feed, carriage return, Ctrl-Z, double quote,
// single quote and backslash are written as a backslash and one character;
// every other byte is copied unchanged. Value and result are texts of at most
// 255 bytes: a value whose quoted form would be longer loses its tail, whole
// characters at a time, and the literal is still closed.
std::string EscapeString(const std::string& value);

}  // namespace clsMySQL
