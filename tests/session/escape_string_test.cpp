// Quoting values as SQL literals: the literal's form, and that the real
// server reads every literal back as exactly the value.
#include "session/clsMySQL.h"
#include "tests/session/session_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace clsMySQL {
namespace {

using namespace std::string_literals;

TEST(EscapeString, Forms) {
  const struct {
    std::string Value, Literal;
  } cases[] = {
      {"", "''"},
      {"ab'c", "'ab\\'c'"},
      {"\r\n", "'\\r\\n'"},
      {"a\\b", "'a\\\\b'"},
      {"say \"hi\"", "'say \\\"hi\\\"'"},
      {"\x1a\0"s, "'\\Z\\0'"},
      {"\t\x82\x01\xff", "'\t\x82\x01\xff'"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeString(c.Value), c.Literal);

  std::string sixtyQuotes = "'";
  for (int i = 0; i < 60; ++i) sixtyQuotes += "\\'";
  sixtyQuotes += "'";
  EXPECT_EQ(sixtyQuotes.size(), 122u);
  EXPECT_EQ(EscapeString(std::string(60, '\'')), sixtyQuotes);
}

TEST(EscapeString, TooLongValueStillGivesAClosedLiteral) {
  // 200 quotes would need 400 bytes: the literal keeps whole pairs only.
  std::string lit = EscapeString(std::string(200, '\''));
  ASSERT_LE(lit.size(), 255u);
  EXPECT_EQ(lit.front(), '\'');
  EXPECT_EQ(lit.back(), '\'');
  std::string body = lit.substr(1, lit.size() - 2);
  EXPECT_EQ(body.size() % 2, 0u);
  for (size_t i = 0; i < body.size(); i += 2) EXPECT_EQ(body.substr(i, 2), "\\'");
  // A long plain value is cut to the 253 bytes that fit.
  EXPECT_EQ(EscapeString(std::string(255, 'x')), "'" + std::string(253, 'x') + "'");
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Every byte value, and values built to break out of the literal, come back
// from the server byte for byte, and nothing after the literal is touched.
TEST(EscapeString, RoundTripThroughTheServer) {
  auto session = Open(testsupport::ModernServer());
  ASSERT_TRUE(session);
  std::vector<std::string> values;
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  values.push_back(all.substr(0, 100));
  values.push_back(all.substr(100, 100));
  values.push_back(all.substr(200));
  for (int b = 0; b < 256; ++b) values.push_back(std::string(1, static_cast<char>(b)) + "x");
  values.push_back("x' or '1'='1");
  values.push_back("\\");
  values.push_back("abc\\'");
  values.push_back("'; drop table user; --");
  values.push_back("\r\n\x1a\0\"'\\"s);
  values.push_back(std::string(60, '\''));
  for (const std::string& v : values) {
    SCOPED_TRACE(Hex(v));
    std::string rows = Rows(*session, "select hex(" + EscapeString(v) + "), 'after'");
    EXPECT_EQ(rows, Hex(v) + "\tafter\n");
  }
}

}  // namespace
}  // namespace clsMySQL
