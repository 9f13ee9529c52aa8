// Loading the accounts into the table of 999 slots, from both sandbox
// flavours and from purpose-made `user` tables in a database of the tests.
#include "app/program.h"
#include "app/server_accounts.h"
#include "app/user_table.h"
#include "session/clsMySQL.h"
#include "tests/session/session_fixture.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace app {
namespace {

using testsupport::LegacyServer;
using testsupport::ModernServer;
using testsupport::RunSql;

class UserTable : public ::testing::Test {
 protected:
  // A session on Server with Database current; on `mysql` it learns the
  // server's accounts as the program does.
  void Open(const testsupport::Sandbox& server, const std::string& database) {
    // ASSERT_TRUE in a helper returns only from Open, not from the calling test, so a test goes on
    // after a failed session unless it checks for the failure itself.
    Session = clsMySQL::Open(server);
    ASSERT_TRUE(Session) << "no session on the " << server.Flavour << " server";
    ASSERT_TRUE(Session->SelectDatabase(database));
    // Only the `mysql` database makes the session learn the server's accounts; the purpose-made
    // test databases load their `user` table without that step.
    if (database == "mysql") LearnServerAccounts();
  }
  // Session, CurrentData, Users, UserCount and Accounts are not members of this fixture, so
  // whatever one test loads would reach the next test unless it is cleared here. TearDown must
  // also survive a second call, because a test may call it by hand and gtest then calls it again.
  void TearDown() override {
    ReleaseUsers();
    CurrentData.reset();
    Session.reset();
    Accounts = ServerAccounts{};
  }
  // "user@host" of slots 1 to UserCount.
  static std::vector<std::string> Loaded() {
    std::vector<std::string> out;
    // Slots are numbered from 1, and each slot up to UserCount is dereferenced, so all of them
    // must be filled.
    for (int i = 1; i <= UserCount; ++i) out.push_back(Users[i]->User + "@" + Users[i]->Host);
    return out;
  }
  // "user@host" of the rows the server's own client lists for Sql.
  static std::vector<std::string> Listed(const testsupport::Sandbox& server, const std::string& sql) {
    std::vector<std::string> out;
    std::istringstream rows(RunSql(server, sql));
    std::string line;
    while (std::getline(rows, line)) {
      // Each client row is user, a tab, then host. A role with an empty host, as in
      // "dovtest_role\t", becomes "dovtest_role@". A line without a tab gives npos, and npos + 1
      // wraps to 0, so the line appears on both sides of the "@".
      size_t tab = line.find('\t');
      out.push_back(line.substr(0, tab) + "@" + line.substr(tab + 1));
    }
    return out;
  }
};

TEST_F(UserTable, BothFlavoursLoadEveryAccountInUserThenHostOrder) {
  for (const testsupport::Sandbox* server : {&ModernServer(), &LegacyServer()}) {
    SCOPED_TRACE(server->Flavour);
    Open(*server, "mysql");
    LoadUsers();
    std::vector<std::string> expected =
        Listed(*server, "select user, host from mysql.user order by user, host");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Loaded(), expected);
    for (int i = 1; i <= UserCount; ++i) {
      if (Users[i]->User != "dov") continue;
      // The account named dov is expected to hold every privilege the table knows.
      for (int p = 0; p < PrivilegeCount; ++p) EXPECT_TRUE(Users[i]->Privs[p]) << p;
    }
    // The slot after the last account is null, so the loaded list ends there.
    EXPECT_EQ(Users[UserCount + 1], nullptr);
    TearDown();
  }
}

// A current server's list: a role marked as one, a password shown as set
// (never its hash), a user without a password with none.
TEST_F(UserTable, RolesAndPasswordsOfACurrentServer) {
  const testsupport::Sandbox& server = ModernServer();
  const char* const cleanUp =
      "drop role if exists dovtest_role; drop user if exists 'pw'@'h', 'nopw'@'h', 'ed'@'h'";
  // The accounts are dropped before they are made, so a run that stopped halfway leaves nothing
  // that makes these creates fail.
  RunSql(server, cleanUp);
  RunSql(server,
         "install soname 'auth_ed25519';"
         "create role dovtest_role; grant select, grant option on *.* to dovtest_role;"
         "create user 'pw'@'h' identified by 'secret'; create user 'nopw'@'h';"
         "create user 'ed'@'h' identified via ed25519 using password('x')");
  Open(server, "mysql");
  LoadUsers();
  struct Seen {
    std::string Password;
    bool Role;
    bool Select, Grant;
  };
  std::map<std::string, Seen> seen;
  for (int i = 1; i <= UserCount; ++i) {
    const UserRecord& r = *Users[i];
    // Records are keyed "user@host". A role has an empty host, which gives the key
    // "dovtest_role@".
    seen[r.User + "@" + r.Host] = {r.Password, r.IsRole, r.Privs[Select], r.Privs[Grant]};
  }
  ASSERT_EQ(seen.count("dovtest_role@"), 1u);
  EXPECT_TRUE(seen["dovtest_role@"].Role);
  EXPECT_TRUE(seen["dovtest_role@"].Select);
  EXPECT_TRUE(seen["dovtest_role@"].Grant);
  EXPECT_EQ(seen["dovtest_role@"].Password, "");
  // A set password loads as the kPasswordSet marker, never as the stored hash, even for a plugin
  // that keeps its key elsewhere.
  EXPECT_EQ(seen["pw@h"].Password, kPasswordSet);
  EXPECT_EQ(seen["ed@h"].Password, kPasswordSet) << "ed25519 keeps its key apart";
  EXPECT_EQ(seen["nopw@h"].Password, "");
  EXPECT_FALSE(seen["pw@h"].Role);
  EXPECT_FALSE(seen["dov@localhost"].Role);
  RunSql(server, cleanUp);
}

