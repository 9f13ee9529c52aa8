// The client's own error numbers and texts, and how a client error is
// recorded in a connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace protocol {

struct ClientConnection;
struct NetBuffer;

// Client error numbers. Numbers outside 2000..2014 come from the server.
enum ClientError : std::int32_t {
  kUnknownError = 2000,
  kSocketCreateError = 2001,
  kConnectionError = 2002,
  kConnHostError = 2003,
  kIpSocketError = 2004,
  kUnknownHost = 2005,
  kServerGoneError = 2006,
  kVersionError = 2007,
  kOutOfMemory = 2008,
  kWrongHostInfo = 2009,
  kLocalhostConnection = 2010,
  kTcpConnection = 2011,
  kServerHandshakeError = 2012,
  kServerLost = 2013,
  kCommandsOutOfSync = 2014,
  // Beyond the classic range.
  // TLS was required and the server does not offer it, or the TLS handshake
  // or the verification of the server's certificate failed.
  kSslConnectionError = 2026,
  // The server asks for an authentication method the client does not have
  // (or for parameters of it that the client does not know).
  kAuthPluginCannotLoad = 2059,
  // The method would have to send the password where others can read it.
  kAuthRequiresSecureConnection = 2061,
};

constexpr std::int32_t kFirstClientError = 2000;
constexpr std::int32_t kLastClientError = 2014;

// Longest text that LastError holds (its terminator needs one more byte).
constexpr int kMaxErrorText = 199;

// The table's text for Number: the text of 2000 for a number outside
// 2000..2014, 2026, 2059 and 2061. The texts of 2003, 2005, 2007, 2011 and
// 2059 are formats.
const char* ClientErrorText(std::int32_t number);

// Records client error Number with its text from the table. For the numbers
// whose text is a format use the variants below.
void SetClientError(NetBuffer& net, std::int32_t number);
void SetClientError(ClientConnection* connection, std::int32_t number);

// 2003 and 2005: the format filled with a host name and a socket error code.
// The result is cut to the 199 characters that LastError holds.
void SetClientError(NetBuffer& net, std::int32_t number, const char* host, int code);

// 2007: the format filled with the server's protocol version and ours (10).
void SetClientError(NetBuffer& net, std::int32_t number, int serverVersion, int clientVersion);

// 2059: its format filled with Length bytes of Name, the method's name (the
// result cut to the 199 characters that LastError holds).
void SetPluginError(NetBuffer& net, const char* name, std::size_t length);

// Adds ": " and Detail to the text of the error just recorded (cut to the
// 199 characters that LastError holds): why TLS failed behind "SSL connection
// error", for instance.
void AppendErrorDetail(NetBuffer& net, std::string_view detail);

// Records an error reported by the server: Number and the first 199 bytes of
// Text (Length bytes, not necessarily terminated; it stops at a zero byte).
void SetServerError(NetBuffer& net, std::int32_t number, const char* text, std::size_t length);

// Every way of recording an error also sets the SQL state: the server's
// (ReadPacket copies it in) or none.

// Forgets the last error: number 0, an empty text and no SQL state.
void ClearError(NetBuffer& net);

}  // namespace protocol
