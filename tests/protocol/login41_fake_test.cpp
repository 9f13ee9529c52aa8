// The 4.1 login against the scripted fake server: the handshake response and
// the capabilities it announces, mysql_native_password, switch requests,
// the old servers' lone 0xFE, errors at any step, and every exchange that
// cannot be answered (cut short, out of place, endless).
#include "protocol/protocol.h"

#include "tests/protocol/fake_client.h"
#include "tests/protocol/fake_server.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace protocol {
namespace {

using fake::Peer;

using fake::ConnectTo;
using fake::FromHex;

// mysql_native_password of "secret" over the nonce "ABCDefghijklMNOPqrst",
// and over "zyxwVUTSrqpoNMLKjihg" (computed apart from this code).
const std::string kSecretOverGreeting = FromHex("8ebe82245694cef5eafb96c17db93dc3cdd649b6");
const std::string kSecretOverSwitch = FromHex("277aac079d94a5152f17de29e1e1e231907ae75c");

// These bits are terms of the capability word the first test expects back: 0x200, 1 << 19, 1 << 21
// and 1 << 24 all appear there, beside 0x8000.
constexpr std::uint32_t kProtocol41Bit = 0x200;
constexpr std::uint32_t kDeprecateEofBit = 1u << 24;
constexpr std::uint32_t kLenencBit = 1u << 21;
constexpr std::uint32_t kPluginAuthBit = 1u << 19;
constexpr std::uint32_t kSecureBit = 0x8000;

// The greeting adds multi-statements (1 << 16) and SSL (0x800) to kCaps41, with character set 33
// and thread id 1234. The client must copy what the greeting says into the connection, yet answer
// with only the capabilities it shares.
TEST(Login41, TheHandshakeResponseAnswersTheGreetingsMethodAndKeepsWhatTheGreetingSays) {
  fake::Server server([](Peer& peer) {
    peer.Send(0, fake::Greeting41("ABCDefghijklMNOPqrst", fake::kCaps41 | (1u << 16) | 0x0800,
                                  "mysql_native_password", 33, 2, "10.11.99-MariaDB", 1234));
    // Sequence numbers run through the exchange: the greeting is 0 and the client's response 1
    // (checked below), so the server's OK goes out as 2.
    const std::optional<fake::Packet> response = peer.Read();
    // Without a response the script stops here instead of reading an empty optional, and the
    // client's failure then shows in the assertions.
    if (!response) return;
    peer.Send(2, fake::Ok41(0, 0, 0x0202));
    // The session keeps that status: the set-up's replies carry it too.
    fake::AnswerSessionSetUp41(peer, *response, "NO_BACKSLASH_ESCAPES", 0x0202);
    // The fake side stays open until the client closes, so the quit packet arrives for the last
    // check on received.
    peer.WaitForClose();
  });
  ClientConnection c;
  SecurityOptions clear;
  // With TLS disabled the client must leave the greeting's SSL bit out of its response, as the
  // capability check below expects.
  clear.Tls = TlsMode::Disabled;
  // ConnectTo gives back the connection itself on success and, as the later tests show, nullptr on
  // failure; the streamed text shows the client's error.
  ASSERT_EQ(ConnectTo(server, &c, "alice", "secret", &clear), &c) << c.Net.LastError;
  EXPECT_EQ(c.ProtocolVersion, 10);
  EXPECT_STREQ(c.ServerVersion, "10.11.99-MariaDB");
  EXPECT_EQ(c.ThreadId, 1234u);
  EXPECT_EQ(c.ServerCapabilities, fake::kCaps41 | (1u << 16) | 0x0800);
  EXPECT_EQ(c.ServerCharset, 33);
  EXPECT_EQ(c.ServerStatus, 0x0202);
  // Set from the sql_mode reply of the session set-up, which carries NO_BACKSLASH_ESCAPES.
  EXPECT_TRUE(c.NoBackslashEscapes);
  Close(&c);

  const std::vector<fake::Packet> received = server.Received();
  // The handshake response, one packet per set-up statement and the quit packet.
  ASSERT_EQ(received.size(), 2u + fake::kSetUpStatements);
  EXPECT_EQ(received[0].Sequence, 1);
  const fake::HandshakeResponse41 r = fake::ParseHandshakeResponse41(received[0].Payload);
  ASSERT_TRUE(r.Ok);
  // What the server offers among the client's own: not CONNECT_WITH_DB (8)
  // or multi-statements (bit 16), which the client does not use, nor SSL
  // (0x800) with TLS disabled.
  EXPECT_EQ(r.Capabilities, 0x0001u | 0x0004 | 0x0200 | 0x2000 | 0x8000 | (1u << 19) | (1u << 21) |
                                (1u << 24));
  // 64 MiB, that is 67,108,864 bytes.
  EXPECT_EQ(r.MaxPacket, 64u * 1024 * 1024);
  EXPECT_EQ(r.Charset, 45);  // utf8mb4
  // The fixed part is 4 capability bytes, 4 for the maximum packet, 1 for the character set and
  // these 23 zero bytes: 32 in all.
  EXPECT_EQ(r.Reserved, std::string(23, '\0'));
  EXPECT_EQ(r.User, "alice");
  EXPECT_EQ(r.AuthData, kSecretOverGreeting);
  EXPECT_EQ(r.Method, "mysql_native_password");
  EXPECT_EQ(fake::Statements(server),
            (std::vector<std::string>{"SET NAMES utf8mb4", "SELECT @@sql_mode"}));
  EXPECT_EQ(received.back().Payload, "\x01");  // quit
}

// The greeting lacks DEPRECATE_EOF, so the connection's Capabilities must hold the agreed set and
// not simply what the client would offer.
TEST(Login41, TheCapabilitiesInEffectAreKeptUntilClose) {
  fake::Server server([](Peer& peer) {
    fake::AcceptLogin41(peer, fake::Greeting41("ABCDefghijklMNOPqrst", fake::kCaps41 & ~kDeprecateEofBit));
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c, "alice", "secret"), nullptr) << c.Net.LastError;
  EXPECT_NE(c.Capabilities & kProtocol41Bit, 0u);
  EXPECT_EQ(c.Capabilities & kDeprecateEofBit, 0u);
  Close(&c);
}

// Each case gives the tail of the response after the user name: the length byte 0x14 (20, the
// native answer's size), the answer, then the method name only when the plugin-auth bit is
// offered. A length of 20 fits one byte with or without the length-coding bit, so the first two
// cases expect the same bytes. An empty password sends a zero length and no answer.
TEST(Login41, TheAnswerTravelsAsTheOfferedCapabilitiesSay) {
  struct Case {
    const char* name;
    std::uint32_t capabilities;
    const char* password;
    std::string expectedPacketEnd;  // behind the user name's terminator
  } cases[] = {
      {"length-coded answer and method name", fake::kCaps41, "secret",
       "\x14" + kSecretOverGreeting + "mysql_native_password" + std::string(1, '\0')},
      {"one-byte length without long method data", fake::kCaps41 & ~kLenencBit, "secret",
       "\x14" + kSecretOverGreeting + "mysql_native_password" + std::string(1, '\0')},
      {"no method name without method names", fake::kCaps41 & ~kPluginAuthBit, "secret",
       "\x14" + kSecretOverGreeting},
      {"an empty password answers with nothing", fake::kCaps41, "",
       std::string(1, '\0') + "mysql_native_password" + std::string(1, '\0')},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case gets its own server, so Received()[0] is that case's handshake response.
    fake::Server server([&](Peer& peer) {
      fake::AcceptLogin41(peer, fake::Greeting41("ABCDefghijklMNOPqrst", k.capabilities));
      peer.WaitForClose();
    });
    ClientConnection c;
    ASSERT_NE(ConnectTo(server, &c, "bob", k.password), nullptr) << c.Net.LastError;
    Close(&c);
    const std::string payload = server.Received()[0].Payload;
    // The user name starts at offset 32, behind the fixed part, and 'bob' with its terminator
    // takes bytes 32 to 35. At least one more byte must follow for the answer.
    ASSERT_GT(payload.size(), 36u);
    EXPECT_EQ(payload.substr(32, 4), std::string("bob\0", 4));
    EXPECT_EQ(payload.substr(36), k.expectedPacketEnd);
  }
}

// A method the client does not know is not an error in the greeting: the response still names
// mysql_native_password and carries the native answer over the greeting's nonce.
TEST(Login41, AnUnknownMethodInTheGreetingIsAnsweredWithTheNativeOne) {
  fake::Server server([](Peer& peer) {
    fake::AcceptLogin41(peer, fake::Greeting41("ABCDefghijklMNOPqrst", fake::kCaps41, "some_future_method"));
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c, "alice", "secret"), nullptr) << c.Net.LastError;
  Close(&c);
  const fake::HandshakeResponse41 r = fake::ParseHandshakeResponse41(server.Received()[0].Payload);
  EXPECT_EQ(r.Method, "mysql_native_password");
  EXPECT_EQ(r.AuthData, kSecretOverGreeting);
}

// The switch payload is 43 bytes: marker 0xFE, the 21-byte method name, its terminator and the
// 20-byte nonce, without the literal's final zero. The answer goes out as packet 3 and must be the
// bare answer over the new nonce, with no length byte.
TEST(Login41, ASwitchRequestIsAnsweredWithItsNewNonce) {
  fake::Server server([](Peer& peer) {
    peer.Send(0, fake::Greeting41("ABCDefghijklMNOPqrst", fake::kCaps41, "other_method"));
    const std::optional<fake::Packet> response = peer.Read();
    if (!response) return;
    peer.Send(2, std::string("\xFE" "mysql_native_password\0" "zyxwVUTSrqpoNMLKjihg\0", 43));
    if (!peer.Read()) return;
    peer.Send(4, fake::Ok41());
    fake::AnswerSessionSetUp41(peer, *response);
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c, "alice", "secret"), nullptr) << c.Net.LastError;
  Close(&c);
  const std::vector<fake::Packet> received = server.Received();
  ASSERT_EQ(received.size(), 3u + fake::kSetUpStatements);
  EXPECT_EQ(received[1].Sequence, 3);
  EXPECT_EQ(received[1].Payload, kSecretOverSwitch);
}

// With no plugin-auth bit offered, a payload of just 0xFE asks for the old scramble. The client
// uses the first 8 bytes of the greeting's seed and sends the 8 scrambled bytes followed by a
// zero.
TEST(Login41, ALoneSwitchMarkerGetsTheOldScrambleOverTheGreetingsSeed) {
  fake::Server server([](Peer& peer) {
    peer.Send(0, fake::Greeting41("ABCDefghijklMNOPqrst", fake::kCaps41 & ~kPluginAuthBit));
    const std::optional<fake::Packet> response = peer.Read();
    if (!response) return;
    peer.Send(2, "\xFE");
    if (!peer.Read()) return;
    peer.Send(4, fake::Ok41());
    fake::AnswerSessionSetUp41(peer, *response);
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c, "alice", "secret"), nullptr) << c.Net.LastError;
  Close(&c);
  char expected[9];
  ScramblePassword(expected, "ABCDefgh", "secret", false);
  EXPECT_EQ(server.Received()[1].Payload, std::string(expected, 8) + '\0');
}

TEST(Login41, AMethodTheClientDoesNotHaveGives2059) {
  fake::Server server([](Peer& peer) {
    peer.Send(0, fake::Greeting41());
    // 52 bytes: the marker, the 18-byte name, its terminator and 32 bytes of data.
    if (peer.Read()) peer.Send(2, std::string("\xFE" "some_future_method\0" "0123456789abcdef0123456789abcdef", 52));
    peer.WaitForClose();
  });
  ClientConnection c;
  EXPECT_EQ(ConnectTo(server, &c, "alice", "secret"), nullptr);
  EXPECT_EQ(c.Net.LastErrno, 2059);
  EXPECT_STREQ(c.Net.LastError, "Authentication plugin 'some_future_method' cannot be loaded");
  // A socket of -1 shows the client closed the connection on the error.
  EXPECT_EQ(c.Net.Socket, -1);
  Close(&c);
  EXPECT_EQ(server.Received().size(), 1u);  // nothing answered
}

TEST(Login41, TheServersRefusalAtAnyStepArrivesWithItsNumberAndText) {
  // Step 0 refuses right after the handshake response. Step 1 first sends a native switch and
  // refuses after its answer, so the error goes out as packet 4 instead of 2.
  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE(step);
    fake::Server server([&](Peer& peer) {
      peer.Send(0, fake::Greeting41());
      if (!peer.Read()) return;
      std::uint8_t seq = 2;
      if (step == 1) {
        peer.Send(seq, std::string("\xFE" "mysql_native_password\0" "zyxwVUTSrqpoNMLKjihg\0", 43));
        if (!peer.Read()) return;
        seq = 4;
      }
      peer.Send(seq, fake::Error41(1045, "28000",
                                   "Access denied for user 'alice'@'127.0.0.1' (using password: YES)"));
      peer.WaitForClose();
    });
    ClientConnection c;
    EXPECT_EQ(ConnectTo(server, &c, "alice", "secret"), nullptr);
    EXPECT_EQ(c.Net.LastErrno, 1045);
    EXPECT_STREQ(c.Net.LastError, "Access denied for user 'alice'@'127.0.0.1' (using password: YES)");
    EXPECT_STREQ(c.Net.SqlState, "28000");
    EXPECT_EQ(c.Net.Socket, -1);
    Close(&c);
  }
}

