#include "protocol/handshake.h"

#include "protocol/byte_order.h"
#include "protocol/connection.h"
#include "protocol/defaults.h"
#include "protocol/errors.h"
#include "protocol/login41.h"
#include "protocol/messages.h"
#include "protocol/packet.h"
#include "protocol/scramble.h"
#include "protocol/security_options.h"
#include "protocol/session_setup.h"
#include "protocol/tls_stream.h"
#include "protocol/transport.h"
#include "protocol/wipe.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace protocol {
namespace {

std::size_t RoundUp4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

// Copies Length bytes of Text and a terminator to Destination; returns the
// place behind the text's room.
char* PutText(char* destination, const char* text, std::size_t length, std::size_t room) {
  std::memcpy(destination, text, length);
  destination[length] = '\0';
  return destination + room;
}

// Allocates the one block of the six texts and fills it. False when there is
// no memory.
bool StoreTexts(ClientConnection* c, const std::string& hostInfo, const std::string& host,
                const std::string& user, const std::string& password, const char* socketPath,
                const Greeting& greeting) {
  const std::size_t socketPathLength = socketPath != nullptr ? std::strlen(socketPath) : 0;
  const std::size_t rooms[6] = {
      RoundUp4(hostInfo.size() + 1), RoundUp4(host.size() + 1),     RoundUp4(user.size() + 1),
      RoundUp4(password.size() + 1), RoundUp4(socketPathLength + 1), RoundUp4(greeting.BytesBeforeSeed),
  };
  std::size_t total = 0;
  for (std::size_t room : rooms) total += room;
  char* block = static_cast<char*>(std::calloc(1, total));
  if (block == nullptr) return false;

  char* p = block;
  c->HostInfo = p;
  p = PutText(p, hostInfo.data(), hostInfo.size(), rooms[0]);
  c->Host = p;
  p = PutText(p, host.data(), host.size(), rooms[1]);
  c->User = p;
  p = PutText(p, user.data(), user.size(), rooms[2]);
  c->Password = p;
  p = PutText(p, password.data(), password.size(), rooms[3]);
  if (socketPath != nullptr) {
    c->SocketPath = p;
    PutText(p, socketPath, socketPathLength, rooms[4]);
  }
  p += rooms[4];
  // The version text and its terminator are shorter than the bytes before
  // the seed, which also hold the protocol byte and the thread id.
  c->ServerVersion = p;
  PutText(p, reinterpret_cast<const char*>(greeting.ServerVersion.Data),
          greeting.ServerVersion.Length, rooms[5]);
  return true;
}

// The host name: the argument; else MYSQL_HOST when set and not empty; an
// absent or empty result is "localhost".
std::string SettleHost(const char* host) {
  std::string name;
  if (host != nullptr) {
    name = host;
  } else {
    std::string fromEnvironment;
    if (EnvironmentText("MYSQL_HOST", fromEnvironment)) name = fromEnvironment;
  }
  if (name.empty()) name = "localhost";
  return name;
}

// The user name a login sends: the argument when it is not empty, else the
// login name from the environment.
std::string UserNameToSend(const char* user) {
  if (user != nullptr && user[0] != '\0') return user;
  char name[kMaxDefaultUserName + 1];
  DefaultUserName(name);
  return name;
}

// The classic login: the authentication packet (flags, largest packet,
// user name cut to kMaxUserName, scramble over the seed) and the server's
// reply, which logs in unless it is an error packet or a request for
// another method.
bool LogInClassic(ClientConnection* c, const char* seed, const std::string& userName,
                  const std::string& password) {
  unsigned char auth[2 + 3 + kMaxUserName + 1 + kMaxSeedLength + 1];
  StoreUint2(auth, c->ClientFlags | kLongPassword | kLongFlag);
  StoreUint3(auth + 2, kClassicMaxPacket);
  char* name = reinterpret_cast<char*>(auth + 5);
  const std::size_t n = userName.size() < kMaxUserName ? userName.size() : kMaxUserName;
  std::memcpy(name, userName.data(), n);
  name[n] = '\0';
  char* scrambled = name + n + 1;
  const char* end = ScramblePassword(scrambled, seed, password.c_str(),
                                     c->ProtocolVersion == kOldProtocolVersion);
  const std::size_t authLength = static_cast<std::size_t>(end - reinterpret_cast<char*>(auth));

  const int written = WritePacket(c->Net, auth, authLength);
  Wipe(auth, sizeof auth);
  if (written != 0) {
    FailRead(c);
    return false;
  }
  if (ReadPacket(c) == PacketError) return false;
  // Current servers answer 0xFE when they want the password again in
  // another form, which this protocol does not speak: the login has not
  // succeeded, and the server would take the next command for the answer.
  if (c->Net.Buffer[0] == kAuthSwitchMarker) {
    Disconnect(c);
    SetClientError(c, kServerHandshakeError);
    return false;
  }
  // Any other reply means logged in.
  return true;
}

// Steps 5 to 15 of connecting: socket, greeting, texts, login in the
// protocol the greeting offers. False on failure, with the error recorded.
bool OpenAndLogIn(ClientConnection* c, const char* host, const char* user,
                  const std::string& password, std::uint32_t port, const char* socketPath,
                  std::uint32_t clientFlags) {
  const std::string hostName = SettleHost(host);
  const bool local = IsLocalHost(hostName.c_str());
  std::string hostInfo;
  if (!OpenSocket(c, hostName.c_str(), port, socketPath, hostInfo)) return false;

  if (InitNetBuffer(c->Net, c->Net.Socket) != 0) {
    SetClientError(c, kOutOfMemory);
    return false;
  }

  // An error packet in place of the greeting is read with its number.
  c->ProtocolVersion = kProtocolVersion;
  const long length = ReadPacket(c);
  if (length == PacketError) return false;
  c->ProtocolVersion = c->Net.Buffer[0];
  if (c->ProtocolVersion != kProtocolVersion && c->ProtocolVersion != kOldProtocolVersion) {
    SetClientError(c->Net, kVersionError, c->ProtocolVersion, kProtocolVersion);
    return false;
  }
  Greeting greeting;
  if (!ParseGreeting(c->Net.Buffer, static_cast<std::size_t>(length), greeting) ||
      greeting.Seed.Length > kMaxSeedLength) {
    FailRead(c);
    return false;
  }
  c->ThreadId = greeting.ThreadId;
  c->ServerCapabilities = greeting.Capabilities;
  c->ServerCharset = greeting.Charset;
  char seed[kMaxSeedLength + 1];
  std::memcpy(seed, greeting.Seed.Data, greeting.Seed.Length);
  seed[greeting.Seed.Length] = '\0';

  const char* pathUsed = local ? (socketPath != nullptr ? socketPath : DefaultSocketPath()) : nullptr;
  if (!StoreTexts(c, hostInfo, hostName, user != nullptr ? user : "", password, pathUsed,
                  greeting)) {
    SetClientError(c, kOutOfMemory);
    return false;
  }
  c->Port = local || port != 0 ? port : DefaultPort();
  c->ClientFlags = clientFlags;

  // Over TCP a setting that requires TLS refuses a server that cannot speak
  // it: the classic protocol has none.
  static const SecurityOptions kDefaultSecurity;
  const SecurityOptions& security = c->Security != nullptr ? *c->Security : kDefaultSecurity;
  const bool tlsOffered = greeting.Protocol41 && (greeting.Capabilities & kSsl) != 0;
  if (!local && RequiresTls(security.Tls) && !tlsOffered) {
    SetTlsNotOffered(c);
    return false;
  }
  const std::string userName = UserNameToSend(user);
  if (greeting.Protocol41) return LogIn41(c, greeting, userName, password, security, local);
  return LogInClassic(c, seed, userName, password);
}

}  // namespace

