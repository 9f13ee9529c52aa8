// The client's side of the tests against the scripted fake server: logging
// in over TCP, and a statement whose reply breaks the connection.
#pragma once

#include "protocol/protocol.h"
#include "tests/protocol/fake_server.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace fake {

// Logs in to Server over TCP (127.0.0.1), or through the Unix socket at
// SocketPath when given (to localhost), as User with Password, with no
// database and no client flags, TLS as Security says (RealConnect's default
// when null): RealConnect's result.
inline protocol::ClientConnection* ConnectTo(const Server& server, protocol::ClientConnection* c,
                                              const char* user = "u", const char* password = "",
                                              const protocol::SecurityOptions* security = nullptr,
                                              const char* socketPath = nullptr) {
  if (socketPath != nullptr) {
    return protocol::RealConnect(c, "localhost", user, password, 0, socketPath, 0, security);
  }
  return protocol::RealConnect(c, "127.0.0.1", user, password,
                               static_cast<std::uint32_t>(server.Port()), nullptr, 0, security);
}

// The bytes that Hex (pairs of hexadecimal digits) writes down.
inline std::string FromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return out;
}

// A statement whose reply cannot be read: the server plays Login, reads the
// statement, sends Raw as it stands and goes away, so that a client waiting
// for more sees the end. The statement fails with 2013 (with DuringStore it
// succeeds, and storing its result fails so), the connection is closed and
// nothing of the result is kept.
inline void ExpectQueryLost(const std::function<void(Peer&)>& login, const std::string& raw,
                            bool duringStore) {
  Server server([&](Peer& peer) {
    login(peer);
    if (!peer.Read()) return;
    peer.SendRaw(raw);
  });
  protocol::ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c), nullptr) << c.Net.LastError;
  const int queried = protocol::Query(&c, "select a from t");
  if (duringStore) {
    ASSERT_EQ(queried, 0) << c.Net.LastError;
    EXPECT_EQ(protocol::StoreResult(&c), nullptr);
  } else {
    EXPECT_EQ(queried, -1);
  }
  EXPECT_EQ(c.Net.LastErrno, 2013);
  EXPECT_STREQ(c.Net.LastError, "Lost connection to MySQL server during query");
  EXPECT_EQ(c.Net.Socket, -1);
  EXPECT_EQ(c.FieldList, nullptr);
  EXPECT_EQ(c.Status, protocol::Ready);
  protocol::Close(&c);
}

}  // namespace fake
