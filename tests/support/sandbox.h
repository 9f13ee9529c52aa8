// The sandbox MariaDB and MySQL servers that scripts/test starts for the tests.
//
// scripts/test exports DOV_TEST_MODERN_DIR, DOV_TEST_LEGACY_DIR,
// DOV_TEST_MARIADB11_DIR and DOV_TEST_MYSQL9_DIR, the folders of one server of
// each flavour (see scripts/sandbox-server). A test that needs a server and
// finds none fails: these functions throw, and GoogleTest reports the
// exception as a failure of the running test.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

struct Sandbox {
  std::string Flavour;  // "modern", "legacy", "mariadb11" or "mysql9"
  std::string Dir;      // the server's folder
  std::string Host;     // "127.0.0.1"
  int Port = 0;         // TCP port on Host
  std::string Socket;   // path of its Unix socket
  std::string User;     // the account the program logs in with (empty password;
                        // mysql_native_password on MariaDB, caching_sha2_password on MySQL)

  // TLS, PEM files in Dir; all empty for a server without TLS (legacy). The
  // server presents TlsServerCert (IP:127.0.0.1 and DNS:localhost), signed by
  // the test CA TlsCa; TlsClientCert/TlsClientKey, signed by the same CA, log
  // in to accounts created with REQUIRE X509.
  std::string TlsCa;
  std::string TlsServerCert;
  std::string TlsServerKey;
  std::string TlsClientCert;
  std::string TlsClientKey;

  // The RSA public key (PEM) with which caching_sha2_password encrypts a
  // password sent without TLS; empty where the server has none (MariaDB).
  std::string ServerPublicKey;
};

// The head of a parameterised test's table of flavours, which each test
// file extends with its own fields: the flavour's name ("modern") and its
// server. A flavour prints as its name in the tests' messages, and
// FlavourTestName names the test instances after it:
//   INSTANTIATE_TEST_SUITE_P(Flavours, T, ::testing::ValuesIn(kFlavours),
//                            testsupport::FlavourTestName());
struct FlavourHead {
  const char* Name;
  const Sandbox& (*Server)();
};
inline std::ostream& operator<<(std::ostream& os, const FlavourHead& flavour) { return os << flavour.Name; }
struct FlavourTestName {
  template <class ParamInfo>
  std::string operator()(const ParamInfo& info) const {
    return info.param.Name;
  }
};

// The server of that flavour. Throws std::runtime_error when scripts/test did
// not start it.
const Sandbox& ModernServer();     // MariaDB 10.11 of the host
const Sandbox& LegacyServer();     // the same with the classic mysql.user table, no TLS
const Sandbox& MariaDB11Server();  // MariaDB 11.x from Debian 13
const Sandbox& MySQL9Server();     // MySQL 9.x from Debian sid

// Runs SQL statements as the server's root with its own command-line client
// (database `mysql` current) and returns what they print: tab-separated
// columns, one line per row, no column names. Throws with the client's
// message when it fails.
std::string RunSql(const Sandbox& server, const std::string& sql);

// Text as a quoted string literal for RunSql (quotes and backslashes escaped
// with a backslash, as the servers read them by default).
std::string SqlText(const std::string& text);

// Logs in to Server as User with Password with the host's own `mariadb`
// command, over TCP to 127.0.0.1 (with TLS where the server has it), and
// returns what CURRENT_USER() says there; nothing when the login fails.
std::optional<std::string> LoginAs(const Sandbox& server, const std::string& user,
                                   const std::string& password);

// Installs a plugin of the server unless it is there: Plugin is its name in
// information_schema.plugins, Install the statement that installs it
// ("INSTALL SONAME 'auth_ed25519'").
void EnsurePlugin(const Sandbox& server, const std::string& plugin, const std::string& install);

// Legacy flavour: empties mysql.user and refills it from the server's real
// accounts, undoing whatever a test did to the classic table.
void ResetLegacy(const Sandbox& server);

// The server's general query log (every statement it received, in order).
std::string GeneralLog(const Sandbox& server);

// A statement sent as Lines as the general log shows it: the lines, each
// followed by one blank, without the last blank (the log drops trailing
// blanks).
std::string LoggedStatement(const std::vector<std::string>& lines);

}  // namespace testsupport
