// Connecting and logging in against the scripted fake server: greetings of
// both protocol versions, what the authentication packet holds, and every
// way a greeting or a login reply can go wrong.
#include "protocol/protocol.h"

#include "tests/protocol/fake_client.h"
#include "tests/protocol/fake_server.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace protocol {
namespace {

using fake::Peer;

using fake::ConnectTo;

// The greeting's capability word 0x000C, version and thread id must all be copied into the record
// as sent.
TEST(Handshake, LogsInWithProtocol10AndKeepsWhatTheGreetingSays) {
  fake::Server server([](Peer& peer) {
    peer.Send(0, fake::Greeting(10, "ABCDefgh", 0x000C, "3.23.58-log", 1234));
    if (peer.Read()) peer.Send(2, fake::Ok());
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_EQ(ConnectTo(server, &c, "alice", "secret"), &c) << c.Net.LastError;
  EXPECT_EQ(c.ProtocolVersion, 10);
  EXPECT_STREQ(c.ServerVersion, "3.23.58-log");
  EXPECT_EQ(c.ThreadId, 1234u);
  EXPECT_EQ(c.ServerCapabilities, 0x000Cu);
  EXPECT_STREQ(c.HostInfo, "127.0.0.1 via TCP/IP");
  EXPECT_STREQ(c.Host, "127.0.0.1");
  EXPECT_STREQ(c.User, "alice");
  EXPECT_STREQ(c.Password, "secret");
  EXPECT_EQ(c.SocketPath, nullptr);
  EXPECT_EQ(c.Port, static_cast<std::uint32_t>(server.Port()));
  EXPECT_TRUE(c.AutoReconnect);
  EXPECT_FALSE(c.OwnsRecord);
  EXPECT_EQ(c.Status, Ready);
  EXPECT_EQ(c.Net.LastErrno, 0);
  Close(&c);

  // The script ends when the client quits, and Received waits for that, so the quit packet is in
  // the list.
  auto received = server.Received();
  ASSERT_GE(received.size(), 1u);
  const fake::Packet& auth = received[0];
  EXPECT_EQ(auth.Sequence, 1);
  // Flags 1 | 4, largest packet 1,048,576, the user, then 8 scrambled
  // characters and no terminator.
  ASSERT_EQ(auth.Payload.size(), 5u + 6u + 8u);
  EXPECT_EQ(auth.Payload.substr(0, 5), std::string("\x05\x00\x00\x00\x10", 5));
  EXPECT_EQ(auth.Payload.substr(5, 6), std::string("alice\0", 6));
  char expected[16];
  // The last argument is false here and true in the protocol-9 test, which selects the scramble
  // each protocol expects; the first 8 bytes are compared.
  ScramblePassword(expected, "ABCDefgh", "secret", false);
  EXPECT_EQ(auth.Payload.substr(11), std::string(expected, 8));
  // Close sends the quit command.
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].Payload, "\x01");
  EXPECT_EQ(received[1].Sequence, 0);
}

TEST(Handshake, ClientFlagsAreAnnouncedBesideTheEnginesOwn) {
  fake::Server server([](Peer& peer) {
    fake::AcceptLogin(peer);
    peer.WaitForClose();
  });
  ClientConnection c;
  // Client flag 0x0100 is added to the default 0x0005, giving 0x0105, sent little-endian as 05 01.
  ASSERT_NE(RealConnect(&c, "127.0.0.1", "u", "", server.Port(), nullptr, 0x0100), nullptr);
  EXPECT_EQ(c.ClientFlags, 0x0100u);
  Close(&c);
  EXPECT_EQ(server.Received()[0].Payload.substr(0, 2), std::string("\x05\x01", 2));
}

TEST(Handshake, AnEmptyPasswordEndsThePacketWithTheUserNamesTerminator) {
  fake::Server server([](Peer& peer) {
    fake::AcceptLogin(peer);
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c, "bob", ""), nullptr);
  Close(&c);
  // 5 header bytes plus "bob" and its terminator make 9 bytes; no scramble follows an empty
  // password.
  EXPECT_EQ(server.Received()[0].Payload, std::string("\x05\x00\x00\x00\x10" "bob\0", 9));
}

TEST(Handshake, AUserNameOf40CharactersIsSentAsItsFirst32) {
  fake::Server server([](Peer& peer) {
    fake::AcceptLogin(peer);
    peer.WaitForClose();
  });
  const std::string user(40, 'u');
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c, user.c_str(), ""), nullptr);
  EXPECT_EQ(std::string(c.User), user);  // stored unchanged
  Close(&c);
  // substr(5) skips the 2 flag bytes and the 3-byte packet size.
  EXPECT_EQ(server.Received()[0].Payload.substr(5), std::string(32, 'u') + '\0');
}

