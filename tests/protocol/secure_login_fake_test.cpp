// TLS and the authentication methods against the scripted fake server, for
// what real servers will not send or do not show: the SSL request's bytes,
// plaintext queued behind the greeting, a server that offers no TLS where it
// is required, every method's exchange byte for byte (caching_sha2_password's
// fast and full paths, ed25519 and parsec signatures checked with libsodium,
// the clear password only where nobody else reads it), and the refusals of
// keys, salts and key derivations the client does not know.
#include "protocol/protocol.h"

#include "protocol/digest.h"
#include "tests/protocol/fake_client.h"
#include "tests/protocol/fake_server.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace protocol {
namespace {

using fake::FromHex;
using fake::Peer;

constexpr std::uint32_t kSslBit = 0x800;
const std::string kNonce = "ABCDefghijklMNOPqrst";

// caching_sha2_password's scramble of "secret" over kNonce (computed apart
// from this code).
const std::string kSha2OverNonce =
    FromHex("d52c245c6ee7546ba665563a50bdae4f895aab4b8a1a8821451f9e3cbc17839a");

SecurityOptions Mode(TlsMode mode) {
  SecurityOptions s;
  s.Tls = mode;
  return s;
}

// Connects over TCP, or over the Unix socket at SocketPath.
ClientConnection* ConnectTo(const fake::Server& server, ClientConnection* c,
                            const SecurityOptions& security, const char* password = "secret",
                            const char* socketPath = nullptr) {
  return fake::ConnectTo(server, c, "alice", password, &security, socketPath);
}

// A server that greets with Greeting, answers each packet of the client's
// login with the next of Requests, then accepts the login (OK) and the
// set-up.
fake::Server::Script AcceptAfter(const std::string& greeting, const std::vector<std::string>& requests) {
  return [=](Peer& peer) {
    peer.Send(0, greeting);
    const std::optional<fake::Packet> response = peer.Read();
    if (!response) return;
    std::uint8_t sequence = 2;
    for (const std::string& request : requests) {
      peer.Send(sequence, request);
      if (!peer.Read()) return;
      sequence = static_cast<std::uint8_t>(sequence + 2);
    }
    peer.Send(sequence, fake::Ok41());
    fake::AnswerSessionSetUp41(peer, *response);
    peer.WaitForClose();
  };
}

// Logs in to a server playing Script, over the Unix socket at SocketPath or
// over TCP, expects success, and returns what the client sent.
std::vector<fake::Packet> LogInTo(const fake::Server::Script& script, const SecurityOptions& security,
                                  const char* password = "secret", const char* socketPath = nullptr) {
  std::unique_ptr<fake::Server> server = socketPath != nullptr
                                             ? std::make_unique<fake::Server>(script, socketPath)
                                             : std::make_unique<fake::Server>(script);
  ClientConnection c;
  EXPECT_EQ(ConnectTo(*server, &c, security, password, socketPath), &c) << c.Net.LastError;
  Close(&c);
  return server->Received();
}

// A switch request to Method with Data.
std::string SwitchTo(const std::string& method, const std::string& data) {
  return "\xFE" + method + std::string(1, '\0') + data;
}

std::string MoreData(const std::string& data) { return "\x01" + data; }

// A Unix socket path of this test process.
std::string SocketPath() { return "/tmp/dov-secure-fake-" + std::to_string(getpid()) + ".sock"; }

// Expects the login to fail with Number and Text, the connection closed.
void ExpectRefused(ClientConnection& c, ClientConnection* result, int number, const std::string& text) {
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(c.Net.LastErrno, number);
  EXPECT_EQ(std::string(c.Net.LastError), text);
  EXPECT_EQ(c.Net.Socket, -1);
  Close(&c);
}

// The SSL request is the handshake response's fixed part with the SSL bit,
// packet 1; the TLS handshake follows it at once. A server that answers
// with something other than TLS fails the handshake.
TEST(SecureLoginFake, TheSslRequestThenTheHandshake) {
  fake::Server server([](Peer& peer) {
    peer.Send(0, fake::Greeting41(kNonce, fake::kCaps41 | kSslBit));
    if (!peer.Read()) return;
    peer.SendRaw(std::string("this is no TLS record at all, but plain text: ") + std::string(64, 'x'));
    peer.WaitForClose();
  });
  ClientConnection c;
  ClientConnection* result = ConnectTo(server, &c, Mode(TlsMode::Preferred));
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(c.Net.LastErrno, 2026);
  EXPECT_EQ(std::string(c.Net.LastError).rfind("SSL connection error: ", 0), 0u) << c.Net.LastError;
  EXPECT_GT(std::strlen(c.Net.LastError), std::strlen("SSL connection error: "));
  Close(&c);

  const std::vector<fake::Packet> received = server.Received();
  ASSERT_GE(received.size(), 1u);
  EXPECT_EQ(received[0].Sequence, 1);
  const std::string& request = received[0].Payload;
  ASSERT_EQ(request.size(), 32u);
  const std::uint32_t capabilities = static_cast<unsigned char>(request[0]) |
                                     static_cast<unsigned char>(request[1]) << 8 |
                                     static_cast<unsigned char>(request[2]) << 16 |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(request[3])) << 24;
  EXPECT_EQ(capabilities, 0x0001u | 0x0004 | 0x0200 | kSslBit | 0x2000 | 0x8000 | (1u << 19) |
                              (1u << 21) | (1u << 24));
  EXPECT_EQ(request.substr(4, 4), std::string("\0\0\0\x04", 4));  // 64 MB
  EXPECT_EQ(request[8], 45);                                       // utf8mb4
  EXPECT_EQ(request.substr(9), std::string(23, '\0'));
}

