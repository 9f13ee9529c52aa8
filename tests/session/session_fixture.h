// Opening sessions on the sandbox servers.
#pragma once

#include "session/clsMySQL.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace clsMySQL {

// The engine settles its default port and socket path once per process, from
// MYSQL_TCP_PORT and MYSQL_UNIX_PORT, as for the program itself. This test
// program therefore reaches the modern server over TCP/IP and the legacy one
// over its Unix socket; both are set before the first connection.
inline void PointDefaultsAtSandboxes() {
  static const bool done = [] {
    setenv("MYSQL_TCP_PORT", std::to_string(testsupport::ModernServer().Port).c_str(), 1);
    setenv("MYSQL_UNIX_PORT", testsupport::LegacyServer().Socket.c_str(), 1);
    return true;
  }();
  (void)done;
}

// The host name that reaches Server: 127.0.0.1 (TCP) for the modern server,
// localhost (Unix socket) for the legacy one.
inline std::string HostFor(const testsupport::Sandbox& server) {
  return server.Flavour == "modern" ? "127.0.0.1" : "localhost";
}

// A session on Server as the sandbox's login account.
inline std::unique_ptr<MySQL> Open(const testsupport::Sandbox& server) {
  PointDefaultsAtSandboxes();
  return MySQL::Create(HostFor(server), server.User, "");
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

}  // namespace clsMySQL