TEST(Handshake, Protocol9GetsTheOldScrambleAndItsErrorPacketsHaveNoNumber) {
  fake::Server server([](Peer& peer) {
    peer.Send(0, fake::Greeting(9, "12345678", std::nullopt, "3.20.32"));
    if (peer.Read()) peer.Send(2, fake::OldError("Access denied for user: 'carol@localhost'"));
  });
  ClientConnection c;
  EXPECT_EQ(ConnectTo(server, &c, "carol", "pw"), nullptr);
  EXPECT_EQ(c.ProtocolVersion, 9);
  EXPECT_EQ(c.Net.LastErrno, 2000);
  EXPECT_STREQ(c.Net.LastError, "Access denied for user: 'carol@localhost'");
  EXPECT_EQ(c.Net.Socket, -1);
  EXPECT_STREQ(c.ServerVersion, "3.20.32");  // texts stay until Close
  Close(&c);
  char expected[16];
  ScramblePassword(expected, "12345678", "pw", true);
  // The scramble starts at byte 11: 5 header bytes plus "carol" and its terminator.
  EXPECT_EQ(server.Received()[0].Payload.substr(11), std::string(expected, 8));
}

TEST(Handshake, Protocol11IsRefusedWith2007) {
  fake::Server server([](Peer& peer) { peer.Send(0, fake::Greeting(11)); });
  ClientConnection c;
  EXPECT_EQ(ConnectTo(server, &c), nullptr);
  EXPECT_EQ(c.Net.LastErrno, 2007);
  EXPECT_STREQ(c.Net.LastError, "Protocol mismatch. Server Version = 11 Client Version = 10");
  EXPECT_EQ(c.Net.Socket, -1);
  Close(&c);
}

// Without the optional capability word, the greeting ends right after the seed's terminator.
TEST(Handshake, AGreetingThatEndsAfterTheSeedLeavesTheCapabilitiesAtZero) {
  fake::Server server([](Peer& peer) {
    peer.Send(0, fake::Greeting(10, "ABCDefgh", std::nullopt));
    if (peer.Read()) peer.Send(2, fake::Ok());
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c), nullptr);
  EXPECT_EQ(c.ServerCapabilities, 0u);
  Close(&c);
}

TEST(Handshake, AnErrorPacketInPlaceOfTheGreetingIsReportedWithItsNumber) {
  fake::Server server([](Peer& peer) { peer.Send(0, fake::Error(1040, "Too many connections")); });
  ClientConnection c;
  EXPECT_EQ(ConnectTo(server, &c), nullptr);
  EXPECT_EQ(c.Net.LastErrno, 1040);
  EXPECT_STREQ(c.Net.LastError, "Too many connections");
  Close(&c);
}

