// The statements the program builds for MySQL, carried out on the MySQL 9
// sandbox by the server's own client: the list tells roles and passwords
// apart, ALTER USER keeps the account's method, GRANT and REVOKE change the
// global privileges alone, names reach the server exactly, and the server's
// refusals (a name too long, a weak password under component_validate_
// password) come as the errors the program shows.
#include "app/account_sql.h"
#include "session/clsMySQL.h"
#include "tests/session/session_fixture.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <sstream>

namespace app {
namespace {

using clsMySQL::Hex;
using testsupport::MySQL9Server;

constexpr EscapeMode kMode = EscapeMode::Backslash;
constexpr AccountPath kMySQL = AccountPath::MySQL;

std::string Sql(const std::string& sql) { return testsupport::RunSql(MySQL9Server(), sql); }

// Runs Lines as one statement, as the session joins them.
std::string Send(const SqlLines& lines) { return Sql(clsMySQL::JoinLines(lines)); }

// The error the server's client reports for Lines, or empty when it was
// carried out.
std::string Refusal(const SqlLines& lines) {
  try {
    Send(lines);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return {};
}

UserRecord Account(const std::string& host, const std::string& user) {
  UserRecord r;
  r.Host = host;
  r.User = user;
  return r;
}

class MySqlStatements : public ::testing::Test {
 protected:
  void SetUp() override { Sql(kCleanUp); }
  void TearDown() override { Sql(kCleanUp); }
  // The rows of the list's query for accounts whose name starts with zz_:
  // "user@host password-set role".
  static std::vector<std::string> Listed() {
    SqlLines lines = ListUsersSql(kMySQL);
    lines.insert(lines.end() - 2, "where User like 'zz\\_%'");
    std::vector<std::string> out;
    std::istringstream rows(Send(lines));
    for (std::string line; std::getline(rows, line);) {
      std::vector<std::string> f;
      std::istringstream cells(line);
      for (std::string c; std::getline(cells, c, '\t');) f.push_back(c);
      out.push_back(f[1] + "@" + f[0] + " " + f[16] + " " + f[17]);
    }
    return out;
  }
  static constexpr const char* kCleanUp =
      "drop role if exists 'zz_role'@'%'; drop user if exists 'zz_pw'@'%', 'zz_nopw'@'h', "
      "'zz_member'@'h', 'zz_locked'@'h', 'zz_keep'@'%', 'zz_weak'@'%', "
      "'uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu'@'h', 'a\\'b\\\\c%_\"`;'@'h\\'%_\\\\\"`;'";
};

TEST_F(MySqlStatements, TheListTellsRolesAndPasswords) {
  Sql("create role 'zz_role'; create user 'zz_pw'@'%' identified by 'x'; create user 'zz_nopw'@'h';"
      "create user 'zz_member'@'h' identified by 'y' account lock; grant 'zz_role' to 'zz_member'@'h';"
      "create user 'zz_locked'@'h' account lock");
  // A locked account without a password is what CREATE ROLE makes: it is
  // listed as a role, as is every account named in role_edges.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"zz_locked@h N Y", "zz_member@h Y N",
                                                "zz_nopw@h N N", "zz_pw@% Y N", "zz_role@% N Y"}));
}

