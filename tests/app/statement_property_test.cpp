// Statement building as a property: thousands of generated records (every
// byte value, quotes, backslashes, lead bytes of gbk, big5 and sjis before a
// backslash or a quote, lengths 0 to 300), every statement kind, both escape
// modes. A server reading the statement finds exactly one literal per value,
// each reading back as the value, in a statement of the expected shape.
#include "app/account_sql.h"
#include "session/clsMySQL.h"
#include "tests/support/statement_check.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace app {
namespace {

using clsMySQL::CheckLiteral;
using clsMySQL::LiteralProblem;
using clsMySQL::LiteralRules;
using sqltok::Charset;
using sqltok::Escapes;

constexpr int kRecords = 3000;

class ValueMaker {
 public:
  explicit ValueMaker(std::uint32_t seed) : rng_(seed) {}

  std::string Value() {
    const int kind = Pick(100);
    const std::size_t length = kind < 70 ? Pick(21) : kind < 90 ? 20 + Pick(101) : 120 + Pick(181);
    std::string v;
    while (v.size() < length) {
      const int what = Pick(100);
      if (what < 30) {
        static const char kSpecial[] = "'\\\"#-/*;\n\r\x1a\t %_ ";
        v += kSpecial[Pick(sizeof kSpecial - 1)];
      } else if (what < 50) {
        // A lead byte of a multi-byte set, then what it would swallow.
        v += static_cast<char>(0x81 + Pick(0x7E));
        static const char kTrail[] = "\\'\"@a";
        v += kTrail[Pick(sizeof kTrail - 1)];
      } else {
        v += static_cast<char>(Pick(256));
      }
    }
    v.resize(length);
    // One value in fifty holds a NUL byte somewhere.
    if (!v.empty() && Pick(50) == 0) v[Pick(v.size())] = '\0';
    return v;
  }

  UserRecord Record(std::string& previousPassword) {
    UserRecord r;
    r.Host = Value();
    r.User = Value();
    r.Password = Value();
    for (bool& p : r.Privs) p = Pick(2) == 1;
    previousPassword = Pick(2) == 1 ? r.Password : Value();
    return r;
  }

  std::size_t Pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
  }

 private:
  std::mt19937 rng_;
};

Escapes EscapesOf(EscapeMode mode) {
  return mode == EscapeMode::Backslash ? Escapes::Backslash : Escapes::QuotesOnly;
}

// Checks every statement built from Rec against a server in Mode reading
// Cs; returns how many statements were checked.
int CheckAll(const UserRecord& rec, const std::string& previous, EscapeMode mode, Charset cs) {
  UserRecord twin;
  std::string twinPrevious;
  sqltok::HarmlessTwin(rec, previous, twin, twinPrevious);
  const auto built = sqltok::EveryStatement(rec, previous, mode);
  const auto reference = sqltok::EveryStatement(twin, twinPrevious, mode);
  for (std::size_t i = 0; i < built.size(); ++i) {
    const std::string problem = sqltok::Problem(built[i], reference[i], EscapesOf(mode), cs);
    EXPECT_EQ(problem, "") << built[i].Name << ":\n" << built[i].Text;
    if (!problem.empty()) return -1;
  }
  return static_cast<int>(built.size());
}

bool Sendable(const UserRecord& rec, const LiteralRules& rules) {
  return UnsendableValue(rec, true, rules).empty();
}

TEST(StatementProperty, EveryValueIsExactlyOneLiteralInBothEscapeModes) {
  for (EscapeMode mode : {EscapeMode::Backslash, EscapeMode::QuotesOnly}) {
    SCOPED_TRACE(mode == EscapeMode::Backslash ? "backslash" : "quotes only");
    ValueMaker make(mode == EscapeMode::Backslash ? 1 : 2);
    const LiteralRules rules{mode, false};
    int checked = 0, refused = 0;
    for (int n = 0; n < kRecords; ++n) {
      std::string previous;
      const UserRecord rec = make.Record(previous);
      if (!Sendable(rec, rules)) {
        // Only a NUL byte keeps a value of this length out.
        const bool nul = rec.Host.find('\0') != std::string::npos ||
                         rec.User.find('\0') != std::string::npos ||
                         rec.Password.find('\0') != std::string::npos;
        EXPECT_TRUE(nul);
        ++refused;
        continue;
      }
      const int statements = CheckAll(rec, previous, mode, Charset::Utf8);
      ASSERT_GT(statements, 0) << "record " << n;
      checked += statements;
    }
    EXPECT_GT(checked, kRecords * 4) << "most records can be sent";
    EXPECT_GT(refused, 0) << "some records hold a NUL byte";
  }
}

