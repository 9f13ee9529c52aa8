// TLS and the authentication methods against the real sandbox servers (see
// scripts/test): every TLS mode with the test CA, the Unix socket as a
// secure transport, a server without TLS, a client certificate, and logins
// with caching_sha2_password (MySQL 9), ed25519, parsec and unix_socket
// (MariaDB), auth_socket (MySQL). Whether a session runs over TLS is asked
// of the server itself (its status variable Ssl_version).
#include "protocol/protocol.h"

#include "tests/protocol/single_value.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace protocol {
namespace {

using testsupport::Sandbox;

// The TLS version the server sees on this session; empty in the clear.
std::string SslVersion(ClientConnection& c) { return Single(c, "SHOW STATUS LIKE 'Ssl_version'"); }

// The default empty ca is what the case verifying against the system's store passes.
SecurityOptions Mode(TlsMode mode, const std::string& ca = "") {
  SecurityOptions s;
  s.Tls = mode;
  s.TlsCa = ca;
  return s;
}

// Host, Port and Socket as RealConnect takes them. Tcp gives the sandbox's port and no socket;
// Local gives "localhost" with the socket path and port 0.
struct Login {
  const char* Host = "127.0.0.1";
  std::uint32_t Port = 0;
  const char* Socket = nullptr;
};

Login Tcp(const Sandbox& server) { return {"127.0.0.1", static_cast<std::uint32_t>(server.Port), nullptr}; }
// Socket points into server.Socket, so a Login from Local is valid only while that Sandbox lives.
Login Local(const Sandbox& server) { return {"localhost", 0, server.Socket.c_str()}; }

// Logs in and returns "" and the connection open, or the error as
// "<number> <text>" with the connection closed.
std::string LogIn(ClientConnection& c, const Login& way, const char* user, const char* password,
                  const SecurityOptions& security) {
  // RealConnect returns the connection itself on success; anything else counts as failure.
  if (RealConnect(&c, way.Host, user, password, way.Port, way.Socket, 0, &security) == &c) return "";
  const std::string error = std::to_string(c.Net.LastErrno) + " " + c.Net.LastError;
  // A failed login must leave no socket behind.
  EXPECT_EQ(c.Net.Socket, -1);
  // Closing after a failure lets callers reuse the same ClientConnection for their next attempt,
  // as the certificate and no-TLS tests do.
  Close(&c);
  return error;
}

TEST(SecureLogin, EveryTlsModeAgainstAServerWithTheTestCa) {
  const Sandbox& server = testsupport::ModernServer();
  // The case that verifies against another sandbox's CA expects certificate verification to fail.
  const std::string otherCa = testsupport::MariaDB11Server().TlsCa;
  struct Case {
    const char* name;
    SecurityOptions security;
    const char* host;
    // error is matched as a prefix, because library detail may follow the fixed text.
    const char* error;  // the start of the error; none when the login succeeds
    bool tls;
  } cases[] = {
      {"preferred", Mode(TlsMode::Preferred), "127.0.0.1", nullptr, true},
      {"disabled", Mode(TlsMode::Disabled), "127.0.0.1", nullptr, false},
      {"required, unchecked", Mode(TlsMode::Required), "127.0.0.1", nullptr, true},
      {"verify CA with the test CA", Mode(TlsMode::VerifyCa, server.TlsCa), "127.0.0.1", nullptr, true},
      {"verify identity: the address is in the certificate",
       Mode(TlsMode::VerifyIdentity, server.TlsCa), "127.0.0.1", nullptr, true},
      // The same address written another way is not a name the certificate
      // holds: the identity is the host as the settings name it.
      {"verify identity: a name not in the certificate", Mode(TlsMode::VerifyIdentity, server.TlsCa),
       "127.1", "2026 SSL connection error: certificate verify failed (hostname mismatch)", false},
      {"verify identity: required without the check", Mode(TlsMode::Required), "127.1", nullptr, true},
      {"verify CA with another CA", Mode(TlsMode::VerifyCa, otherCa), "127.0.0.1",
       "2026 SSL connection error: certificate verify failed", false},
      {"verify CA with the system's store", Mode(TlsMode::VerifyCa), "127.0.0.1",
       "2026 SSL connection error: certificate verify failed", false},
      {"verify CA with a CA file that is not there", Mode(TlsMode::VerifyCa, "/nonexistent/ca.pem"),
       "127.0.0.1", "2026 SSL connection error: cannot use the CA file '/nonexistent/ca.pem': ", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ClientConnection c;
    // The case's own host string is used, so "127.1" reaches the same server under a name the
    // identity check must compare as written.
    const Login way{k.host, static_cast<std::uint32_t>(server.Port), nullptr};
    const std::string error = LogIn(c, way, server.User.c_str(), "", k.security);
    if (k.error != nullptr) {
      // rfind(..., 0) == 0 tests for a prefix. For the missing CA file, the system's reason
      // follows the quoted path.
      EXPECT_EQ(error.rfind(k.error, 0), 0u) << error;
      continue;
    }
    ASSERT_EQ(error, "");
    // The client's view of TLS and the server's Ssl_version must agree.
    EXPECT_EQ(UsesTls(c.Net), k.tls);
    const std::string version = SslVersion(c);
    if (k.tls) {
      // The "TLSv1." prefix excluding "TLSv1.1" accepts TLS 1.2 or a later 1.x only.
      EXPECT_EQ(version.rfind("TLSv1.", 0), 0u) << version;
      EXPECT_NE(version, "TLSv1.1");
    } else {
      EXPECT_EQ(version, "");
    }
    EXPECT_EQ(Single(c, "select current_user()"), "dov@127.0.0.1");
    Close(&c);
  }
}

// Required and VerifyIdentity both succeed over the socket, on both servers, with no TLS at all.
TEST(SecureLogin, TheUnixSocketMeetsEveryModeWithoutTls) {
  for (const Sandbox* server : {&testsupport::ModernServer(), &testsupport::LegacyServer()}) {
    SCOPED_TRACE(server->Flavour);
    for (TlsMode mode : {TlsMode::Required, TlsMode::VerifyIdentity}) {
      ClientConnection c;
      ASSERT_EQ(LogIn(c, Local(*server), "dov", "", Mode(mode)), "");
      EXPECT_FALSE(UsesTls(c.Net));
      EXPECT_EQ(SslVersion(c), "");
      EXPECT_EQ(Single(c, "select current_user()"), "dov@localhost");
      Close(&c);
    }
  }
}

// The legacy server offers no TLS: Preferred falls back to the clear, and each mode that needs TLS
// fails with 2026.
TEST(SecureLogin, AServerWithoutTlsIsUsedInTheClearUnlessTlsIsRequired) {
  const Sandbox& server = testsupport::LegacyServer();
  ClientConnection c;
  ASSERT_EQ(LogIn(c, Tcp(server), "dov", "", Mode(TlsMode::Preferred)), "");
  EXPECT_FALSE(UsesTls(c.Net));
  EXPECT_EQ(Single(c, "select current_user()"), "dov@127.0.0.1");
  Close(&c);
  for (TlsMode mode : {TlsMode::Required, TlsMode::VerifyCa, TlsMode::VerifyIdentity}) {
    EXPECT_EQ(LogIn(c, Tcp(server), "dov", "", Mode(mode)),
              "2026 SSL connection error: SSL is required but the server doesn't support it");
  }
}

TEST(SecureLogin, TheGeneralLogSaysTheSessionUsesTls) {
  for (const Sandbox* server : {&testsupport::ModernServer(), &testsupport::MariaDB11Server(),
                                &testsupport::MySQL9Server()}) {
    SCOPED_TRACE(server->Flavour);
    // The log's length is taken before the login, so only this login's lines are searched.
    const std::size_t before = testsupport::GeneralLog(*server).size();
    ClientConnection c;
    ASSERT_EQ(LogIn(c, Tcp(*server), "dov", "", Mode(TlsMode::VerifyIdentity, server->TlsCa)), "");
    Close(&c);
    const std::string log = testsupport::GeneralLog(*server).substr(before);
    // The expected text has two blanks between "on" and "using", with nothing between them.
    EXPECT_NE(log.find("dov@127.0.0.1 on  using SSL/TLS"), std::string::npos) << log;
  }
}

TEST(SecureLogin, AClientCertificateLogsInToAnAccountThatRequiresOne) {
  const Sandbox& server = testsupport::ModernServer();
  // Any account left over from an earlier run is dropped first, then recreated to require a client
  // certificate.
  testsupport::RunSql(server,
                      "DROP USER IF EXISTS 'dov_x509'@'127.0.0.1';"
                      "CREATE USER 'dov_x509'@'127.0.0.1' IDENTIFIED BY 'pw' REQUIRE X509;");
  ClientConnection c;
  SecurityOptions security = Mode(TlsMode::VerifyIdentity, server.TlsCa);
  // Without a certificate the right password is still refused with 1045.
  EXPECT_EQ(LogIn(c, Tcp(server), "dov_x509", "pw", security).rfind("1045 Access denied", 0), 0u);

  security.TlsCert = server.TlsClientCert;
  security.TlsKey = server.TlsClientKey;
  ASSERT_EQ(LogIn(c, Tcp(server), "dov_x509", "pw", security), "");
  EXPECT_EQ(Single(c, "select current_user()"), "dov_x509@127.0.0.1");
  Close(&c);

  // A key that does not belong to the certificate, and files that are not there.
  security.TlsKey = server.TlsServerKey;
  // The whole message, key path included, is compared here.
  EXPECT_EQ(LogIn(c, Tcp(server), "dov_x509", "pw", security),
            "2026 SSL connection error: cannot use the key file '" + server.TlsServerKey +
                "': key values mismatch");
  // Only the prefix is checked, since the system's error text follows the path.
  security.TlsKey = "/nonexistent/key.pem";
  EXPECT_EQ(LogIn(c, Tcp(server), "dov_x509", "pw", security)
                .rfind("2026 SSL connection error: cannot use the key file '/nonexistent/key.pem': ", 0),
            0u);
  // The key file is still missing, yet the error names the certificate file.
  security.TlsCert = "/nonexistent/cert.pem";
  EXPECT_EQ(LogIn(c, Tcp(server), "dov_x509", "pw", security)
                .rfind("2026 SSL connection error: cannot use the certificate file '/nonexistent/cert.pem': ", 0),
            0u);
  // An ASSERT that fails above skips this drop; the DROP USER IF EXISTS at the start clears the
  // leftover account.
  testsupport::RunSql(server, "DROP USER 'dov_x509'@'127.0.0.1'");
}

// caching_sha2_password: "flush privileges" empties the server's cache, so
// that the next login takes the full authentication; a login after a
// successful one takes the fast path.
TEST(SecureLogin, CachingSha2PasswordFastAndFull) {
  const Sandbox& server = testsupport::MySQL9Server();
  // The SQL below escapes the quotes as \' and the backslash as \\, so the server stores exactly
  // this text.
  const char* password = "S3cret;with 'quotes' and \\";
  testsupport::RunSql(server,
                      "DROP USER IF EXISTS 'dov_sha2'@'127.0.0.1', 'dov_sha2'@'localhost';"
                      "CREATE USER 'dov_sha2'@'127.0.0.1' IDENTIFIED WITH caching_sha2_password BY "
                      "'S3cret;with \\'quotes\\' and \\\\';"
                      "CREATE USER 'dov_sha2'@'localhost' IDENTIFIED WITH caching_sha2_password BY "
                      "'S3cret;with \\'quotes\\' and \\\\';");
  // FLUSH PRIVILEGES empties the server's cache, so the next login takes the full path.
  const auto flush = [&] { testsupport::RunSql(server, "FLUSH PRIVILEGES"); };
  // Four ways to secure the full path: none (refused), a key file, the key asked of the server,
  // and TLS with identity checks.
  SecurityOptions clear = Mode(TlsMode::Disabled);
  SecurityOptions keyFile = clear;
  keyFile.ServerKeyFile = server.ServerPublicKey;
  SecurityOptions request = clear;
  request.RequestServerKey = true;
  SecurityOptions tls = Mode(TlsMode::VerifyIdentity, server.TlsCa);

  struct Step {
    const char* name;
    bool flushFirst;
    Login way;
    SecurityOptions security;
    const char* error;  // none: logged in
    bool tls;
  } steps[] = {
      {"full, in the clear without a key", true, Tcp(server), clear,
       "2061 Authentication requires secure connection", false},
      {"full, in the clear with the key file", true, Tcp(server), keyFile, nullptr, false},
      {"fast, in the clear (the server knows the password now)", false, Tcp(server), clear, nullptr,
       false},
      {"full, in the clear with the key asked for", true, Tcp(server), request, nullptr, false},
      {"full, over TLS", true, Tcp(server), tls, nullptr, true},
      {"fast, over TLS", false, Tcp(server), tls, nullptr, true},
      {"full, over the socket", true, Local(server), clear, nullptr, false},
  };
  // The steps run in order against one server cache. A step with flushFirst false relies on the
  // step before it having logged in successfully.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.flushFirst) flush();
    ClientConnection c;
    const std::string error = LogIn(c, step.way, "dov_sha2", password, step.security);
    if (step.error != nullptr) {
      EXPECT_EQ(error, step.error);
      continue;
    }
    ASSERT_EQ(error, "");
    EXPECT_EQ(UsesTls(c.Net), step.tls);
    // Ssl_version is empty exactly when the session runs in the clear.
    EXPECT_EQ(SslVersion(c).empty(), !step.tls);
    EXPECT_EQ(Single(c, "select current_user()"),
              std::string("dov_sha2@") + (step.way.Socket != nullptr ? "localhost" : "127.0.0.1"));
    Close(&c);
  }

  // A wrong password, on the fast path's scramble and on the full path.
  for (const SecurityOptions* security : {&tls, &keyFile}) {
    ClientConnection c;
    // A password cut short is refused with 1045 both over TLS and with the key file.
    EXPECT_EQ(LogIn(c, Tcp(server), "dov_sha2", "S3cret", *security)
                  .rfind("1045 Access denied for user 'dov_sha2'@'127.0.0.1'", 0),
              0u);
  }
  // The sandbox's own account has an empty password.
  ClientConnection c;
  // After emptying the cache, the empty password still logs in without TLS or a key.
  flush();
  EXPECT_EQ(LogIn(c, Tcp(server), "dov", "", clear), "");
  Close(&c);
  testsupport::RunSql(server, "DROP USER 'dov_sha2'@'127.0.0.1', 'dov_sha2'@'localhost'");
}

// MariaDB's ed25519 (both servers) and parsec (11.8), over TCP in the clear
// and over TLS.
TEST(SecureLogin, Ed25519AndParsecAccounts) {
  // The server, the method named in IDENTIFIED VIA, and the library for the INSTALL SONAME
  // statement.
  struct Account {
    const Sandbox* server;
    const char* method;
    const char* soname;
  } accounts[] = {
      {&testsupport::ModernServer(), "ed25519", "auth_ed25519"},
      {&testsupport::MariaDB11Server(), "ed25519", "auth_ed25519"},
      {&testsupport::MariaDB11Server(), "parsec", "auth_parsec"},
  };
  for (const Account& a : accounts) {
    SCOPED_TRACE(a.server->Flavour + " " + a.method);
    const Sandbox& server = *a.server;
    const std::string user = std::string("dov_") + a.method;
    testsupport::EnsurePlugin(server, a.method, std::string("INSTALL SONAME '") + a.soname + "'");
    testsupport::RunSql(server, "DROP USER IF EXISTS '" + user + "'@'127.0.0.1';" +
                                    "CREATE USER '" + user + "'@'127.0.0.1' IDENTIFIED VIA " +
                                    a.method + " USING PASSWORD('S3cret ünïcode');");
    for (const TlsMode mode : {TlsMode::Disabled, TlsMode::VerifyIdentity}) {
      ClientConnection c;
      ASSERT_EQ(LogIn(c, Tcp(server), user.c_str(), "S3cret ünïcode", Mode(mode, server.TlsCa)), "");
      // Only VerifyIdentity runs over TLS here.
      EXPECT_EQ(UsesTls(c.Net), mode != TlsMode::Disabled);
      EXPECT_EQ(Single(c, "select current_user()"), user + "@127.0.0.1");
      Close(&c);
      // A prefix of the right password is refused with 1045 in both modes.
      EXPECT_EQ(LogIn(c, Tcp(server), user.c_str(), "S3cret", Mode(mode, server.TlsCa))
                    .rfind("1045 Access denied for user '" + user + "'@'127.0.0.1'", 0),
                0u);
    }
    testsupport::RunSql(server, "DROP USER '" + user + "'@'127.0.0.1'");
  }
}

// The server knows who runs the client from the Unix socket: MariaDB's
// root@localhost (unix_socket, as the package installs it) and a MySQL
// account with auth_socket, for the operating system's root.
TEST(SecureLogin, SocketPeerAccounts) {
  // These methods accept the operating-system user running the client, so both logins below need
  // root.
  ASSERT_EQ(geteuid(), 0u) << "the tests run as root (scripts/test)";
  const Sandbox& mariadb = testsupport::ModernServer();
  ClientConnection c;
  // MariaDB's root@localhost logs in over the socket with an empty password.
  ASSERT_EQ(LogIn(c, Local(mariadb), "root", "", Mode(TlsMode::Preferred)), "");
  EXPECT_EQ(Single(c, "select current_user()"), "root@localhost");
  Close(&c);

  const Sandbox& mysql = testsupport::MySQL9Server();
  // The account maps the operating system's root to dov_peer; the login sends an empty password.
  testsupport::EnsurePlugin(mysql, "auth_socket", "INSTALL PLUGIN auth_socket SONAME 'auth_socket.so'");
  testsupport::RunSql(mysql,
                      "DROP USER IF EXISTS 'dov_peer'@'localhost';"
                      "CREATE USER 'dov_peer'@'localhost' IDENTIFIED WITH auth_socket AS 'root';");
  ASSERT_EQ(LogIn(c, Local(mysql), "dov_peer", "", Mode(TlsMode::Preferred)), "");
  EXPECT_EQ(Single(c, "select current_user()"), "dov_peer@localhost");
  Close(&c);
  testsupport::RunSql(mysql, "DROP USER 'dov_peer'@'localhost'");
}

}  // namespace
}  // namespace protocol
