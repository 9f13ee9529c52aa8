// The sandbox servers themselves (scripts/sandbox-server, started by
// scripts/test): every flavour runs and is of its family, and the TLS
// material the login tests rely on is there and works with the server's own
// command-line client: the CA verifies the server over TCP, the client
// certificate logs in to a REQUIRE X509 account, and MySQL's RSA key is the
// one the server uses.
#include "tests/support/process.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using testsupport::ReadFile;
using testsupport::RunProcess;
using testsupport::RunSql;
using testsupport::Sandbox;

struct Flavour : testsupport::FlavourHead {
  const char* VersionPrefix;  // the major version and its dot
  bool MariaDB;               // else MySQL
  bool Tls;
  bool PublicKey;
};

const Flavour kFlavours[] = {
    {{"modern", testsupport::ModernServer}, "10.", true, true, false},
    {{"legacy", testsupport::LegacyServer}, "10.", true, false, false},
    {{"mariadb11", testsupport::MariaDB11Server}, "11.", true, true, false},
    {{"mysql9", testsupport::MySQL9Server}, "9.", false, true, true},
};

// Runs SQL with the server's command-line client over TCP with TLS, the
// server's certificate verified against the test CA (host name included);
// extra arguments after the user's. Returns the client's result.
testsupport::ProcessResult SqlOverVerifiedTls(const Sandbox& server, const std::string& user,
                                              const std::vector<std::string>& extra,
                                              const std::string& sql) {
  std::vector<std::string> argv = {"mariadb", "--no-defaults", "--protocol=tcp",
                                   "--host=" + server.Host, "--port=" + std::to_string(server.Port),
                                   "--user=" + user, "--ssl", "--ssl-ca=" + server.TlsCa,
                                   "--ssl-verify-server-cert", "--batch", "--skip-column-names"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.push_back("--execute=" + sql);
  return RunProcess(argv, {}, "");
}

class SandboxFlavour : public ::testing::TestWithParam<Flavour> {};

TEST_P(SandboxFlavour, RunsAServerOfItsFamily) {
  const Flavour& f = GetParam();
  const Sandbox& server = f.Server();
  EXPECT_EQ(server.Flavour, f.Name);
  const std::string version = RunSql(server, "select version()");
  EXPECT_EQ(version.rfind(f.VersionPrefix, 0), 0u) << version;
  EXPECT_EQ(version.find("MariaDB") != std::string::npos, f.MariaDB) << version;
  EXPECT_EQ(RunSql(server, "select user, host from user where user = 'dov' order by host"),
            "dov\t127.0.0.1\ndov\tlocalhost\n");
}

TEST_P(SandboxFlavour, ServesTlsWithTheTestCa) {
  const Flavour& f = GetParam();
  const Sandbox& server = f.Server();
  const std::vector<std::string> files = {server.TlsCa, server.TlsServerCert, server.TlsServerKey,
                                          server.TlsClientCert, server.TlsClientKey};
  for (const std::string& file : files) {
    if (!f.Tls) {
      EXPECT_EQ(file, "");
      continue;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
  }
  if (!f.Tls) {
    // The client refuses a server without TLS when TLS is asked for.
    testsupport::ProcessResult r = SqlOverVerifiedTls(server, server.User, {}, "select 1");
    EXPECT_NE(r.ExitCode, 0) << r.Out;
    return;
  }
  testsupport::ProcessResult r =
      SqlOverVerifiedTls(server, server.User, {}, "show status like 'Ssl_version'");
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out.rfind("Ssl_version\tTLSv1.", 0), 0u) << r.Out;
}

TEST_P(SandboxFlavour, ClientCertificateLogsInToAnX509Account) {
  const Flavour& f = GetParam();
  if (!f.Tls) GTEST_SKIP() << "no TLS on the " << f.Name << " server";
  const Sandbox& server = f.Server();
  RunSql(server, "drop user if exists 'sandbox_x509'@'127.0.0.1'; "
                 "create user 'sandbox_x509'@'127.0.0.1' require x509");
  testsupport::ProcessResult without = SqlOverVerifiedTls(server, "sandbox_x509", {}, "select 1");
  testsupport::ProcessResult with = SqlOverVerifiedTls(
      server, "sandbox_x509",
      {"--ssl-cert=" + server.TlsClientCert, "--ssl-key=" + server.TlsClientKey},
      "select current_user()");
  RunSql(server, "drop user 'sandbox_x509'@'127.0.0.1'");
  EXPECT_NE(without.ExitCode, 0) << without.Out;
  ASSERT_EQ(with.ExitCode, 0) << with.Err;
  EXPECT_EQ(with.Out, "sandbox_x509@127.0.0.1\n");
}

TEST_P(SandboxFlavour, PublicKeyIsTheOneTheServerUses) {
  const Flavour& f = GetParam();
  const Sandbox& server = f.Server();
  if (!f.PublicKey) {
    EXPECT_EQ(server.ServerPublicKey, "");
    return;
  }
  const std::string file = ReadFile(server.ServerPublicKey);
  ASSERT_EQ(file.rfind("-----BEGIN PUBLIC KEY-----\n", 0), 0u) << file;
  // The status value is the PEM text, its newlines escaped by the client.
  std::string escaped;
  for (char c : file) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
  EXPECT_EQ(RunSql(server, "show status like 'Caching_sha2_password_rsa_public_key'"),
            "Caching_sha2_password_rsa_public_key\t" + escaped + "\n");
}

INSTANTIATE_TEST_SUITE_P(Flavours, SandboxFlavour, ::testing::ValuesIn(kFlavours),
                         testsupport::FlavourTestName());

}  // namespace
