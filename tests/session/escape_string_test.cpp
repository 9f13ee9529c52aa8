// Quoting values as SQL literals in both escape modes: the literal's form,
// the values that cannot enter a statement, and that the real server reads
// every literal back as exactly the value.
#include "platform/limits.h"
#include "session/clsMySQL.h"
#include "tests/session/session_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace clsMySQL {
namespace {

using namespace std::string_literals;

TEST(EscapeString, BackslashForms) {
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
  for (const auto& c : cases) EXPECT_EQ(EscapeString(c.Value, EscapeMode::Backslash), c.Literal);

  std::string sixtyQuotes = "'";
  for (int i = 0; i < 60; ++i) sixtyQuotes += "\\'";
  sixtyQuotes += "'";
  EXPECT_EQ(sixtyQuotes.size(), 122u);
  EXPECT_EQ(EscapeString(std::string(60, '\''), EscapeMode::Backslash), sixtyQuotes);
}

// With NO_BACKSLASH_ESCAPES a backslash is an ordinary character: quotes are
// doubled and nothing else changes.
TEST(EscapeString, QuotesOnlyForms) {
  const struct {
    std::string Value, Literal;
  } cases[] = {
      {"", "''"},
      {"ab'c", "'ab''c'"},
      {"' or 1=1 #", "''' or 1=1 #'"},
      {"a\\", "'a\\'"},
      {"\\'", "'\\'''"},
      {"\r\n\x1a\"", "'\r\n\x1a\"'"},
      {"''", "''''''"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeString(c.Value, EscapeMode::QuotesOnly), c.Literal);
}

// A literal is never cut, however long the value.
TEST(EscapeString, LongValuesAreNeverCut) {
  for (EscapeMode mode : {EscapeMode::Backslash, EscapeMode::QuotesOnly}) {
    EXPECT_EQ(EscapeString(std::string(3000, '\''), mode).size(), 2u + 6000u);
    EXPECT_EQ(EscapeString(std::string(5000, 'x'), mode), "'" + std::string(5000, 'x') + "'");
  }
}

TEST(EscapeString, ValuesThatCannotEnterAStatement) {
  const LiteralRules backslash{EscapeMode::Backslash, false};
  const LiteralRules quotesOnly{EscapeMode::QuotesOnly, false};
  const LiteralRules ascii{EscapeMode::Backslash, true};
  const struct {
    const char* Name;
    std::string Value;
    LiteralRules Rules;
    LiteralProblem Problem;
  } cases[] = {
      {"plain", "db.example", backslash, LiteralProblem::None},
      {"quotes and backslashes", "\\' or 1=1 #", quotesOnly, LiteralProblem::None},
      {"NUL, backslash mode", "victim\0x"s, backslash, LiteralProblem::HoldsNul},
      {"NUL, quotes only", "victim\0x"s, quotesOnly, LiteralProblem::HoldsNul},
      {"NUL alone", "\0"s, backslash, LiteralProblem::HoldsNul},
      {"UTF-8 where any byte goes", "j\xC3\xBCrgen", backslash, LiteralProblem::None},
      {"UTF-8 where ASCII is needed", "j\xC3\xBCrgen", ascii, LiteralProblem::NotAscii},
      {"gbk lead byte before a backslash", "h\xBF\\", ascii, LiteralProblem::NotAscii},
      {"ASCII where ASCII is needed", "h'\\\"", ascii, LiteralProblem::None},
      {"NUL first", "\0\xBF"s, ascii, LiteralProblem::HoldsNul},
      {"longest", std::string(platform::kMaxValueBytes, 'x'), backslash, LiteralProblem::None},
      {"too long", std::string(platform::kMaxValueBytes + 1, 'x'), backslash,
       LiteralProblem::TooLong},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckLiteral(c.Value, c.Rules), c.Problem) << c.Name;
}

// Every byte value, and values built to break out of the literal, come back
// from the server byte for byte in both escape modes, and nothing after the
// literal is touched.
TEST(EscapeString, RoundTripThroughTheServer) {
  auto session = Open(testsupport::ModernServer());
  ASSERT_TRUE(session);
  std::vector<std::string> values;
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  values.push_back(all.substr(0, 100));
  values.push_back(all.substr(100, 100));
  values.push_back(all.substr(200));
  for (int b = 1; b < 256; ++b) values.push_back(std::string(1, static_cast<char>(b)) + "x");
  values.push_back("x' or '1'='1");
  values.push_back("\\");
  values.push_back("abc\\'");
  values.push_back("'; drop table user; --");
  values.push_back("\r\n\x1a\"'\\");
  values.push_back(std::string(60, '\''));
  values.push_back(std::string(3000, '\'') + "\\");
  for (EscapeMode mode : {EscapeMode::Backslash, EscapeMode::QuotesOnly}) {
    SCOPED_TRACE(mode == EscapeMode::Backslash ? "backslash" : "quotes only");
    session->SQL = {mode == EscapeMode::Backslash ? "set session sql_mode = ''"
                                                  : "set session sql_mode = 'NO_BACKSLASH_ESCAPES'"};
    session->Execute();
    for (const std::string& v : values) {
      SCOPED_TRACE(Hex(v.substr(0, 40)));
      std::string rows =
          Rows(*session, "select hex(binary " + EscapeString(v, mode) + "), 'after'");
      EXPECT_EQ(rows, Hex(v) + "\tafter\n");
    }
  }
  // Backslash mode can carry a NUL byte too (the program never sends one).
  session->SQL = {"set session sql_mode = ''"};
  session->Execute();
  EXPECT_EQ(Rows(*session, "select hex(" + EscapeString("a\0b"s, EscapeMode::Backslash) + ")"),
            "610062\n");
}

}  // namespace
}  // namespace clsMySQL