// A server before 4.1 with a multi-byte default character set reads a lead
// byte and the byte after it as one character: only ASCII values pass, and
// those are read right whatever the set.
TEST(StatementProperty, OnOldMultiByteServersOnlyAsciiValuesPass) {
  for (EscapeMode mode : {EscapeMode::Backslash, EscapeMode::QuotesOnly}) {
    ValueMaker make(mode == EscapeMode::Backslash ? 3 : 4);
    const LiteralRules rules{mode, true};
    int checked = 0;
    for (int n = 0; n < kRecords; ++n) {
      std::string previous;
      UserRecord rec = make.Record(previous);
      // Keep many records ASCII: clear the high bit of two in three.
      if (make.Pick(3) != 0) {
        for (std::string* v : {&rec.Host, &rec.User, &rec.Password}) {
          for (char& c : *v) c = static_cast<char>(c & 0x7F);
        }
      }
      bool high = false;
      for (const std::string* v : {&rec.Host, &rec.User, &rec.Password}) {
        for (char c : *v) high = high || static_cast<unsigned char>(c) >= 0x80;
      }
      if (!Sendable(rec, rules)) continue;
      EXPECT_FALSE(high) << "a byte of 0x80 or more passed";
      const Charset sets[] = {Charset::Gbk, Charset::Big5, Charset::Sjis};
      ASSERT_GT(CheckAll(rec, previous, mode, sets[n % 3]), 0) << "record " << n;
      ++checked;
    }
    EXPECT_GT(checked, kRecords / 3);
  }
}

// The check finds each of the ways in which values once changed a statement.
TEST(StatementProperty, TheCheckFindsWhatOnceWentWrong) {
  UserRecord rec;
  rec.User = "' or 1=1 #";
  const auto deleteOf = [](const UserRecord& r, EscapeMode mode) {
    return sqltok::EveryStatement(r, r.Password, mode)[3];
  };
  UserRecord twin;
  std::string twinPrevious;
  sqltok::HarmlessTwin(rec, rec.Password, twin, twinPrevious);
  const sqltok::BuiltStatement reference = deleteOf(twin, EscapeMode::Backslash);

  // A gbk lead byte before the escaping backslash.
  rec.Host = "h\xBF\\";
  EXPECT_NE(sqltok::Problem(deleteOf(rec, EscapeMode::Backslash), reference, Escapes::Backslash,
                            Charset::Gbk),
            "");
  EXPECT_EQ(CheckLiteral(rec.Host, LiteralRules{EscapeMode::Backslash, true}),
            LiteralProblem::NotAscii);

  // Backslash escapes sent to a server in NO_BACKSLASH_ESCAPES.
  rec.Host = "h";
  EXPECT_NE(sqltok::Problem(deleteOf(rec, EscapeMode::Backslash), reference, Escapes::QuotesOnly,
                            Charset::Utf8),
            "");
  EXPECT_EQ(sqltok::Problem(deleteOf(rec, EscapeMode::QuotesOnly), reference, Escapes::QuotesOnly,
                            Charset::Utf8),
            "");

  // Lines cut at 255 bytes, as they once were.
  rec.Host = std::string(250, 'h');
  sqltok::BuiltStatement cut = deleteOf(rec, EscapeMode::Backslash);
  std::string joined;
  for (const std::string& line : DeleteUserSql(rec.Host, rec.User, EscapeMode::Backslash)) {
    joined += (line + " ").substr(0, 255);
  }
  cut.Text = joined;
  EXPECT_NE(sqltok::Problem(cut, reference, Escapes::Backslash, Charset::Utf8), "");

  // A value taken as a C string, up to its NUL byte.
  rec.Host = "h";
  rec.User = std::string("victim\0x", 8);
  sqltok::BuiltStatement shortened = deleteOf(rec, EscapeMode::Backslash);
  shortened.Values[1] = "victim";
  EXPECT_EQ(sqltok::Problem(shortened, reference, Escapes::Backslash, Charset::Utf8),
            "literal 1 reads otherwise");
}

}  // namespace
}  // namespace app