// Bytes that arrive in the clear right behind the greeting would be read as
// if they came through TLS: the client refuses before its handshake.
TEST(SecureLoginFake, PlaintextQueuedBehindTheGreetingIsRefused) {
  fake::Server server([](Peer& peer) {
    peer.SendRaw(fake::Frame(0, fake::Greeting41(kNonce, fake::kCaps41 | kSslBit)) +
                 fake::Frame(2, fake::Ok41()));
    peer.WaitForClose();
  });
  ClientConnection c;
  ExpectRefused(c, ConnectTo(server, &c, Mode(TlsMode::Preferred)), 2026,
                "SSL connection error: the server sent more than its greeting before the TLS "
                "handshake");
}

// Without the server's offer: the modes that require TLS refuse before
// anything is sent; PREFERRED goes on in the clear and asks for no TLS; the
// classic protocol has no TLS at all.
TEST(SecureLoginFake, AServerThatOffersNoTls) {
  for (const bool protocol41 : {true, false}) {
    SCOPED_TRACE(protocol41 ? "4.1" : "classic");
    const std::string greeting =
        protocol41 ? fake::Greeting41(kNonce, fake::kCaps41) : fake::Greeting(10, "ABCDefgh", 0x0004 | kSslBit);
    for (TlsMode mode : {TlsMode::Required, TlsMode::VerifyCa, TlsMode::VerifyIdentity}) {
      fake::Server server([&](Peer& peer) {
        peer.Send(0, greeting);
        peer.WaitForClose();
      });
      ClientConnection c;
      ExpectRefused(c, ConnectTo(server, &c, Mode(mode)), 2026,
                    "SSL connection error: SSL is required but the server doesn't support it");
      EXPECT_TRUE(server.Received().empty());
    }
  }
  const std::vector<fake::Packet> received =
      LogInTo(AcceptAfter(fake::Greeting41(kNonce, fake::kCaps41), {}), Mode(TlsMode::Preferred));
  ASSERT_FALSE(received.empty());
  const fake::HandshakeResponse41 r = fake::ParseHandshakeResponse41(received[0].Payload);
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Capabilities & kSslBit, 0u);
}

