// The account statements as lines, exactly as the server receives them, and
// that every value of a record enters them only as a quoted literal.
#include "app/account_sql.h"
#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace app {
namespace {

// The two escape modes every literal is built in. Backslash writes a quote as \' and quotes-only
// doubles it to '', as the Delete and ColumnTakesSql cases show.
constexpr EscapeMode kBackslash = EscapeMode::Backslash;
constexpr EscapeMode kQuotesOnly = EscapeMode::QuotesOnly;

// Base record for most cases: password "pw" and Select as its only privilege. Any test passing
// "pw" as the previous password therefore gets no password line or statement.
UserRecord Sample() {
  UserRecord r;
  r.Host = "db.example";
  r.User = "ann";
  r.Password = "pw";
  r.Privs[Select] = true;
  return r;
}

// The statement is compared line by line. Host and user each enter as one quoted literal on its
// own line, with no spaces around the '='.
TEST(AccountSql, ExistenceCheck) {
  EXPECT_EQ(ExistenceCheckSql(Sample(), kBackslash),
            (SqlLines{"select * from user where", "host='db.example'", "and user='ann'"}));
}

// Seventeen values: host, user and password('pw'), then fourteen flags in column order. Select is
// the first flag, Shutdown the eighth and Alter the fourteenth, so with Alter and Shutdown
// switched on those three are 'Y'. The last value has no comma, and the closing parenthesis gets
// its own line.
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
  // Seventeen lines: the header, fourteen privilege assignments (only the last without a comma),
  // and the two where lines. No password line appears because the previous password equals
  // Sample's "pw".
  SqlLines expected = {"update user set",     "Select_Priv='Y',",    "Insert_Priv='N',",
                       "Update_Priv='N',",    "Delete_Priv='N',",    "Create_Priv='N',",
                       "Drop_Priv='N',",      "Reload_Priv='N',",    "Shutdown_Priv='N',",
                       "Process_Priv='N',",   "File_Priv='N',",      "Grant_Priv='N',",
                       "References_Priv='N',", "Index_Priv='N',",     "Alter_Priv='N'",
                       "where host='db.example'", "and user='ann'"};
  EXPECT_EQ(UpdateUserSql(Sample(), "pw", kBackslash), expected);
}

// The comparison is exact. A different case ("PW"), a trailing blank ("pw ") or an empty previous
// value all add the line at index 1. That raises the count from 17 to 18.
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
  // An empty typed password that differs from the previous value is still sent, as password(''),
  // so the account gets the empty password rather than keeping its old one.
  UserRecord blank = Sample();
  blank.Password = "";
  EXPECT_EQ(UpdateUserSql(blank, "*SOMEHASH", kBackslash)[1], "password=password(''),");
}

// DELETE writes spaces around '=', unlike the existence check. Backslash mode turns o'neil into
// o\'neil.
TEST(AccountSql, Delete) {
  EXPECT_EQ(DeleteUserSql("%", "o'neil", kBackslash),
            (SqlLines{"delete from user where", "host = '%'", "and user = 'o\\'neil'"}));
}

TEST(AccountSql, Flushes) {
  EXPECT_EQ(FlushTablesSql(), SqlLines{"flush tables user"});
  EXPECT_EQ(FlushPrivilegesSql(), SqlLines{"flush privileges"});
}

// Both name columns can be asked about. Host is shown in backslash mode and User in quotes-only
// mode, where the quote is doubled.
TEST(AccountSql, QuestionsAboutTheAccountTable) {
  EXPECT_EQ(UserColumnsSql(),
            (SqlLines{"select COLUMN_NAME as Name, CHARACTER_MAXIMUM_LENGTH as Length",
                      "from information_schema.COLUMNS",
                      "where TABLE_SCHEMA = 'mysql' and TABLE_NAME = 'user'",
                      "order by ORDINAL_POSITION"}));
  EXPECT_EQ(ColumnTakesSql(NameColumn::Host, "h'x", kBackslash),
            (SqlLines{"select count(*) from user where", "host='h\\'x'"}));
  EXPECT_EQ(ColumnTakesSql(NameColumn::User, "o'neil", kQuotesOnly),
            (SqlLines{"select count(*) from user where", "user='o''neil'"}));
}