TEST_F(MySqlStatements, ChangesKeepEverythingElse) {
  Sql("create user 'zz_keep'@'%' identified by 'old' require ssl with max_queries_per_hour 10;"
      "grant select, insert on *.* to 'zz_keep'@'%'; grant all on zz_db.* to 'zz_keep'@'%'");
  const std::string before = Sql("show grants for 'zz_keep'@'%'");
  UserRecord start = Account("%", "zz_keep");
  start.Password = std::string(kPasswordSet);
  start.Privs[Select] = start.Privs[Insert] = true;
  UserRecord rec = start;
  rec.Password = "n3w-p\u00e4ssw\u00f6rd";
  rec.Privs[Select] = false;
  rec.Privs[Update] = rec.Privs[Grant] = true;
  const std::vector<AccountStatement> statements = ChangeAccountSql(rec, start, kMySQL, kMode);
  ASSERT_EQ(statements.size(), 3u);
  for (const AccountStatement& st : statements) Send(st.Lines);
  EXPECT_EQ(Sql("select plugin from mysql.user where user = 'zz_keep'"), "caching_sha2_password\n");
  EXPECT_EQ(testsupport::LoginAs(MySQL9Server(), "zz_keep", rec.Password), "zz_keep@%");
  EXPECT_EQ(testsupport::LoginAs(MySQL9Server(), "zz_keep", "old"), std::nullopt);
  std::string expected = before;
  expected.replace(expected.find("SELECT, INSERT"), 14, "INSERT, UPDATE");
  expected.insert(expected.find('\n'), " WITH GRANT OPTION");
  EXPECT_EQ(Sql("show grants for 'zz_keep'@'%'"), expected);
  EXPECT_EQ(Sql("select ssl_type, max_questions from mysql.user where user = 'zz_keep'"), "ANY\t10\n");

  // Grant option alone, both ways.
  start = rec;
  rec.Privs[Grant] = false;
  const auto off = ChangeAccountSql(rec, start, kMySQL, kMode);
  ASSERT_EQ(off.size(), 1u);
  Send(off[0].Lines);
  EXPECT_EQ(Sql("show grants for 'zz_keep'@'%'").find("GRANT OPTION"), std::string::npos);
  const auto on = ChangeAccountSql(start, rec, kMySQL, kMode);
  ASSERT_EQ(on.size(), 1u);
  EXPECT_EQ(on[0].Lines, (SqlLines{"grant usage", "on *.* to 'zz_keep'@'%'", "with grant option"}));
  Send(on[0].Lines);
  EXPECT_NE(Sql("show grants for 'zz_keep'@'%'").find("WITH GRANT OPTION"), std::string::npos);
}

TEST_F(MySqlStatements, RolesAreNamedWithTheirHost) {
  Sql("create role 'zz_role'");
  UserRecord role = Account("%", "zz_role");
  role.IsRole = true;
  UserRecord start = role;
  role.Privs[Select] = true;
  role.Password = "never sent";
  const auto statements = ChangeAccountSql(role, start, kMySQL, kMode);
  ASSERT_EQ(statements.size(), 1u);
  Send(statements[0].Lines);
  EXPECT_EQ(Sql("show grants for 'zz_role'@'%'"), "GRANT SELECT ON *.* TO `zz_role`@`%`\n");
  Send(DropAccountSql(role, kMySQL, kMode).Lines);
  EXPECT_EQ(Sql("select count(*) from mysql.user where user = 'zz_role'"), "0\n");
}

// Names of every awkward character and of 32 characters are created and
// dropped as they are; a 33rd character is refused by the server.
TEST_F(MySqlStatements, NamesReachTheServerExactly) {
  const UserRecord names[] = {Account("h'%_\\\"`;", "a'b\\c%_\"`;"),
                              Account("h", std::string(32, 'u'))};
  for (UserRecord rec : names) {
    SCOPED_TRACE(rec.User);
    rec.Password = "p\u00e4ssw\u00f6rd";
    Send(CreateUserSql(rec, kMySQL, kMode).Lines);
    EXPECT_EQ(Sql("select hex(User), hex(Host) from mysql.user where hex(User) = '" + Hex(rec.User) + "'"),
              Hex(rec.User) + "\t" + Hex(rec.Host) + "\n");
    Send(DropAccountSql(rec, kMySQL, kMode).Lines);
    EXPECT_EQ(Sql("select count(*) from mysql.user where hex(User) = '" + Hex(rec.User) + "'"), "0\n");
  }
  const std::string refusal = Refusal(CreateUserSql(Account("h", std::string(33, 'u')), kMySQL, kMode).Lines);
  EXPECT_NE(refusal.find("ERROR 1470"), std::string::npos) << refusal;
}

// A password the policy finds too weak: 1819, and the account is as it was.
TEST_F(MySqlStatements, AWeakPasswordIsRefusedByThePolicy) {
  Sql("install component 'file://component_validate_password'");
  struct Uninstall {
    ~Uninstall() { Sql("uninstall component 'file://component_validate_password'"); }
  } uninstall;
  Sql("create user 'zz_pw'@'%' identified by 'Str0ng-Enough!'");
  UserRecord start = Account("%", "zz_pw");
  start.Password = std::string(kPasswordSet);
  UserRecord rec = start;
  rec.Password = "weak";
  const auto statements = ChangeAccountSql(rec, start, kMySQL, kMode);
  ASSERT_EQ(statements.size(), 1u);
  const std::string refusal = Refusal(statements[0].Lines);
  EXPECT_NE(refusal.find("ERROR 1819"), std::string::npos) << refusal;
  EXPECT_EQ(testsupport::LoginAs(MySQL9Server(), "zz_pw", "Str0ng-Enough!"), "zz_pw@%");
}

}  // namespace
}  // namespace app
