// The list of accounts as the operator sees it in a real terminal (tmux) on
// the current servers, logged in with their own methods: MySQL 9's
// caching_sha2_password (its full authentication, over TLS with the server
// verified), MariaDB 11.8's ed25519 over TLS, and MariaDB 10.11's root over
// the Unix socket (unix_socket, as the package installs it). Alt-X ends each
// with exit code 0.
#include "tests/e2e/main_list_fixture.h"
#include "tests/support/dov_terminal.h"
#include "tests/support/sandbox.h"
#include "tests/support/tmux.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

using testsupport::DovTerminal;
using testsupport::DovTerminalOptions;
using testsupport::Sandbox;

// Shows the list with Config and expects the row of Account (user, then
// host) in it.
void ExpectList(const Sandbox& server, const std::string& config, const std::string& user,
                const std::string& host) {
  DovTerminalOptions options;
  options.WholeConfig = config;
  DovTerminal dov(server, options);
  testsupport::TmuxSession& t = dov.Term();
  // The counter is written after the rows.
  ASSERT_TRUE(t.WaitForText(" 001/")) << t.Capture();
  const std::string screen = t.Capture();
  EXPECT_NE(screen.find(mainlist::RowText(user, host)), std::string::npos) << screen;
  t.SendKeys("M-x");
  EXPECT_EQ(dov.WaitExit(), 0) << t.Capture();
}

TEST(SecureLoginTerminal, TheListOnCurrentServersWithTheirMethods) {
  const Sandbox& mysql = testsupport::MySQL9Server();
  testsupport::RunSql(mysql,
                      "drop user if exists 'dov_sha2'@'127.0.0.1';"
                      "create user 'dov_sha2'@'127.0.0.1' identified with caching_sha2_password "
                      "by 'Sha2 pw';"
                      "grant select on mysql.* to 'dov_sha2'@'127.0.0.1';"
                      "flush privileges;");
  {
    SCOPED_TRACE("MySQL 9, caching_sha2_password over TLS");
    ExpectList(mysql,
               "MYHOST 127.0.0.1\nMYPORT " + std::to_string(mysql.Port) +
                   "\nMYUSER dov_sha2\nMYPASSWORD Sha2 pw\nMYTLS VERIFY_IDENTITY\nMYTLSCA " +
                   mysql.TlsCa + "\n",
               "dov_sha2", "127.0.0.1");
  }
  testsupport::RunSql(mysql, "drop user 'dov_sha2'@'127.0.0.1'");

  const Sandbox& mariadb = testsupport::MariaDB11Server();
  testsupport::EnsurePlugin(mariadb, "ed25519", "install soname 'auth_ed25519'");
  testsupport::RunSql(mariadb,
                      "drop user if exists 'dov_ed'@'127.0.0.1';"
                      "create user 'dov_ed'@'127.0.0.1' identified via ed25519 using "
                      "password('Ed pw');"
                      "grant select on mysql.* to 'dov_ed'@'127.0.0.1';");
  {
    SCOPED_TRACE("MariaDB 11.8, ed25519 over TLS");
    ExpectList(mariadb,
               "MYHOST 127.0.0.1\nMYPORT " + std::to_string(mariadb.Port) +
                   "\nMYUSER dov_ed\nMYPASSWORD Ed pw\nMYTLS VERIFY_CA\nMYTLSCA " + mariadb.TlsCa + "\n",
               "dov_ed", "127.0.0.1");
  }
  testsupport::RunSql(mariadb, "drop user 'dov_ed'@'127.0.0.1'");

  ASSERT_EQ(geteuid(), 0u) << "the tests run as root (scripts/test)";
  const Sandbox& modern = testsupport::ModernServer();
  SCOPED_TRACE("MariaDB 10.11, root over the socket");
  ExpectList(modern, "MYHOST localhost\nMYSOCKET " + modern.Socket + "\nMYUSER root\nMYTLS REQUIRED\n",
             "root", "localhost");
}

}  // namespace