// The Unix socket meets every mode: no SSL request there, even when the
// server offers TLS; and DISABLED asks for none over TCP.
TEST(SecureLoginFake, NoTlsOverTheSocketOrWhenDisabled) {
  const std::string path = SocketPath();
  for (const bool socket : {true, false}) {
    SCOPED_TRACE(socket ? "socket" : "TCP, disabled");
    const std::vector<fake::Packet> received =
        LogInTo(AcceptAfter(fake::Greeting41(kNonce, fake::kCaps41 | kSslBit), {}),
                Mode(socket ? TlsMode::VerifyIdentity : TlsMode::Disabled), "secret",
                socket ? path.c_str() : nullptr);
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received[0].Sequence, 1);
    const fake::HandshakeResponse41 r = fake::ParseHandshakeResponse41(received[0].Payload);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Capabilities & kSslBit, 0u);
    EXPECT_EQ(r.User, "alice");
  }
}

// caching_sha2_password: the scramble in the handshake response; 0x03 (the
// server knew the password) needs no answer; an empty password sends
// nothing.
TEST(SecureLoginFake, CachingSha2FastPath) {
  for (const std::string& password : {std::string("secret"), std::string()}) {
    SCOPED_TRACE(password);
    fake::Server server([](Peer& peer) {
      peer.Send(0, fake::Greeting41(kNonce, fake::kCaps41, "caching_sha2_password"));
      const std::optional<fake::Packet> response = peer.Read();
      if (!response) return;
      peer.Send(2, MoreData("\x03"));
      peer.Send(3, fake::Ok41());
      fake::AnswerSessionSetUp41(peer, *response);
      peer.WaitForClose();
    });
    ClientConnection c;
    ASSERT_EQ(ConnectTo(server, &c, Mode(TlsMode::Preferred), password.c_str()), &c) << c.Net.LastError;
    Close(&c);
    const std::vector<fake::Packet> received = server.Received();
    const fake::HandshakeResponse41 r = fake::ParseHandshakeResponse41(received[0].Payload);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Method, "caching_sha2_password");
    EXPECT_EQ(r.AuthData, password.empty() ? "" : kSha2OverNonce);
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[1].Payload, "\x03SET NAMES utf8mb4");  // nothing between
  }
}

