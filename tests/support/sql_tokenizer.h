// A small SQL tokenizer of our own, for checking built statements the way a
// server reads them: string literals decoded by the server's escape mode,
// multi-byte characters of the connection's character set read as one, and
// comments, which a built statement never holds, reported as tokens of
// their own. Header only: the tests and the fuzz targets share it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sqltok {

// How the server reads backslashes in literals.
enum class Escapes { Backslash, QuotesOnly };

// The character set the server reads the statement in. Utf8 (and every
// single-byte set) has no character with a byte below 0x80 after its first;
// in the others a lead byte takes the next byte with it, 0x5C (backslash)
// among the bytes it may take.
enum class Charset { Utf8, Gbk, Big5, Sjis };

enum class Kind {
  Word,     // keyword, identifier or number
  Symbol,   // one punctuation byte
  Literal,  // a quoted string; Text holds its decoded value
  Comment,  // #, -- or /* */: never part of a statement the program builds
};

struct Token {
  Kind Type;
  std::string Text;
  bool operator==(const Token&) const = default;
};

// The length of the character starting at Pos: 2 for a lead byte and a
// byte it takes with it, else 1.
inline std::size_t CharLength(std::string_view s, std::size_t pos, Charset cs) {
  if (pos + 1 >= s.size()) return 1;
  const auto lead = static_cast<unsigned char>(s[pos]);
  const auto next = static_cast<unsigned char>(s[pos + 1]);
  switch (cs) {
    case Charset::Utf8:
      return 1;
    case Charset::Gbk:
      return lead >= 0x81 && lead <= 0xFE && next >= 0x40 && next <= 0xFE && next != 0x7F ? 2 : 1;
    case Charset::Big5:
      return lead >= 0xA1 && lead <= 0xF9 &&
                     ((next >= 0x40 && next <= 0x7E) || (next >= 0xA1 && next <= 0xFE))
                 ? 2
                 : 1;
    case Charset::Sjis:
      return ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && next >= 0x40 &&
                     next <= 0xFC && next != 0x7F
                 ? 2
                 : 1;
  }
  return 1;
}

// What a backslash and the character after it mean inside a literal.
inline std::string Unescape(char ch) {
  switch (ch) {
    case '0': return std::string(1, '\0');
    case 'n': return "\n";
    case 'r': return "\r";
    case 't': return "\t";
    case 'b': return "\b";
    case 'Z': return "\x1a";
    case '%': return "\\%";  // kept with its backslash, for LIKE
    case '_': return "\\_";
    default: return std::string(1, ch);
  }
}

// The tokens of Sql, or none when a literal or a comment is not closed.
inline std::optional<std::vector<Token>> Tokenize(std::string_view sql, Escapes escapes,
                                                  Charset cs) {
  std::vector<Token> out;
  std::size_t i = 0;
  const auto isWordByte = [](unsigned char b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
           b == '_' || b == '$' || b >= 0x80;
  };
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
    } else if (c == '\'' || c == '"') {
      std::string value;
      ++i;
      bool closed = false;
      while (i < sql.size()) {
        const std::size_t n = CharLength(sql, i, cs);
        if (n == 2) {
          value.append(sql.substr(i, 2));
          i += 2;
        } else if (sql[i] == '\\' && escapes == Escapes::Backslash && i + 1 < sql.size()) {
          const std::size_t m = CharLength(sql, i + 1, cs);
          if (m == 2) {
            value.append(sql.substr(i + 1, 2));
          } else {
            value += Unescape(sql[i + 1]);
          }
          i += 1 + m;
        } else if (sql[i] == c) {
          if (i + 1 < sql.size() && sql[i + 1] == c) {
            value += c;
            i += 2;
          } else {
            ++i;
            closed = true;
            break;
          }
        } else {
          value += sql[i];
          ++i;
        }
      }
      if (!closed) return std::nullopt;
      out.push_back({Kind::Literal, value});
    } else if (c == '#' || (c == '-' && sql.substr(i, 3) == "-- ")) {
      const std::size_t end = sql.find('\n', i);
      out.push_back({Kind::Comment, std::string(sql.substr(i, end - i))});
      i = end == std::string_view::npos ? sql.size() : end + 1;
    } else if (c == '/' && sql.substr(i, 2) == "/*") {
      const std::size_t end = sql.find("*/", i + 2);
      if (end == std::string_view::npos) return std::nullopt;
      out.push_back({Kind::Comment, std::string(sql.substr(i, end + 2 - i))});
      i = end + 2;
    } else if (isWordByte(static_cast<unsigned char>(c))) {
      std::size_t j = i;
      while (j < sql.size() && isWordByte(static_cast<unsigned char>(sql[j]))) ++j;
      out.push_back({Kind::Word, std::string(sql.substr(i, j - i))});
      i = j;
    } else {
      out.push_back({Kind::Symbol, std::string(1, c)});
      ++i;
    }
  }
  return out;
}

// The decoded literals of Tokens, in order.
inline std::vector<std::string> Literals(const std::vector<Token>& tokens) {
  std::vector<std::string> out;
  for (const Token& t : tokens) {
    if (t.Type == Kind::Literal) out.push_back(t.Text);
  }
  return out;
}

// Tokens with every literal's text blanked: the statement's shape.
inline std::vector<Token> Shape(std::vector<Token> tokens) {
  for (Token& t : tokens) {
    if (t.Type == Kind::Literal) t.Text.clear();
  }
  return tokens;
}

}  // namespace sqltok