// Each case gets its own server, and its script ends right after the greeting, so the client sees
// the connection close while reading.
TEST(Handshake, UnreadableGreetingsFailWith2013) {
  struct Case {
    const char* name;
    std::string greeting;
  } cases[] = {
      {"version text without terminator", std::string("\x0A" "3.23.58", 8)},
      {"thread id cut short", std::string("\x0A" "3.23\0" "\x01\x00", 8)},
      {"seed without terminator", std::string("\x0A" "3.23\0" "\x01\0\0\0" "ABCDefgh", 18)},
      {"seed longer than its holder", fake::Greeting(10, std::string(21, 's'))},
      {"nothing at all", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    fake::Server server([&](Peer& peer) { peer.Send(0, k.greeting); });
    ClientConnection c;
    EXPECT_EQ(ConnectTo(server, &c), nullptr);
    EXPECT_EQ(c.Net.LastErrno, 2013);
    EXPECT_STREQ(c.Net.LastError, "Lost connection to MySQL server during query");
    EXPECT_EQ(c.Net.Socket, -1);
    Close(&c);
  }
}

TEST(Handshake, ASeedOf20CharactersIsStillAccepted) {
  fake::Server server([](Peer& peer) {
    peer.Send(0, fake::Greeting(10, std::string(20, 's')));
    if (peer.Read()) peer.Send(2, fake::Ok());
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c, "u", "pw"), nullptr);
  Close(&c);
  // 5 header bytes, "u" and its terminator, then a 20-byte scramble, as long as the seed.
  EXPECT_EQ(server.Received()[0].Payload.size(), 5u + 2u + 20u);
}

TEST(Handshake, ARefusedLoginKeepsTheServersErrorInTheCallersRecord) {
  fake::Server server([](Peer& peer) {
    peer.Send(0, fake::Greeting());
    if (peer.Read()) peer.Send(2, fake::Error(1045, "Access denied for user 'alice'@'localhost'"));
  });
  ClientConnection c;
  EXPECT_EQ(ConnectTo(server, &c, "alice"), nullptr);
  EXPECT_EQ(c.Net.LastErrno, 1045);
  EXPECT_STREQ(c.Net.LastError, "Access denied for user 'alice'@'localhost'");
  EXPECT_EQ(c.Net.Socket, -1);
  Close(&c);
}

TEST(Handshake, ARequestToLogInAnotherWayIsNotALogin) {
  // Current servers answer 0xFE and a method name when they want the
  // password in another form.
  fake::Server server([](Peer& peer) {
    peer.Send(0, fake::Greeting());
    // The reply starts with 0xFE, a method name and a new seed; the client must refuse it with
    // 2012.
    if (peer.Read()) peer.Send(2, std::string("\xFE" "mysql_old_password\0" "ABCDefgh", 28));
  });
  ClientConnection c;
  EXPECT_EQ(ConnectTo(server, &c, "u", "pw"), nullptr);
  EXPECT_EQ(c.Net.LastErrno, 2012);
  EXPECT_STREQ(c.Net.LastError, "Error in server handshake");
  EXPECT_EQ(c.Net.Socket, -1);
  Close(&c);
}

TEST(Handshake, AServerThatClosesBeforeTheLoginReplyGives2013) {
  fake::Server server([](Peer& peer) {
    peer.Send(0, fake::Greeting());
    // The script reads the login and returns, so Run closes the connection before any reply is
    // sent.
    peer.Read();
  });
  ClientConnection c;
  EXPECT_EQ(ConnectTo(server, &c), nullptr);
  EXPECT_EQ(c.Net.LastErrno, 2013);
  Close(&c);
}

TEST(Handshake, ARecordAllocatedByRealConnectIsFreedByCloseOrOnFailure) {
  fake::Server server([](Peer& peer) {
    // The first connection succeeds; the second gets a protocol-11 greeting, so RealConnect must
    // free the record it allocated itself.
    if (peer.Index() == 0) {
      fake::AcceptLogin(peer);
      peer.WaitForClose();
    } else {
      peer.Send(0, fake::Greeting(11));
    }
  });
  ClientConnection* c = ConnectTo(server, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->OwnsRecord);
  Close(c);  // AddressSanitizer reports a leak if the record stays
  EXPECT_EQ(ConnectTo(server, nullptr), nullptr);  // freed, texts and all
}

TEST(Transport, TcpFailuresName2003And2005) {
  // A port on which nothing listens: the fake server's, after it is gone.
  int port;
  { fake::Server gone([](Peer&) {}); port = gone.Port(); }
  ClientConnection c;
  EXPECT_EQ(RealConnect(&c, "127.0.0.1", "u", "", port, nullptr, 0), nullptr);
  EXPECT_EQ(c.Net.LastErrno, 2003);
  EXPECT_EQ(std::string(c.Net.LastError), "Can't connect to MySQL server on 127.0.0.1 (111)");
  EXPECT_EQ(c.Net.Socket, -1);
  Close(&c);

  // A label longer than 63 characters is refused by the resolver itself,
  // without asking any name server.
  const std::string unknown = std::string(70, 'a') + ".invalid";
  EXPECT_EQ(RealConnect(&c, unknown.c_str(), "u", "", 3306, nullptr, 0), nullptr);
  EXPECT_EQ(c.Net.LastErrno, 2005);
  EXPECT_EQ(std::string(c.Net.LastError).rfind("Unknown MySQL Server Host (" + unknown + ") (", 0), 0u)
      << c.Net.LastError;
  Close(&c);

  // A port beyond 16 bits is no port.
  EXPECT_EQ(RealConnect(&c, "127.0.0.1", "u", "", 65536 + 1, nullptr, 0), nullptr);
  EXPECT_EQ(c.Net.LastErrno, 2003);
  Close(&c);
}

TEST(Transport, AVeryLongHostNameIsCutInTheErrorText) {
  const std::string host(300, 'h');
  ClientConnection c;
  EXPECT_EQ(RealConnect(&c, host.c_str(), "u", "", 3306, nullptr, 0), nullptr);
  EXPECT_EQ(c.Net.LastErrno, 2005);
  // A host of 300 characters would overflow the message, so the error text is cut to 199
  // characters.
  EXPECT_EQ(std::strlen(c.Net.LastError), 199u);
  Close(&c);
}

TEST(Transport, LocalhostInAnyCaseTakesTheLocalSocket) {
  const std::string path = "/tmp/dov-proto-local-" + std::to_string(getpid()) + ".sock";
  fake::Server server(
      [](Peer& peer) {
        fake::AcceptLogin(peer);
        peer.WaitForClose();
      },
      path);
  // The empty host takes the socket too. Each host makes one connection, which gives the count of
  // 4 checked below.
  for (const char* host : {"localhost", "LOCALHOST", "LocalHost", ""}) {
    ClientConnection c;
    ASSERT_NE(RealConnect(&c, host, "u", "", 4321, path.c_str(), 0), nullptr)
        << host << ": " << c.Net.LastError;
    EXPECT_STREQ(c.HostInfo, "Localhost via UNIX socket");
    EXPECT_STREQ(c.SocketPath, path.c_str());
    EXPECT_EQ(c.Port, 4321u);  // the argument unchanged
    Close(&c);
  }
  EXPECT_EQ(server.Connections(), 4);
}

TEST(Transport, ASocketPathThatDoesNotFitTheAddressFailsWith2002) {
  // On Linux, sun_path holds 108 bytes, so even 108 characters leave no room for the terminator.
  for (std::size_t length : {108u, 200u, 5000u}) {
    const std::string path = "/tmp/" + std::string(length - 5, 'p');
    ClientConnection c;
    EXPECT_EQ(RealConnect(&c, "localhost", "u", "", 0, path.c_str(), 0), nullptr);
    EXPECT_EQ(c.Net.LastErrno, 2002);
    EXPECT_STREQ(c.Net.LastError, "Can't connect to local MySQL server");
    EXPECT_EQ(c.Net.Socket, -1);
    Close(&c);
  }
}

}  // namespace
}  // namespace protocol
