// Opening sessions on the sandbox servers.
#pragma once

#include "session/clsMySQL.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace clsMySQL {

// The engine settles its default port and socket path once per process, from
// MYSQL_TCP_PORT and MYSQL_UNIX_PORT, as for the program itself. This test
// program therefore reaches the modern server over TCP/IP and the legacy one
// over its Unix socket by those defaults; both are set before the first
// connection. The other flavours are reached over TCP/IP at their own port.
inline void PointDefaultsAtSandboxes() {
  static const bool done = [] {
    setenv("MYSQL_TCP_PORT", std::to_string(testsupport::ModernServer().Port).c_str(), 1);
    setenv("MYSQL_UNIX_PORT", testsupport::LegacyServer().Socket.c_str(), 1);
    return true;
  }();
  (void)done;
}

// The host name that reaches Server: localhost (Unix socket) for the legacy
// server, 127.0.0.1 (TCP) for the others.
inline std::string HostFor(const testsupport::Sandbox& server) {
  return server.Flavour == "legacy" ? "localhost" : "127.0.0.1";
}

// A session on Server as User, without a password.
inline std::unique_ptr<MySQL> OpenAs(const testsupport::Sandbox& server, const std::string& user) {
  PointDefaultsAtSandboxes();
  const bool byDefaults = server.Flavour == "modern" || server.Flavour == "legacy";
  const std::uint32_t port = byDefaults ? 0 : static_cast<std::uint32_t>(server.Port);
  return MySQL::Create(HostFor(server), user, "", port);
}

// A session on Server as the sandbox's login account.
inline std::unique_ptr<MySQL> Open(const testsupport::Sandbox& server) {
  return OpenAs(server, server.User);
}

// Runs one statement through the session and returns its rows as
// tab-separated lines ("NULL" for SQL NULL).
inline std::string Rows(MySQL& session, const std::string& statement) {
  session.SQL.clear();
  session.SQL.push_back(statement);
  session.Execute();
  std::unique_ptr<MySQLData> data = session.GetData();
  std::string out;
  int columns = data->Fields().MaxIndex() + 1;
  for (; !data->Eof(); data->Next()) {
    for (int i = 0; i < columns; ++i) {
      const char* v = data->Value(i);
      if (i > 0) out += '\t';
      out += v != nullptr ? v : "NULL";
    }
    out += '\n';
  }
  return out;
}

// Bytes as upper-case hex digits, as the server's hex() shows them.
inline std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Kills a connection of Server and waits until the server has dropped it.
inline void KillAndWait(const testsupport::Sandbox& server, std::uint32_t threadId) {
  std::string id = std::to_string(threadId);
  testsupport::RunSql(server, "kill " + id);
  for (int i = 0; i < 200; ++i) {
    const std::string left = testsupport::RunSql(
        server, "select count(*) from information_schema.processlist where id=" + id);
    if (left == "0\n") return;
    ::usleep(20000);
  }
  ADD_FAILURE() << "connection " << id << " still there after kill";
}

// Sets a global variable of Server for the life of the object (sessions
// opened meanwhile take it up).
class GlobalSetting {
 public:
  GlobalSetting(const testsupport::Sandbox& server, std::string name, const std::string& value)
      : server_(server), name_(std::move(name)) {
    saved_ = testsupport::RunSql(server_, "select @@global." + name_);
    if (!saved_.empty() && saved_.back() == '\n') saved_.pop_back();
    testsupport::RunSql(server_, "set global " + name_ + " = '" + value + "'");
  }
  ~GlobalSetting() { testsupport::RunSql(server_, "set global " + name_ + " = '" + saved_ + "'"); }

 private:
  const testsupport::Sandbox& server_;
  std::string name_;
  std::string saved_;
};

}  // namespace clsMySQL
