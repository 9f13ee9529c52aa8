#include "protocol/login41.h"

#include "platform/limits.h"
#include "protocol/auth_method.h"
#include "protocol/byte_order.h"
#include "protocol/connection.h"
#include "protocol/errors.h"
#include "protocol/messages.h"
#include "protocol/packet.h"
#include "protocol/security_options.h"
#include "protocol/status.h"
#include "protocol/tls_stream.h"
#include "protocol/transport.h"
#include "protocol/wipe.h"

#include <cstring>

namespace protocol {
namespace {

// The capabilities the client speaks (and announces when offered).
constexpr std::uint32_t kClientCapabilities = kLongPassword | kLongFlag | kProtocol41 |
                                              kTransactions | kSecureConnection | kPluginAuth |
                                              kPluginAuthLenencData | kDeprecateEof;

// The fixed head of the handshake response, which is also the whole SSL
// request: capabilities, largest packet, character set, 23 reserved bytes.
void BuildLoginHead(std::uint32_t capabilities, std::string& packet) {
  AppendUint(packet, capabilities, 4);
  AppendUint(packet, platform::kMaxResultBytes, 4);
  packet += static_cast<char>(kClientCharset);
  packet.append(23, '\0');
}

// The handshake response: the head, the user name, the method's answer (as
// the capabilities say) and the method's name. False when the answer does
// not fit.
bool BuildHandshakeResponse(std::uint32_t capabilities, const std::string& userName,
                            const std::string& answer, const char* method, std::string& packet) {
  // Room for all of it at once: no growing leaves a copy of the answer behind.
  packet.reserve(32 + userName.size() + 1 + 9 + answer.size() + std::strlen(method) + 1);
  BuildLoginHead(capabilities, packet);
  packet += userName;
  packet += '\0';
  if ((capabilities & kPluginAuthLenencData) != 0) {
    AppendCodedLength(packet, answer.size());
    packet += answer;
  } else if ((capabilities & kSecureConnection) != 0) {
    if (answer.size() > 255) return false;
    packet += static_cast<char>(answer.size());
    packet += answer;
  } else {
    if (answer.find('\0') != std::string::npos) return false;
    packet += answer;
    packet += '\0';
  }
  if ((capabilities & kPluginAuth) != 0) {
    packet += method;
    packet += '\0';
  }
  return true;
}

// Ends a login that failed: closes the connection and records Number unless
// an error is recorded already.
bool Refuse(ClientConnection* c, std::int32_t number) {
  Disconnect(c);
  if (c->Net.LastErrno == 0) SetClientError(c, number);
  return false;
}

PayloadValue Slice(const std::string& bytes, std::size_t length) {
  PayloadValue value;
  value.Data = reinterpret_cast<const unsigned char*>(bytes.data());
  value.Length = length < bytes.size() ? length : bytes.size();
  return value;
}

// Over TCP, TLS when the settings want it and the server offers it: the SSL
// request (Capabilities gains kSsl), then the handshake. A server that
// offers none is talked to in the clear (the caller has refused it when the
// settings require TLS). The Unix socket needs none. False with the error
// recorded and the connection closed.
bool NegotiateTls(ClientConnection* c, const Greeting& greeting, const SecurityOptions& security,
                  bool local, std::uint32_t& capabilities) {
  if (local || security.Tls == TlsMode::Disabled || (greeting.Capabilities & kSsl) == 0) {
    return true;
  }
  capabilities |= kSsl;
  std::string request;
  BuildLoginHead(capabilities, request);
  if (WritePacket(c->Net, request.data(), request.size()) != 0) {
    FailRead(c);
    return false;
  }
  if (!StartTls(c, security, c->Host)) {
    Disconnect(c);
    return false;
  }
  return true;
}

// The handshake response with the first answer of the greeting's method,
// then the exchange until the server accepts or refuses. Capabilities: those
// to announce (kSsl among them when TLS is up).
bool Authenticate(ClientConnection* c, const Greeting& greeting, const std::string& userName,
                  std::uint32_t capabilities, AuthExchange& exchange) {
  // The whole nonce: the seed and its rest.
  std::string nonce(reinterpret_cast<const char*>(greeting.Seed.Data), greeting.Seed.Length);
  if (greeting.Nonce.Data != nullptr) {
    nonce.append(reinterpret_cast<const char*>(greeting.Nonce.Data), greeting.Nonce.Length);
  }

  const AuthMethod* method = greeting.AuthMethod.Length > 0
                                 ? FindAuthMethod(greeting.AuthMethod.Data, greeting.AuthMethod.Length)
                                 : nullptr;
  if (method == nullptr) method = &kNativePassword;
  exchange.MethodName = method->Name;
  if (method->Start(exchange, Slice(nonce, nonce.size())) == AuthAction::Fail) {
    return Refuse(c, kServerHandshakeError);
  }

  std::string packet;
  if (!BuildHandshakeResponse(capabilities, userName, exchange.Response, method->Name, packet)) {
    Wipe(packet);
    return Refuse(c, kServerHandshakeError);
  }
  c->Capabilities = capabilities;
  const int written = WritePacket(c->Net, packet.data(), packet.size());
  Wipe(packet);
  if (written != 0) {
    FailRead(c);
    return false;
  }

  for (int requests = 0;; ++requests) {
    const long length = ReadPacket(c);
    if (length == PacketError) {
      Disconnect(c);  // a refusal leaves nothing more to say on this connection
      return false;
    }
    const unsigned char* payload = c->Net.Buffer;
    const std::size_t size = static_cast<std::size_t>(length);

    if (payload[0] == kOkMarker) {
      OkMessage ok;
      if (!ParseOkPacket(payload, size, ok)) {
        FailRead(c);
        return false;
      }
      NoteServerStatus(c, ok.Status);
      return true;
    }
    if (requests >= kMaxAuthRequests) return Refuse(c, kServerHandshakeError);

    AuthAction action;
    if (payload[0] == kAuthSwitchMarker) {
      AuthSwitchRequest request;
      if (!ParseAuthSwitch(payload, size, request)) return Refuse(c, kServerHandshakeError);
      PayloadValue data = request.Data;
      if (request.OldPassword) {
        method = &kOldPassword;
        data = Slice(nonce, 8);
      } else {
        method = FindAuthMethod(request.Method.Data, request.Method.Length);
        if (method == nullptr) {
          // The name lies in the receive buffer, which the disconnection frees.
          SetPluginError(c->Net, reinterpret_cast<const char*>(request.Method.Data),
                         request.Method.Length);
          Disconnect(c);
          return false;
        }
      }
      exchange.State.clear();
      exchange.MethodName = method->Name;
      action = method->Start(exchange, data);
    } else {
      if (method->MoreData == nullptr) return Refuse(c, kServerHandshakeError);
      action = method->MoreData(exchange, ParseAuthMoreData(payload, size));
    }

    if (action == AuthAction::Fail) return Refuse(c, kServerHandshakeError);
    if (action == AuthAction::Send &&
        WritePacket(c->Net, exchange.Response.data(), exchange.Response.size()) != 0) {
      FailRead(c);
      return false;
    }
  }
}

}  // namespace

bool LogIn41(ClientConnection* connection, const Greeting& greeting, const std::string& userName,
             const std::string& password, const SecurityOptions& security, bool local) {
  ClientConnection* c = connection;
  // TLS is asked for only here, when it is set up.
  std::uint32_t capabilities = (kClientCapabilities | c->ClientFlags) & greeting.Capabilities & ~kSsl;
  if (!NegotiateTls(c, greeting, security, local, capabilities)) return false;

  AuthExchange exchange{.Connection = c,
                        .Password = password,
                        .SecureTransport = local || UsesTls(c->Net),
                        .Security = &security,
                        .Response = {},
                        .State = {},
                        .MethodName = ""};
  const bool loggedIn = Authenticate(c, greeting, userName, capabilities, exchange);
  // The answers carry the password, or what is derived from it.
  Wipe(exchange.Response);
  Wipe(exchange.State);
  return loggedIn;
}

}  // namespace protocol
