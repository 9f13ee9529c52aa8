// The main list's texts: a row for one user and the position counter.
#include "app/main_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

app::UserRecord User(const std::string& user, const std::string& host) {
  app::UserRecord r;
  r.User = user;
  r.Host = host;
  return r;
}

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
      {"17-character user meets the host", User(user16 + "q", "h"),
       " " + user16 + "qh" + std::string(29, ' ')},
      {"long host cut at the interior's edge", User("u", host60),
       " u" + std::string(16, ' ') + host60.substr(0, 32)},
      {"long user widens the row, then is cut", User(host60, "h"), " " + host60.substr(0, 49)},
      {"empty record", User("", ""), std::string(48, ' ')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string row = app::RowText(c.Record);
    EXPECT_EQ(row, c.Expected);
    EXPECT_LE(row.size(), static_cast<std::size_t>(app::kListWidth));
  }
}

TEST(MainListCounter, ThreeDigitsWithLeadingZeros) {
  EXPECT_EQ(app::CounterText(5, 123), "005/123");
  EXPECT_EQ(app::CounterText(19, 25), "019/025");
  EXPECT_EQ(app::CounterText(0, 0), "000/000");
  EXPECT_EQ(app::CounterText(999, 999), "999/999");
  EXPECT_EQ(app::CounterText(1, 999), "001/999");
}

}  // namespace