// The full authentication (0x04) over plain TCP: with neither TLS nor a key
// the password is never sent; asked-for keys that are no RSA keys in PEM
// form stop the login; a key file that cannot be read too.
TEST(SecureLoginFake, CachingSha2FullPathWithoutASecureTransport) {
  struct Case {
    const char* name;
    SecurityOptions security;
    std::string key;  // what the server sends when asked for its key
    std::string error;
  };
  SecurityOptions request = Mode(TlsMode::Disabled);
  request.RequestServerKey = true;
  SecurityOptions missingFile = Mode(TlsMode::Disabled);
  missingFile.ServerKeyFile = "/nonexistent/public_key.pem";
  const std::string prefix = "Authentication requires secure connection";
  const Case cases[] = {
      {"no key", Mode(TlsMode::Disabled), "", prefix},
      {"a key that is not PEM", request, std::string("\x30\x82\x01\x22 DER bytes", 14),
       prefix + ": the public key the server sent: no RSA public key in PEM form"},
      {"an empty key", request, "", prefix + ": the public key the server sent: no RSA public key in PEM form"},
      {"a PEM block that is no key", request,
       "-----BEGIN PUBLIC KEY-----\nbm90IGEga2V5\n-----END PUBLIC KEY-----\n",
       prefix + ": the public key the server sent: no RSA public key in PEM form"},
      {"a key file that is not there", missingFile, "",
       prefix + ": cannot read the server's public key '/nonexistent/public_key.pem': No such file or "
                "directory"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    fake::Server server([&](Peer& peer) {
      peer.Send(0, fake::Greeting41(kNonce, fake::kCaps41 | kSslBit, "caching_sha2_password"));
      if (!peer.Read()) return;
      peer.Send(2, MoreData("\x04"));
      if (!k.security.RequestServerKey) return peer.WaitForClose();
      if (!peer.Read()) return;  // the request for the key
      peer.Send(4, MoreData(k.key));
      peer.WaitForClose();
    });
    ClientConnection c;
    ExpectRefused(c, ConnectTo(server, &c, k.security), 2061, k.error);
    const std::vector<fake::Packet> received = server.Received();
    ASSERT_EQ(received.size(), k.security.RequestServerKey ? 2u : 1u);
    if (k.security.RequestServerKey) {
      EXPECT_EQ(received[1].Sequence, 3);
      EXPECT_EQ(received[1].Payload, "\x02");
    }
  }
}

// Over the socket the full authentication sends the password itself.
TEST(SecureLoginFake, CachingSha2FullPathOverTheSocket) {
  const std::string path = SocketPath();
  const std::vector<fake::Packet> received =
      LogInTo(AcceptAfter(fake::Greeting41(kNonce, fake::kCaps41, "caching_sha2_password"), {MoreData("\x04")}),
              Mode(TlsMode::Preferred), "secret", path.c_str());
  ASSERT_GE(received.size(), 2u);
  EXPECT_EQ(received[1].Sequence, 3);
  EXPECT_EQ(received[1].Payload, std::string("secret\0", 7));
}

// Requests the exchange cannot answer: a nonce cut short, a step out of
// place, an unknown marker.
TEST(SecureLoginFake, CachingSha2RequestsOutOfPlace) {
  const struct {
    const char* name;
    std::vector<std::string> requests;
  } cases[] = {
      {"unknown marker", {MoreData("\x05")}},
      {"two bytes", {MoreData("\x03\x03")}},
      {"fast path twice", {MoreData("\x03"), MoreData("\x03")}},
      {"a switch with a short nonce", {SwitchTo("caching_sha2_password", "short")}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    fake::Server server([&](Peer& peer) {
      peer.Send(0, fake::Greeting41(kNonce, fake::kCaps41, "caching_sha2_password"));
      if (!peer.Read()) return;
      std::uint8_t sequence = 2;
      for (const std::string& request : k.requests) peer.Send(sequence++, request);
      peer.WaitForClose();
    });
    ClientConnection c;
    ExpectRefused(c, ConnectTo(server, &c, Mode(TlsMode::Disabled)), 2012, "Error in server handshake");
  }
}

// client_ed25519: the answer is the signature of the 32-byte nonce under
// MariaDB's documented key of "secret".
TEST(SecureLoginFake, Ed25519SignsTheNonce) {
  ASSERT_GE(sodium_init(), 0);
  const std::string nonce = "0123456789abcdef0123456789ABCDEF";
  const std::vector<fake::Packet> received =
      LogInTo(AcceptAfter(fake::Greeting41(), {SwitchTo("client_ed25519", nonce)}), Mode(TlsMode::Disabled));
  ASSERT_GE(received.size(), 2u);
  EXPECT_EQ(received[1].Sequence, 3);
  const std::string& signature = received[1].Payload;
  ASSERT_EQ(signature.size(), 64u);
  const std::string key = FromHex("648814444520e4f56043a2ec9215e63be7992d2d270bc6dee873e36164786096");
  EXPECT_EQ(crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                        reinterpret_cast<const unsigned char*>(nonce.data()),
                                        nonce.size(),
                                        reinterpret_cast<const unsigned char*>(key.data())),
            0);
}

// parsec: an empty packet asks for the ext-salt; the answer is the client's
// nonce and the signature of both nonces under the key PBKDF2 derives from
// the password (checked here with libsodium's own Ed25519).
TEST(SecureLoginFake, ParsecSignsBothNoncesWithTheDerivedKey) {
  ASSERT_GE(sodium_init(), 0);
  const std::string serverNonce(32, 'S');
  const std::string salt = "0123456789abcdefgh";  // 18 bytes
  for (const unsigned factor : {0u, 2u}) {
    SCOPED_TRACE(factor);
    const std::vector<fake::Packet> received = LogInTo(
        AcceptAfter(fake::Greeting41(), {SwitchTo("parsec", serverNonce),
                                         MoreData("P" + std::string(1, static_cast<char>(factor)) + salt)}),
        Mode(TlsMode::Disabled));
    ASSERT_GE(received.size(), 3u);
    EXPECT_EQ(received[1].Sequence, 3);
    EXPECT_EQ(received[1].Payload, "");
    EXPECT_EQ(received[2].Sequence, 5);
    const std::string& answer = received[2].Payload;
    ASSERT_EQ(answer.size(), 96u);

    unsigned char seed[32];
    Pbkdf2Sha512("secret", salt, 1024u << factor, seed, sizeof seed);
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    ASSERT_EQ(crypto_sign_seed_keypair(publicKey, secretKey, seed), 0);
    const std::string signedBytes = serverNonce + answer.substr(0, 32);
    EXPECT_EQ(crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(answer.data() + 32),
                                          reinterpret_cast<const unsigned char*>(signedBytes.data()),
                                          signedBytes.size(), publicKey),
              0);
  }
}