// Requests that cannot be answered end the login with 2012 and the
// connection closed; nothing more is sent.
TEST(Login41, RequestsThatCannotBeAnsweredFailWith2012) {
  // The lengths cut each request. 10 is the marker and 9 name bytes with no terminator. 33 leaves
  // 10 of the native nonce's 20 bytes. 23 leaves 3 seed bytes behind the 18-byte old-password
  // name. The last two send data behind 0x01, or with no marker at all.
  struct Case {
    const char* name;
    std::string request;
    const char* password;
  } cases[] = {
      {"a switch request whose name is cut short", std::string("\xFE" "mysql_nat", 10), "secret"},
      {"a switch request with an empty name", std::string("\xFE\0" "abc", 5), "secret"},
      {"a native switch with a nonce cut short",
       std::string("\xFE" "mysql_native_password\0" "0123456789", 33), "secret"},
      {"an old-password switch with a seed cut short",
       std::string("\xFE" "mysql_old_password\0" "abc", 23), "secret"},
      {"more data for a method that takes none", std::string("\x01\x03", 2), "secret"},
      {"unmarked data for a method that takes none", std::string("\x02" "data", 5), ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    fake::Server server([&](Peer& peer) {
      peer.Send(0, fake::Greeting41());
      if (peer.Read()) peer.Send(2, k.request);
      peer.WaitForClose();
    });
    ClientConnection c;
    EXPECT_EQ(ConnectTo(server, &c, "alice", k.password), nullptr);
    EXPECT_EQ(c.Net.LastErrno, 2012);
    EXPECT_STREQ(c.Net.LastError, "Error in server handshake");
    EXPECT_EQ(c.Net.Socket, -1);
    Close(&c);
    // Only the handshake response arrived: the client answered none of these requests.
    EXPECT_EQ(server.Received().size(), 1u);
  }
}

TEST(Login41, AnEndlessExchangeIsCutOff) {
  fake::Server server([](Peer& peer) {
    peer.Send(0, fake::Greeting41());
    std::uint8_t seq = 2;
    // Switch after switch, for as long as the client answers.
    while (peer.Read()) {
      peer.Send(seq, std::string("\xFE" "mysql_native_password\0" "zyxwVUTSrqpoNMLKjihg\0", 43));
      // The client's answers take the odd numbers, so each request is two past the last one; the
      // cast keeps the sum a byte.
      seq = static_cast<std::uint8_t>(seq + 2);
    }
  });
  ClientConnection c;
  // The client stops with 2012 after answering 16 switch requests and closes instead of answering
  // the next one.
  EXPECT_EQ(ConnectTo(server, &c, "alice", "secret"), nullptr);
  EXPECT_EQ(c.Net.LastErrno, 2012);
  EXPECT_EQ(c.Net.Socket, -1);
  Close(&c);
  // The handshake response and one answer to each of 16 requests.
  EXPECT_EQ(server.Received().size(), 17u);
}

TEST(Login41, MalformedGreetingsAndLoginRepliesFailWith2013) {
  const std::string good = fake::Greeting41();
  struct Case {
    const char* name;
    std::string greeting;
    std::string reply;
  } cases[] = {
      {"a greeting cut inside the reserved bytes", good.substr(0, good.find("ABCDefgh") + 8 + 1 + 2 + 8),
       fake::Ok41()},
      {"a greeting cut inside the rest of the nonce", good.substr(0, good.find("ijkl") + 4), fake::Ok41()},
      {"an OK cut before its status", fake::Greeting41(), std::string("\x00\x00\x00\x02", 4)},
      {"an OK without its insert id", fake::Greeting41(), std::string("\x00\x00", 2)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    fake::Server server([&](Peer& peer) {
      peer.Send(0, k.greeting);
      if (peer.Read()) peer.Send(2, k.reply);
      peer.WaitForClose();
    });
    ClientConnection c;
    EXPECT_EQ(ConnectTo(server, &c, "alice", "secret"), nullptr);
    EXPECT_EQ(c.Net.LastErrno, 2013);
    EXPECT_EQ(c.Net.Socket, -1);
    Close(&c);
  }
}

}  // namespace
}  // namespace protocol
