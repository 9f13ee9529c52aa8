// The account statements as lines, exactly as the server receives them, and
// that every value of a record enters them only as a quoted literal.
#include "app/account_sql.h"

#include <gtest/gtest.h>

namespace app {
namespace {

UserRecord Sample() {
  UserRecord r;
  r.Host = "db.example";
  r.User = "ann";
  r.Password = "pw";
  r.Privs[Select] = true;
  return r;
}

TEST(AccountSql, ExistenceCheck) {
  EXPECT_EQ(ExistenceCheckSql(Sample()),
            (SqlLines{"select * from user where", "host='db.example'", "and user='ann'"}));
}

TEST(AccountSql, InsertGivesSeventeenValuesInColumnOrder) {
  UserRecord r = Sample();
  r.Privs[Alter] = true;
  r.Privs[Shutdown] = true;
  SqlLines expected = {"insert into user values (", "'db.example',", "'ann',", "password('pw'),",
                       "'Y',", "'N',", "'N',", "'N',", "'N',", "'N',", "'N',", "'Y',", "'N',",
                       "'N',", "'N',", "'N',", "'N',", "'Y'", ")"};
  EXPECT_EQ(InsertUserSql(r), expected);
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
  EXPECT_EQ(UpdateUserSql(Sample(), "pw"), expected);
}

TEST(AccountSql, UpdateWithPasswordLineOnlyWhenThePasswordDiffersExactly) {
  struct Case {
    std::string Previous;
    bool Line;
  } cases[] = {{"pw", false}, {"PW", true}, {"pw ", true}, {"", true}};
  for (const Case& c : cases) {
    SqlLines lines = UpdateUserSql(Sample(), c.Previous);
    EXPECT_EQ(lines[1] == "password=password('pw'),", c.Line) << c.Previous;
    EXPECT_EQ(lines.size(), c.Line ? 18u : 17u);
  }
  UserRecord blank = Sample();
  blank.Password = "";
  EXPECT_EQ(UpdateUserSql(blank, "*SOMEHASH")[1], "password=password(''),");
}

TEST(AccountSql, Delete) {
  EXPECT_EQ(DeleteUserSql("%", "o'neil"),
            (SqlLines{"delete from user where", "host = '%'", "and user = 'o\\'neil'"}));
}

TEST(AccountSql, Flushes) {
  EXPECT_EQ(FlushTablesSql(), SqlLines{"flush tables user"});
  EXPECT_EQ(FlushPrivilegesSql(), SqlLines{"flush privileges"});
}

// Quotes, backslashes, line breaks and NUL in any text of the record cannot
// end a literal early: each value is exactly one EscapeString literal.
TEST(AccountSql, EveryValueIsEscaped) {
  UserRecord r;
  r.Host = "h' or '1'='1";
  r.User = "u\\\"";
  r.Password = std::string("p\n\r\x1a\0x", 6);
  const std::string host = "'h\\' or \\'1\\'=\\'1'";
  const std::string user = "'u\\\\\\\"'";
  const std::string password = "'p\\n\\r\\Z\\0x'";
  EXPECT_EQ(ExistenceCheckSql(r)[1], "host=" + host);
  EXPECT_EQ(ExistenceCheckSql(r)[2], "and user=" + user);
  SqlLines insert = InsertUserSql(r);
  EXPECT_EQ(insert[1], host + ",");
  EXPECT_EQ(insert[2], user + ",");
  EXPECT_EQ(insert[3], "password(" + password + "),");
  SqlLines update = UpdateUserSql(r, "");
  EXPECT_EQ(update[1], "password=password(" + password + "),");
  EXPECT_EQ(update[update.size() - 2], "where host=" + host);
  EXPECT_EQ(update.back(), "and user=" + user);
  EXPECT_EQ(DeleteUserSql(r.Host, r.User)[1], "host = " + host);
}

}  // namespace
}  // namespace app