// What parsec does not know is refused before anything is derived or sent.
TEST(SecureLoginFake, ParsecRefusesUnknownDerivationsFactorsAndSalts) {
  const std::string salt(18, 's');
  const std::string prefix = "Authentication plugin 'parsec' cannot be loaded: ";
  const struct {
    const char* name;
    std::string extSalt;
    int number;
    std::string error;
  } cases[] = {
      {"a salt one byte short", "P" + std::string(1, '\0') + salt.substr(1), 2059,
       prefix + "a salt of 17 bytes (not 18)"},
      {"a salt one byte long", "P" + std::string(1, '\0') + salt + "s", 2059,
       prefix + "a salt of 19 bytes (not 18)"},
      {"no salt", std::string("P\0", 2), 2059, prefix + "a salt of 0 bytes (not 18)"},
      {"another key derivation", "S" + std::string(1, '\0') + salt, 2059,
       prefix + "unknown key derivation 0x53"},
      {"nothing at all", "", 2059, prefix + "unknown key derivation 0x00"},
      {"a factor too large", "P\x0b" + salt, 2059, prefix + "iteration factor 11 (at most 10)"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    fake::Server server([&](Peer& peer) {
      peer.Send(0, fake::Greeting41());
      if (!peer.Read()) return;
      peer.Send(2, SwitchTo("parsec", std::string(32, 'S')));
      if (!peer.Read()) return;
      peer.Send(4, MoreData(k.extSalt));
      peer.WaitForClose();
    });
    ClientConnection c;
    ExpectRefused(c, ConnectTo(server, &c, Mode(TlsMode::Disabled)), k.number, k.error);
    EXPECT_EQ(server.Received().size(), 2u);  // the response and the empty packet
  }
}

// mysql_clear_password: the password itself, only over the socket (or
// TLS); over plain TCP the login stops and nothing more is sent.
TEST(SecureLoginFake, TheClearPasswordOnlyWhereNobodyElseReadsIt) {
  const std::string path = SocketPath();
  for (const bool socket : {true, false}) {
    SCOPED_TRACE(socket ? "socket" : "TCP");
    const fake::Server::Script script = AcceptAfter(fake::Greeting41(), {SwitchTo("mysql_clear_password", "")});
    if (!socket) {
      fake::Server server(script);
      ClientConnection c;
      ExpectRefused(c, ConnectTo(server, &c, Mode(TlsMode::Preferred)), 2061,
                    "Authentication requires secure connection");
      EXPECT_EQ(server.Received().size(), 1u);
      continue;
    }
    const std::vector<fake::Packet> received =
        LogInTo(script, Mode(TlsMode::Preferred), "secret", path.c_str());
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[1].Payload, std::string("secret\0", 7));
  }
}

// unix_socket and auth_socket: an empty answer.
TEST(SecureLoginFake, SocketPeerMethodsAnswerWithNothing) {
  const std::string path = SocketPath();
  for (const char* method : {"unix_socket", "auth_socket"}) {
    SCOPED_TRACE(method);
    const std::vector<fake::Packet> received =
        LogInTo(AcceptAfter(fake::Greeting41(), {SwitchTo(method, "")}), Mode(TlsMode::Preferred), "",
                path.c_str());
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[1].Sequence, 3);
    EXPECT_EQ(received[1].Payload, "");
  }
}

}  // namespace
}  // namespace protocol