TEST(AccountSql, TheListAsksForOneRowMoreThanTheTableHolds) {
  EXPECT_EQ(ListUsersSql(), (SqlLines{"select * from user", "order by user,host", "limit 1000"}));
}

// ---- The account statements of current servers ----

constexpr AccountPath kMariaDB = AccountPath::MariaDB;
constexpr AccountPath kMySQL = AccountPath::MySQL;

// Shared by both list statements. It ends in a comma because the Password_set expression follows
// it.
const char* const kPrivilegeColumnsLine =
    "Select_priv, Insert_priv, Update_priv, Delete_priv, Create_priv, Drop_priv, Reload_priv, "
    "Shutdown_priv, Process_priv, File_priv, Grant_priv, References_priv, Index_priv, "
    "Alter_priv,";

// Neither list selects the hash itself; each derives a Y/N Password_set. MariaDB tests both
// Password and authentication_string, MySQL only authentication_string. MySQL counts an account as
// a role when it is locked with an empty authentication_string, or when it appears as FROM in
// role_edges.
TEST(AccountSql, TheListsOfCurrentServersNeverReadTheHash) {
  EXPECT_EQ(ListUsersSql(kMariaDB),
            (SqlLines{"select Host, User,", kPrivilegeColumnsLine,
                      "if(Password <> '' or authentication_string <> '', 'Y', 'N') as Password_set,",
                      "if(is_role = 'Y', 'Y', 'N') as Is_role", "from user", "order by user,host",
                      "limit 1000"}));
  EXPECT_EQ(ListUsersSql(kMySQL),
            (SqlLines{"select Host, User,", kPrivilegeColumnsLine,
                      "if(authentication_string <> '', 'Y', 'N') as Password_set,",
                      "if(account_locked = 'Y' and authentication_string = '' or exists (",
                      "select * from role_edges where role_edges.FROM_USER = user.User",
                      "and role_edges.FROM_HOST = user.Host), 'Y', 'N') as Is_role", "from user",
                      "order by user,host", "limit 1000"}));
  // The account check reuses the MariaDB list's lines and swaps its last two, order by and limit,
  // for the where clause naming the one account.
  SqlLines check = AccountCheckSql(Sample(), kMariaDB, kBackslash);
  SqlLines list = ListUsersSql(kMariaDB);
  EXPECT_EQ(SqlLines(check.begin(), check.end() - 2), SqlLines(list.begin(), list.end() - 2));
  EXPECT_EQ(SqlLines(check.end() - 2, check.end()),
            (SqlLines{"where host='db.example'", "and user='ann'"}));
}

// A MariaDB role with an empty host is named bare ('ann'). On MySQL the role keeps its host
// ('ann'@'%'), and ordinary accounts are named user@host on both.
TEST(AccountSql, AccountNames) {
  UserRecord role = Sample();
  role.IsRole = true;
  role.Host = "";
  EXPECT_EQ(AccountName(Sample(), kMariaDB, kBackslash), "'ann'@'db.example'");
  EXPECT_EQ(AccountName(Sample(), kMySQL, kBackslash), "'ann'@'db.example'");
  EXPECT_EQ(AccountName(role, kMariaDB, kBackslash), "'ann'");
  role.Host = "%";
  EXPECT_EQ(AccountName(role, kMySQL, kQuotesOnly), "'ann'@'%'");
}