TEST_F(UserTable, LoadingAgainGivesTheSameRecordsInTheSameOrder) {
  Open(LegacyServer(), "mysql");
  LoadUsers();
  std::vector<std::string> first = Loaded();
  std::vector<std::string> passwords;
  for (int i = 1; i <= UserCount; ++i) passwords.push_back(Users[i]->Password);
  LoadUsers();
  EXPECT_EQ(Loaded(), first);
  // passwords is filled from slot 1, so slot i is checked against entry i - 1.
  for (int i = 1; i <= UserCount; ++i) EXPECT_EQ(Users[i]->Password, passwords[i - 1]);
}

// A classic table of 1200 accounts: the first 999 in user-then-host order are
// loaded, the rest silently not.
TEST_F(UserTable, MoreThan999RowsLoadTheFirst999) {
  const testsupport::Sandbox& server = LegacyServer();
  // Row i (0 to 1199) has user "u" plus the zero-padded number 1199 - i, host "h" plus i mod 7,
  // and Select_priv Y when i is odd. Users are inserted from u1199 down to u0000, opposite to the
  // sorted order. So slot 999 holding u0998 (u0000 to u0998 make 999 rows) shows that the rows
  // were taken sorted, not as inserted.
  std::string sql =
      "drop database if exists dovtest_many; create database dovtest_many;"
      "create table dovtest_many.user like mysql.user;"
      "set max_recursive_iterations = 10000;"
      "insert into dovtest_many.user (Host, User, Select_priv) "
      "with recursive n(i) as (select 0 union all select i + 1 from n where i < 1199) "
      "select concat('h', i mod 7), concat('u', lpad(1199 - i, 4, '0')), "
      "if(i mod 2, 'Y', 'N') from n;";
  RunSql(server, sql);
  Open(server, "dovtest_many");
  LoadUsers();
  EXPECT_EQ(UserCount, MaxUsers);
  EXPECT_EQ(Loaded(), Listed(server, "select user, host from dovtest_many.user "
                                     "order by user, host limit 999"));
  EXPECT_EQ(Users[MaxUsers]->User, "u0998");
  RunSql(server, "drop database dovtest_many");
}

// Columns that are not what the program expects: a lower-case y, NULL, a
// missing privilege column, texts longer than 255 characters, a NUL byte.
TEST_F(UserTable, OddColumnsLoadAsEmptyOrNotGranted) {
  const testsupport::Sandbox& server = ModernServer();
  std::string longHost(300, 'h');
  RunSql(server,
         "drop database if exists dovtest_odd; create database dovtest_odd;"
         "create table dovtest_odd.user (Host varchar(300), User varchar(300), Password text null,"
         " Select_priv char(1), Insert_priv char(1), Update_priv char(2), Delete_priv char(1),"
         " Create_priv char(1), Drop_priv char(1), Reload_priv char(1), Shutdown_priv char(1),"
         " Process_priv char(1), File_priv char(1), Grant_priv char(1), Index_priv char(1),"
         " Alter_priv char(1));"
         "insert into dovtest_odd.user values"
         " ('h1', 'a', null, 'y', 'Y', 'YY', '', null, 'N', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y'),"
         " ('" + longHost + "', 'b', 'pw', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y',"
         " 'Y', 'Y'),"
         " ('h1', concat('victim', char(0), 'x'), '', 'Y', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N',"
         " 'N', 'N', 'N', 'N');");
  Open(server, "dovtest_odd");
  LoadUsers();
  // All three odd rows load: none is dropped for its nulls, its length or its NUL byte.
  ASSERT_EQ(UserCount, 3);
  const UserRecord& a = *Users[1];
  EXPECT_EQ(a.User, "a");
  EXPECT_EQ(a.Password, "") << "NULL loads as the empty text";
  EXPECT_FALSE(a.Privs[Select]) << "lower-case y is not granted";
  EXPECT_TRUE(a.Privs[Insert]);
  EXPECT_FALSE(a.Privs[Update]) << "YY is not Y";
  EXPECT_FALSE(a.Privs[Delete]);
  EXPECT_FALSE(a.Privs[Create]) << "NULL is not granted";
  EXPECT_FALSE(a.Privs[References]) << "a missing column is not granted";
  EXPECT_TRUE(a.Privs[Alter]);
  const UserRecord& b = *Users[2];
  // The host is 300 bytes, beyond the 255 a fixed buffer would keep.
  EXPECT_EQ(b.Host, longHost) << "the server's bytes, whatever their length";
  EXPECT_EQ(b.Password, "pw");
  EXPECT_FALSE(b.Privs[References]);
  const UserRecord& c = *Users[3];
  // The length 8 keeps the NUL byte and the "x" after it in the expected string.
  EXPECT_EQ(c.User, std::string("victim\0x", 8)) << "a NUL byte is part of the value";
  EXPECT_TRUE(c.Privs[Select]);
  RunSql(server, "drop database dovtest_odd");
}

TEST(YesNo, Conversions) {
  EXPECT_TRUE(IsYes("Y"));
  // IsYes takes only the exact one-byte "Y". Case, padding and longer words all count as not
  // granted.
  for (const char* no : {"y", "N", "", "YES", " Y", "Y "}) EXPECT_FALSE(IsYes(no)) << no;
  EXPECT_EQ(YesNo(true), "Y");
  EXPECT_EQ(YesNo(false), "N");
}

}  // namespace
}  // namespace app
