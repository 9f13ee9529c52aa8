// The account statements as lines, exactly as the server receives them, and
// that every value of a record enters them only as a quoted literal.
#include "app/account_sql.h"
#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace app {
namespace {

constexpr EscapeMode kBackslash = EscapeMode::Backslash;
constexpr EscapeMode kQuotesOnly = EscapeMode::QuotesOnly;

UserRecord Sample() {
  UserRecord r;
  r.Host = "db.example";
  r.User = "ann";
  r.Password = "pw";
  r.Privs[Select] = true;
  return r;
}

TEST(AccountSql, ExistenceCheck) {
  EXPECT_EQ(ExistenceCheckSql(Sample(), kBackslash),
            (SqlLines{"select * from user where", "host='db.example'", "and user='ann'"}));
}

TEST(AccountSql, InsertGivesSeventeenValuesInColumnOrder) {
  UserRecord r = Sample();
  r.Privs[Alter] = true;
  r.Privs[Shutdown] = true;
  SqlLines expected = {"insert into user values (", "'db.example',", "'ann',", "password('pw'),",
                       "'Y',", "'N',", "'N',", "'N',", "'N',", "'N',", "'N',", "'Y',", "'N',",
                       "'N',", "'N',", "'N',", "'N',", "'Y'", ")"};
  EXPECT_EQ(InsertUserSql(r, kBackslash), expected);
}

// The example of an UPDATE: only the first privilege set, the password
// unchanged.
TEST(AccountSql, UpdateWithoutPasswordLine) {
  SqlLines expected = {"update user set",     "Select_Priv='Y',",    "Insert_Priv='N',",
                       "Update_Priv='N',",    "Delete_Priv='N',",    "Create_Priv='N',",
                       "Drop_Priv='N',",      "Reload_Priv='N',",    "Shutdown_Priv='N',",
                       "Process_Priv='N',",   "File_Priv='N',",      "Grant_Priv='N',",
                       "References_Priv='N',", "Index_Priv='N',",     "Alter_Priv='N'",
                       "where host='db.example'", "and user='ann'"};
  EXPECT_EQ(UpdateUserSql(Sample(), "pw", kBackslash), expected);
}

TEST(AccountSql, UpdateWithPasswordLineOnlyWhenThePasswordDiffersExactly) {
  struct Case {
    std::string Previous;
    bool Line;
  } cases[] = {{"pw", false}, {"PW", true}, {"pw ", true}, {"", true}};
  for (const Case& c : cases) {
    SqlLines lines = UpdateUserSql(Sample(), c.Previous, kBackslash);
    EXPECT_EQ(lines[1] == "password=password('pw'),", c.Line) << c.Previous;
    EXPECT_EQ(lines.size(), c.Line ? 18u : 17u);
  }
  UserRecord blank = Sample();
  blank.Password = "";
  EXPECT_EQ(UpdateUserSql(blank, "*SOMEHASH", kBackslash)[1], "password=password(''),");
}

TEST(AccountSql, Delete) {
  EXPECT_EQ(DeleteUserSql("%", "o'neil", kBackslash),
            (SqlLines{"delete from user where", "host = '%'", "and user = 'o\\'neil'"}));
}

TEST(AccountSql, Flushes) {
  EXPECT_EQ(FlushTablesSql(), SqlLines{"flush tables user"});
  EXPECT_EQ(FlushPrivilegesSql(), SqlLines{"flush privileges"});
}

TEST(AccountSql, TheListAsksForOneRowMoreThanTheTableHolds) {
  EXPECT_EQ(ListUsersSql(), (SqlLines{"select * from user", "order by user,host", "limit 1000"}));
}

// Quotes, backslashes, line breaks and NUL in any text of the record cannot
// end a literal early: each value is exactly one EscapeString literal, in
// the mode asked for.
TEST(AccountSql, EveryValueIsEscapedInTheModeAskedFor) {
  UserRecord r;
  r.Host = "h' or '1'='1";
  r.User = "u\\\"";
  r.Password = std::string("p\n\r\x1a\0x", 6);
  const struct {
    EscapeMode Mode;
    std::string Host, User, Password, Yes;
  } cases[] = {
      {kBackslash, "'h\\' or \\'1\\'=\\'1'", "'u\\\\\\\"'", "'p\\n\\r\\Z\\0x'", "'Y'"},
      {kQuotesOnly, "'h'' or ''1''=''1'", "'u\\\"'", std::string("'p\n\r\x1a\0x'", 8), "'Y'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Mode == kBackslash ? "backslash" : "quotes only");
    EXPECT_EQ(ExistenceCheckSql(r, c.Mode)[1], "host=" + c.Host);
    EXPECT_EQ(ExistenceCheckSql(r, c.Mode)[2], "and user=" + c.User);
    SqlLines insert = InsertUserSql(r, c.Mode);
    EXPECT_EQ(insert[1], c.Host + ",");
    EXPECT_EQ(insert[2], c.User + ",");
    EXPECT_EQ(insert[3], "password(" + c.Password + "),");
    SqlLines update = UpdateUserSql(r, "", c.Mode);
    EXPECT_EQ(update[1], "password=password(" + c.Password + "),");
    EXPECT_EQ(update[update.size() - 2], "where host=" + c.Host);
    EXPECT_EQ(update.back(), "and user=" + c.User);
    EXPECT_EQ(DeleteUserSql(r.Host, r.User, c.Mode)[1], "host = " + c.Host);
    EXPECT_EQ(DeleteUserSql(r.Host, r.User, c.Mode)[2], "and user = " + c.User);
  }
}

// The first field whose value cannot enter a statement is named, with the
// reason; the password only counts when it is sent.
TEST(AccountSql, UnsendableValuesAreNamedWithTheReason) {
  const clsMySQL::LiteralRules any{kBackslash, false};
  const clsMySQL::LiteralRules ascii{kBackslash, true};
  auto rec = [](std::string host, std::string user, std::string password) {
    UserRecord r;
    r.Host = std::move(host);
    r.User = std::move(user);
    r.Password = std::move(password);
    return r;
  };
  using namespace std::string_literals;
  const struct {
    const char* Name;
    UserRecord Rec;
    bool WithPassword;
    clsMySQL::LiteralRules Rules;
    std::string Message;
  } cases[] = {
      {"all fine", rec("h", "u", "p"), true, any, ""},
      {"NUL in the user", rec("h", "victim\0x"s, "p"), true, any,
       "»User« holds a NUL byte, which no statement can carry"},
      {"NUL in the host first", rec("h\0"s, "victim\0x"s, "p"), false, any,
       "»Host« holds a NUL byte, which no statement can carry"},
      {"NUL in a password not sent", rec("h", "u", "p\0"s), false, any, ""},
      {"NUL in a password sent", rec("h", "u", "p\0"s), true, any,
       "»Pass« holds a NUL byte, which no statement can carry"},
      {"high byte where ASCII is needed", rec("h\xBF\\", "u", "p"), true, ascii,
       "»Host« is not plain ASCII: this server's character set could misread it"},
      {"high byte where any byte goes", rec("h\xBF\\", "u", "p"), true, any, ""},
      {"too long", rec("h", std::string(5000, 'u'), "p"), true, any,
       "»User« is longer than 4096 bytes"},
  };
  for (const auto& c : cases) {
    const std::string message = UnsendableValue(c.Rec, c.WithPassword, c.Rules);
    EXPECT_EQ(message, c.Message) << c.Name;
    // Every message fits an ErrorBox on an 80-column screen whole.
    EXPECT_LE(platform::CharacterCount(message), 75u) << c.Name;
  }
}

}  // namespace
}  // namespace app
