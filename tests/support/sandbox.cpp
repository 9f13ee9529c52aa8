/*
 * Finds the sandbox servers through the folders scripts/test exports, and drives them with the
 * sandbox script and the mariadb client. Each server accessor loads its Sandbox once, on first
 * call, from the port and socket files in its folder, and throws when its variable is unset.
 * RunSql, ResetLegacy and GeneralLog then all work on that folder.
 */
#include "tests/support/sandbox.h"

#include "tests/support/process.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testsupport {
namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Unlike ReadFile in process.cpp, a file that cannot be read throws here, so a half-started
  // sandbox fails the test and names the path.
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

enum class Tls { None, Served };
enum class PublicKey { None, Served };

Sandbox Load(const char* variable, const char* flavour, Tls tls, PublicKey publicKey) {
  const char* dir = std::getenv(variable);
  if (dir == nullptr || *dir == '\0') {
    throw std::runtime_error(std::string(variable) +
                             " is not set: run the tests through scripts/test, which starts the " +
                             flavour + " sandbox server");
  }
  Sandbox s;
  s.Flavour = flavour;
  s.Dir = dir;
  s.Host = "127.0.0.1";
  // stoi throws when the port file does not start with a number.
  s.Port = std::stoi(Trimmed(ReadWhole(s.Dir + "/port")));
  s.Socket = Trimmed(ReadWhole(s.Dir + "/socket"));
  s.User = "dov";
  // These paths are only named here; nothing checks that the files exist.
  if (tls == Tls::Served) {
    s.TlsCa = s.Dir + "/ca.pem";
    s.TlsServerCert = s.Dir + "/server-cert.pem";
    s.TlsServerKey = s.Dir + "/server-key.pem";
    s.TlsClientCert = s.Dir + "/client-cert.pem";
    s.TlsClientKey = s.Dir + "/client-key.pem";
  }
  if (publicKey == PublicKey::Served) s.ServerPublicKey = s.Dir + "/server-public-key.pem";
  return s;
}

std::string Script() {
  const char* script = std::getenv("DOV_SANDBOX_SCRIPT");
  if (script != nullptr && *script != '\0') return script;
  return std::string(DOV_SOURCE_DIR) + "/scripts/sandbox-server";
}

}  // namespace

const Sandbox& ModernServer() {
  // A function-local static is loaded on first use; if Load throws, the next call tries again.
  static const Sandbox server = Load("DOV_TEST_MODERN_DIR", "modern", Tls::Served, PublicKey::None);
  return server;
}

const Sandbox& LegacyServer() {
  static const Sandbox server = Load("DOV_TEST_LEGACY_DIR", "legacy", Tls::None, PublicKey::None);
  return server;
}

const Sandbox& MariaDB11Server() {
  static const Sandbox server =
      Load("DOV_TEST_MARIADB11_DIR", "mariadb11", Tls::Served, PublicKey::None);
  return server;
}

const Sandbox& MySQL9Server() {
  static const Sandbox server =
      Load("DOV_TEST_MYSQL9_DIR", "mysql9", Tls::Served, PublicKey::Served);
  return server;
}

std::string RunSql(const Sandbox& server, const std::string& sql) {
  // The statements go to the script's standard input, and the empty Env map keeps the current
  // environment.
  ProcessResult r = RunProcess({"bash", Script(), "sql", server.Dir}, {}, sql);
  if (r.ExitCode != 0) {
    throw std::runtime_error("SQL failed on the " + server.Flavour + " server: " + r.Err +
                             "\nstatement: " + sql);
  }
  return r.Out;
}

std::string SqlText(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    // Example: it's becomes 'it\'s', and a\b becomes 'a\\b'.
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

std::optional<std::string> LoginAs(const Sandbox& server, const std::string& user,
                                   const std::string& password) {
  std::vector<std::string> argv = {"mariadb",       "--no-defaults",
                                   "--host=127.0.0.1", "--port=" + std::to_string(server.Port),
                                   "--user=" + user, "--password=" + password,
                                   "--batch",       "--skip-column-names",
                                   "-e",            "select current_user()"};
  // "--ssl" goes in at index 2, right after "--no-defaults", which the client needs as its first
  // option.
  if (!server.TlsCa.empty()) argv.insert(argv.begin() + 2, "--ssl");
  ProcessResult r = RunProcess(argv, {}, "");
  // Any non-zero exit, a refused login or a client that fails to start, gives nullopt.
  if (r.ExitCode != 0) return std::nullopt;
  return Trimmed(r.Out);
}

void EnsurePlugin(const Sandbox& server, const std::string& plugin, const std::string& install) {
  // RunSql prints "0\n" only when no plugin of that name is listed; any other count skips the
  // install.
  if (RunSql(server, "SELECT COUNT(*) FROM information_schema.plugins WHERE plugin_name = '" + plugin +
                         "'") == "0\n") {
    RunSql(server, install);
  }
}

void ResetLegacy(const Sandbox& server) {
  ProcessResult r = RunProcess({"bash", Script(), "reset", server.Dir}, {}, "");
  if (r.ExitCode != 0) throw std::runtime_error("reset of the legacy table failed: " + r.Err);
}

std::string GeneralLog(const Sandbox& server) { return ReadWhole(server.Dir + "/general.log"); }

std::string LoggedStatement(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + " ";
  // Example: {"a", "b"} gives "a b", and an empty list gives "".
  if (!s.empty()) s.pop_back();
  return s;
}

}  // namespace testsupport