// Only what changed is sent: the password when it differs, one GRANT of
// what was switched on, one REVOKE of what was switched off.
TEST(AccountSql, ChangesSendOnlyWhatChanged) {
  // Starting state that every case is compared against: password "pw", Select only.
  const UserRecord start = Sample();  // password "pw", Select only
  // Builds a variant of start. Leaving the password at its default "pw" means the password is
  // unchanged, so no password statement is expected.
  auto with = [&](std::initializer_list<Privilege> on, std::initializer_list<Privilege> off,
                  std::string password = "pw") {
    UserRecord r = start;
    for (Privilege p : on) r.Privs[p] = true;
    for (Privilege p : off) r.Privs[p] = false;
    r.Password = std::move(password);
    return r;
  };
  using Lines = std::vector<SqlLines>;
  // Expected holds one SqlLines per statement, in the order password, GRANT, REVOKE; What holds
  // the label of each statement.
  const struct {
    const char* Name;
    UserRecord Rec;
    AccountPath Path;
    Lines Expected;
    std::vector<std::string> What;
  } cases[] = {
      {"nothing", with({}, {}), kMariaDB, {}, {}},
      {"password on MariaDB", with({}, {}, "new"), kMariaDB,
       {{"set password for 'ann'@'db.example'", "= password('new')"}}, {"SET PASSWORD"}},
      {"password on MySQL", with({}, {}, "new"), kMySQL,
       {{"alter user 'ann'@'db.example'", "identified by 'new'"}}, {"ALTER USER"}},
      {"password emptied", with({}, {}, ""), kMariaDB,
       {{"set password for 'ann'@'db.example'", "= password('')"}}, {"SET PASSWORD"}},
      {"two switched on", with({Insert, Alter}, {}), kMySQL,
       {{"grant insert, alter", "on *.* to 'ann'@'db.example'"}}, {"GRANT"}},
      {"grant option alone", with({Grant}, {}), kMariaDB,
       {{"grant usage", "on *.* to 'ann'@'db.example'", "with grant option"}}, {"GRANT"}},
      {"grant option with another", with({Grant, Shutdown}, {}), kMariaDB,
       {{"grant shutdown", "on *.* to 'ann'@'db.example'", "with grant option"}}, {"GRANT"}},
      {"switched off", with({}, {Select}), kMariaDB,
       {{"revoke select", "on *.* from 'ann'@'db.example'"}}, {"REVOKE"}},
      {"everything", with({Update, Grant}, {Select}, "x"), kMySQL,
       {{"alter user 'ann'@'db.example'", "identified by 'x'"},
        {"grant update", "on *.* to 'ann'@'db.example'", "with grant option"},
        {"revoke select", "on *.* from 'ann'@'db.example'"}},
       {"ALTER USER", "GRANT", "REVOKE"}},
  };
  // Flattens the returned statements into their lines and labels so both can be compared per case.
  for (const auto& c : cases) {
    Lines lines;
    std::vector<std::string> what;
    for (const AccountStatement& st : ChangeAccountSql(c.Rec, start, c.Path, kBackslash)) {
      lines.push_back(st.Lines);
      what.push_back(st.What);
    }
    EXPECT_EQ(lines, c.Expected) << c.Name;
    EXPECT_EQ(what, c.What) << c.Name;
  }
  // Grant option switched off goes with the other privileges.
  UserRecord granted = start;
  // Grant option and Index are on here. revoked switches Select off and leaves Grant and Index at
  // start's false, so all three come off in one REVOKE.
  granted.Privs[Grant] = granted.Privs[Index] = true;
  UserRecord revoked = start;
  revoked.Privs[Select] = false;
  const auto off = ChangeAccountSql(revoked, granted, kMariaDB, kBackslash);
  ASSERT_EQ(off.size(), 1u);
  // Grant option sits between select and index, following the privilege order.
  EXPECT_EQ(off[0].Lines, (SqlLines{"revoke select, grant option, index", "on *.* from 'ann'@'db.example'"}));
  // A role has no password: none is ever sent for it, and MariaDB names it
  // bare.
  UserRecord role = with({Drop}, {}, "typed");
  // The typed password "typed" differs from "pw", yet only the Drop grant is produced, and MariaDB
  // names the role bare.
  role.IsRole = true;
  const auto forRole = ChangeAccountSql(role, start, kMariaDB, kBackslash);
  ASSERT_EQ(forRole.size(), 1u);
  EXPECT_EQ(forRole[0].Lines, (SqlLines{"grant drop", "on *.* to 'ann'"}));
}

