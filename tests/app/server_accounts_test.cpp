// What the program learns about the server's account table once per
// session, on the real servers, and which accounts it keeps its hands off.
#include "app/server_accounts.h"

#include "app/config.h"
#include "app/field_limits.h"
#include "tests/app/edit_test_support.h"

namespace app {
namespace {

using edittest::Record;

class ServerAccountsTest : public edittest::EditTest {};

TEST_F(ServerAccountsTest, ThePathAndTheLimitsComeFromTheServersTable) {
  const struct {
    const testsupport::Sandbox& Server;
    AccountPath Path;
    int Host, User;
    std::string OwnHost;  // as CURRENT_USER() names the test's login
  } cases[] = {
      // The classic table: char(60), char(16); the configuration names the
      // own account.
      {testsupport::LegacyServer(), AccountPath::Classic, 60, 16, ""},
      // MariaDB 10.11's view, reached over TCP: dov@127.0.0.1.
      {testsupport::ModernServer(), AccountPath::MariaDB, 255, 128, "127.0.0.1"},
      // MySQL's table: Host char(255) ascii, User char(32).
      {testsupport::MySQL9Server(), AccountPath::MySQL, 255, 32, "127.0.0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Server.Flavour);
    Session = clsMySQL::Open(c.Server);
    ASSERT_TRUE(Session);
    ASSERT_TRUE(Session->SelectDatabase("mysql"));
    Limits = FieldLimits{1, 2, 3};
    Accounts.OwnHost = "stale";
    LearnServerAccounts();
    EXPECT_EQ(Accounts.Path, c.Path);
    EXPECT_EQ(Limits.Host, c.Host);
    EXPECT_EQ(Limits.User, c.User);
    EXPECT_EQ(Limits.Password, 255);
    EXPECT_EQ(Accounts.OwnHost, c.OwnHost);
    EXPECT_EQ(Accounts.OwnUser, c.OwnHost.empty() ? "" : "dov");
  }
}

// A login through a wildcard host is matched to the wildcard account, and
// an account name may hold '@' itself: split at the last one.
TEST_F(ServerAccountsTest, TheOwnAccountIsTheOneTheServerMatched) {
  const std::string user = "dov@wild";
  for (const testsupport::Sandbox* server : {&testsupport::ModernServer(), &testsupport::MySQL9Server()}) {
    SCOPED_TRACE(server->Flavour);
    testsupport::RunSql(*server, "drop user if exists 'dov@wild'@'%'; create user 'dov@wild'@'%';"
                                 "grant all on *.* to 'dov@wild'@'%'");
    OpenAccounts(*server, user);
    EXPECT_EQ(Accounts.OwnUser, user);
    EXPECT_EQ(Accounts.OwnHost, "%");
    EXPECT_TRUE(IsOwnAccount(Record("%", user)));
    EXPECT_FALSE(IsOwnAccount(Record("127.0.0.1", user)));
    Session.reset();
    testsupport::RunSql(*server, "drop user 'dov@wild'@'%'");
  }
}

TEST_F(ServerAccountsTest, SystemAndOwnAccounts) {
  Config.Host = "localhost";
  Config.User = "root";
  const struct {
    AccountPath Path;
    UserRecord Rec;
    bool System, Own;
  } cases[] = {
      {AccountPath::MariaDB, Record("localhost", "mariadb.sys"), true, false},
      {AccountPath::MariaDB, Record("%", "mariadb.sys"), false, false},
      {AccountPath::MariaDB, Record("localhost", "mysql.sys"), false, false},
      {AccountPath::MySQL, Record("localhost", "mysql.sys"), true, false},
      {AccountPath::MySQL, Record("localhost", "mysql.session"), true, false},
      {AccountPath::MySQL, Record("localhost", "mysql.infoschema"), true, false},
      {AccountPath::MySQL, Record("localhost", "mariadb.sys"), false, false},
      {AccountPath::MySQL, Record("LOCALHOST", "mysql.sys"), false, false},
      {AccountPath::MySQL, Record("%", "ann"), false, true},
      {AccountPath::MySQL, Record("localhost", "root"), false, false},
      {AccountPath::Classic, Record("localhost", "mariadb.sys"), false, false},
      {AccountPath::Classic, Record("localhost", "root"), false, true},
      {AccountPath::Classic, Record("Localhost", "root"), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rec.User + "@" + c.Rec.Host);
    Accounts.Path = c.Path;
    Accounts.OwnHost = c.Path == AccountPath::Classic ? "" : "%";
    Accounts.OwnUser = c.Path == AccountPath::Classic ? "" : "ann";
    EXPECT_EQ(IsSystemAccount(c.Rec), c.System);
    EXPECT_EQ(IsOwnAccount(c.Rec), c.Own);
  }
}

}  // namespace
}  // namespace app
