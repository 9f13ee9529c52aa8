// The list's query for MySQL, carried out on the MySQL 9 sandbox by the
// server's own client: it tells roles and passwords apart. (The account
// statements on MySQL are tested through the program's dialogs with the
// other servers' in account_statements_test.)
#include "app/account_sql.h"
#include "session/clsMySQL.h"
#include "tests/session/session_fixture.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <sstream>

namespace app {
namespace {

using testsupport::MySQL9Server;

constexpr AccountPath kMySQL = AccountPath::MySQL;

std::string Sql(const std::string& sql) { return testsupport::RunSql(MySQL9Server(), sql); }

// Runs Lines as one statement, as the session joins them.
std::string Send(const SqlLines& lines) { return Sql(clsMySQL::JoinLines(lines)); }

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
      "'zz_member'@'h', 'zz_locked'@'h'";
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

}  // namespace
}  // namespace app
