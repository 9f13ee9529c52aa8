// The main list's texts: a row for one user and the position counter.
#include "app/main_list.h"
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Joins n copies of s; an n of zero or less gives an empty string.
std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A record with only User and Host set, so the row text depends on those two fields alone.
app::UserRecord User(const std::string& user, const std::string& host) {
  app::UserRecord r;
  r.User = user;
  r.Host = host;
  return r;
}

// The expected rows are a leading blank, the user in 17 cells and the host in 30: for
// root@localhost that is 1 + 4 + 13 blanks + 9 + 21 blanks = 48 cells. Longer values run past 48:
// a host is shown whole up to 32 characters, and beyond that it is cut to 31 plus the mark.
TEST(MainListRow, UserPaddedTo17AndHostTo30AfterOneBlank) {
  const std::string user16 = "abcdefghijklmnop";
  const std::string host30 = "h23456789012345678901234567890";
  const std::string host60 = host30 + "x23456789012345678901234567890";
  const struct {
    const char* Name;
    app::UserRecord Record;
    std::string Expected;
  } cases[] = {
      {"short values", User("root", "localhost"),
       " root" + std::string(13, ' ') + "localhost" + std::string(21, ' ')},
      {"16-character user: one blank before the host", User(user16, "%"),
       " " + user16 + " %" + std::string(29, ' ')},
      {"30-character host fills the row to 48", User("u", host30),
       " u" + std::string(16, ' ') + host30},
      {"17-character user: cut with a mark, a blank before the host", User(user16 + "q", "h"),
       " " + user16.substr(0, 15) + "\u2026 h" + std::string(29, ' ')},
      {"32-character host: shown whole to the interior's edge", User("u", host30 + "xy"),
       " u" + std::string(16, ' ') + host30 + "xy"},
      {"long host cut with a mark at the interior's edge", User("u", host60),
       " u" + std::string(16, ' ') + host60.substr(0, 31) + "\u2026"},
      {"long user and host", User(host60, host60),
       " " + host60.substr(0, 15) + "\u2026 " + host60.substr(0, 31) + "\u2026"},
      {"characters, not bytes", User("j\u00FCrgen", "\u65E5\u672C"),
       " j\u00FCrgen" + std::string(11, ' ') + "\u65E5\u672C" + std::string(28, ' ')},
      {"a 16-character name of two-byte characters", User(Times("\u010D", 16), "h"),
       " " + Times("\u010D", 16) + " h" + std::string(29, ' ')},
      {"empty record", User("", ""), std::string(48, ' ')},
  };
  // Cells are counted, not bytes, so the two-byte and wide characters must also stay within
  // kListWidth.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string row = app::RowText(c.Record);
    EXPECT_EQ(row, c.Expected);
    EXPECT_LE(screen::TextCells(row), app::kListWidth);
  }
}

// Both numbers are zero-padded to three digits, so 5 of 123 reads 005/123.
TEST(MainListCounter, ThreeDigitsWithLeadingZeros) {
  EXPECT_EQ(app::CounterText(5, 123), "005/123");
  EXPECT_EQ(app::CounterText(19, 25), "019/025");
  EXPECT_EQ(app::CounterText(0, 0), "000/000");
  EXPECT_EQ(app::CounterText(999, 999), "999/999");
  EXPECT_EQ(app::CounterText(1, 999), "001/999");
}

}  // namespace