TEST(AccountSql, CreateAndDrop) {
  UserRecord r = Sample();
  // On MySQL, CREATE USER carries the password as identified by '...'.
  const AccountStatement create = CreateUserSql(r, kMySQL, kQuotesOnly);
  EXPECT_STREQ(create.What, "CREATE USER");
  EXPECT_EQ(create.Lines, (SqlLines{"create user 'ann'@'db.example'", "identified by 'pw'"}));
  EXPECT_EQ(DropAccountSql(r, kMariaDB, kBackslash).Lines, SqlLines{"drop user 'ann'@'db.example'"});
  EXPECT_STREQ(DropAccountSql(r, kMariaDB, kBackslash).What, "DROP USER");
  // As a role, DROP ROLE is used. MariaDB drops it by bare name; MySQL keeps the host even though
  // it is "db.example" here.
  r.IsRole = true;
  EXPECT_EQ(DropAccountSql(r, kMariaDB, kBackslash).Lines, SqlLines{"drop role 'ann'"});
  EXPECT_EQ(DropAccountSql(r, kMySQL, kBackslash).Lines, SqlLines{"drop role 'ann'@'db.example'"});
  EXPECT_STREQ(DropAccountSql(r, kMySQL, kBackslash).What, "DROP ROLE");
}

TEST(AccountSql, QuestionsOfEverySession) {
  EXPECT_EQ(UserTableTypeSql(),
            (SqlLines{"select TABLE_TYPE as Type from information_schema.TABLES",
                      "where TABLE_SCHEMA = 'mysql' and TABLE_NAME = 'user'"}));
  EXPECT_EQ(CurrentUserSql(), SqlLines{"select current_user() as Account"});
}

// Quotes, backslashes, line breaks and NUL in any text of the record cannot
// end a literal early: each value is exactly one EscapeString literal, in
// the mode asked for.
TEST(AccountSql, EveryValueIsEscapedInTheModeAskedFor) {
  // Host carries a classic injection text. User carries a backslash and a double quote. Password
  // carries newline, carriage return, Ctrl-Z and a NUL, so its length is given explicitly.
  UserRecord r;
  r.Host = "h' or '1'='1";
  r.User = "u\\\"";
  r.Password = std::string("p\n\r\x1a\0x", 6);
  const struct {
    EscapeMode Mode;
    std::string Host, User, Password;
  } cases[] = {
      {kBackslash, "'h\\' or \\'1\\'=\\'1'", "'u\\\\\\\"'", "'p\\n\\r\\Z\\0x'"},
      {kQuotesOnly, "'h'' or ''1''=''1'", "'u\\\"'", std::string("'p\n\r\x1a\0x'", 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Mode == kBackslash ? "backslash" : "quotes only");
    EXPECT_EQ(ExistenceCheckSql(r, c.Mode)[1], "host=" + c.Host);
    EXPECT_EQ(ExistenceCheckSql(r, c.Mode)[2], "and user=" + c.User);
    SqlLines insert = InsertUserSql(r, c.Mode);
    EXPECT_EQ(insert[1], c.Host + ",");
    EXPECT_EQ(insert[2], c.User + ",");
    EXPECT_EQ(insert[3], "password(" + c.Password + "),");
    // An empty previous password differs from r.Password, so the password line is at index 1. The
    // where lines are always the last two.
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
  // Both rule sets use backslash mode. The second flag rejects bytes outside ASCII, which only the
  // "high byte where ASCII is needed" case exercises.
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
  // 5000 bytes exceeds the 4096-byte limit named in the message. Each message must also stay
  // within 75 characters.
  for (const auto& c : cases) {
    const std::string message = UnsendableValue(c.Rec, c.WithPassword, c.Rules);
    EXPECT_EQ(message, c.Message) << c.Name;
    // Every message fits an ErrorBox on an 80-column screen whole.
    EXPECT_LE(platform::CharacterCount(message), 75u) << c.Name;
  }
}

}  // namespace
}  // namespace app
