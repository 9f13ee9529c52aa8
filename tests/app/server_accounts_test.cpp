// What the program learns about the server's account table once per
// session, on the real servers.
#include "app/server_accounts.h"

#include "app/field_limits.h"
#include "tests/app/edit_test_support.h"

namespace app {
namespace {

class ServerAccountsTest : public edittest::EditTest {};

TEST_F(ServerAccountsTest, TheLimitsAreTheLengthsOfTheServersColumns) {
  const struct {
    const testsupport::Sandbox& Server;
    int Host, User;
  } cases[] = {
      {testsupport::LegacyServer(), 60, 16},   // the classic table: char(60), char(16)
      {testsupport::ModernServer(), 255, 128},  // MariaDB 10.11's view
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Server.Flavour);
    Session = clsMySQL::Open(c.Server);
    ASSERT_TRUE(Session);
    ASSERT_TRUE(Session->SelectDatabase("mysql"));
    Limits = FieldLimits{1, 2, 3};
    LearnServerAccounts();
    EXPECT_EQ(Limits.Host, c.Host);
    EXPECT_EQ(Limits.User, c.User);
    EXPECT_EQ(Limits.Password, 255);
  }
}

}  // namespace
}  // namespace app