void FreeConnectionTexts(ClientConnection* connection) {
  std::free(connection->HostInfo);
  connection->HostInfo = nullptr;
  connection->Host = nullptr;
  connection->User = nullptr;
  connection->Password = nullptr;
  connection->SocketPath = nullptr;
  connection->ServerVersion = nullptr;
}

ClientConnection* RealConnect(ClientConnection* connection, const char* host, const char* user,
                              const char* password, std::uint32_t port, const char* socketPath,
                              std::uint32_t clientFlags, const SecurityOptions* security) {
  std::string passwordText = password != nullptr ? password : PasswordFromEnvironment();

  FirstTimeSetup();

  ClientConnection* c = connection;
  if (c == nullptr) {
    c = new (std::nothrow) ClientConnection{};
    if (c == nullptr) return nullptr;
    c->OwnsRecord = true;
  } else {
    *c = ClientConnection{};
  }
  InitPool(c->FieldPool, 8192);
  c->AutoReconnect = true;
  c->Net.Socket = -1;
  c->Security = security;

  const bool loggedIn = OpenAndLogIn(c, host, user, passwordText, port, socketPath, clientFlags);
  Wipe(passwordText);
  if (loggedIn && SetUpSession(c)) return c;

  Disconnect(c);
  if (c->OwnsRecord) {
    FreeConnectionTexts(c);
    delete c;
  }
  return nullptr;
}

ClientConnection* Connect(ClientConnection* connection, const char* host, const char* user,
                          const char* password) {
  return RealConnect(connection, host, user, password, 0, nullptr, 0);
}

}  // namespace protocol
