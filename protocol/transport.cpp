/*
 * Opens the byte connection to the server, either a local stream socket for "localhost" or IPv4
 * TCP, and moves bytes through StreamSend and StreamReceive under one retry rule, with each
 * operation holding its own RetryAllowance. OpenSocket picks the branch and stores the socket in
 * Net.Socket as soon as it exists, so after a failed connect the socket is still there for the
 * caller to close. DrainInput empties buffered and unread input without blocking, and Disconnect
 * ends the stream, closes the socket and frees the receive buffers.
 */
#include "protocol/transport.h"

#include "protocol/byte_stream.h"
#include "protocol/commands.h"
#include "protocol/connection.h"
#include "protocol/defaults.h"
#include "protocol/errors.h"
#include "platform/socket.h"

#include <cstdlib>

namespace protocol {
namespace {

bool OpenTcp(ClientConnection* connection, const char* host, std::uint32_t port) {
  NetBuffer& net = connection->Net;
  if (port == 0) port = DefaultPort();

  platform::SocketHandle s = platform::CreateStreamSocket(platform::SocketFamily::Inet);
  if (s == platform::kNoSocket) {
    SetClientError(net, kIpSocketError);
    return false;
  }
  // Stored before anything can fail, so every later error return leaves an open socket that
  // Disconnect will close.
  net.Socket = s;
  platform::SetKeepAlive(s);
  // Every packet goes out in one send; waiting to fill a segment would only
  // delay a command (and meet the peer's delayed acknowledgement).
  platform::SetNoDelay(s);

  std::uint32_t address = 0;
  // A dotted address skips the name lookup; any other host is looked up, and the lookup's own code
  // is recorded with kUnknownHost.
  if (!platform::ParseDottedAddress(host, address)) {
    int code = 0;
    if (!platform::LookupHostIPv4(host, address, code)) {
      SetClientError(net, kUnknownHost, host, code);
      return false;
    }
  }

  // A port that does not fit 16 bits is no port: the connect fails.
  const std::uint16_t wirePort = port <= 0xFFFF ? static_cast<std::uint16_t>(port) : 0;
  if (platform::ConnectInet(s, address, wirePort) < 0) {
    SetClientError(net, kConnHostError, host, platform::LastSocketError());
    return false;
  }
  return true;
}

bool OpenLocal(ClientConnection* connection, const char* socketPath) {
  NetBuffer& net = connection->Net;
  const char* path = socketPath != nullptr ? socketPath : DefaultSocketPath();

  platform::SocketHandle s = platform::CreateStreamSocket(platform::SocketFamily::Local);
  if (s == platform::kNoSocket) {
    SetClientError(net, kSocketCreateError);
    return false;
  }
  net.Socket = s;
  platform::SetKeepAlive(s);

  if (platform::ConnectLocal(s, path) < 0) {
    SetClientError(net, kConnectionError);
    return false;
  }
  return true;
}

}  // namespace

int StartSockets() { return platform::StartSocketLibrary() == 0 ? 0 : -1; }

bool IsLocalHost(const char* host) {
  static const char kLocal[] = "localhost";
  // The loop stops at the first mismatch, and host's terminating zero never equals a letter, so a
  // shorter host such as "local" ends the loop without reading past it. "LOCALHOST" lowercases
  // letter by letter and matches.
  for (int i = 0; kLocal[i] != '\0'; ++i) {
    char c = host[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kLocal[i]) return false;
  }
  // Rejects a longer host such as "localhostx", whose tenth character is not the terminator.
  return host[sizeof kLocal - 1] == '\0';
}

bool OpenSocket(ClientConnection* connection, const char* host, std::uint32_t port,
                const char* socketPath, std::string& hostInfo) {
  if (IsLocalHost(host)) {
    hostInfo = ClientErrorText(kLocalhostConnection);
    return OpenLocal(connection, socketPath);
  }
  hostInfo = std::string(host) + " via TCP/IP";
  return OpenTcp(connection, host, port);
}

bool ShouldRetry(long result, int code, RetryAllowance& allowance) {
  // A call that returned 0 reached the end of the stream: the error code left
  // over from an earlier call says nothing about it.
  if (result == 0) code = 0;
  const bool transient = platform::IsInterruptedCall(code) || platform::IsWouldBlock(code) ||
                         platform::IsInProgress(code);
  // The single allowance covers the first transient error or end of stream; once used, only an
  // interrupted call is retried, with no limit. Example: recv returns 0 twice, so the first call
  // gets true and the second gets false.
  if ((transient || result == 0) && !allowance.Used) {
    allowance.Used = true;
    return true;
  }
  return platform::IsInterruptedCall(code);
}

int SendAll(NetBuffer& net, const void* data, std::size_t count) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  RetryAllowance allowance;
  while (count > 0) {
    int code = 0;
    const long sent = StreamSend(net, p, count, code);
    // A partial send advances the pointer and loops, so one packet may take several send calls.
    if (sent > 0) {
      p += sent;
      count -= static_cast<std::size_t>(sent);
      continue;
    }
    if (!ShouldRetry(sent, code, allowance)) return 1;
  }
  return 0;
}

std::size_t ReceiveSome(NetBuffer& net, void* data, std::size_t count, RetryAllowance& allowance) {
  for (;;) {
    int code = 0;
    const long got = StreamReceive(net, data, count, code);
    if (got > 0) return static_cast<std::size_t>(got);
    if (!ShouldRetry(got, code, allowance)) return 0;
  }
}

bool DrainInput(NetBuffer& net) {
  // Resetting the read window drops bytes already buffered; the loop below drops those still in
  // the socket.
  net.ReadStart = net.ReadEnd = 0;
  net.Covered = nullptr;
  platform::SetNonBlocking(net.Socket, true);
  int code = 0;
  long got;
  do {
    got = StreamReceive(net, net.Receive, static_cast<std::size_t>(net.MaxPacket), code);
  } while (got > 0 || (got < 0 && platform::IsInterruptedCall(code)));
  platform::SetNonBlocking(net.Socket, false);
  net.PacketNumber = 0;
  // Nothing more waiting is what an open stream says; the end of the stream
  // or an error is what a closed one says.
  return got < 0 && (platform::IsWouldBlock(code) || platform::IsInProgress(code));
}

void Disconnect(ClientConnection* connection) {
  NetBuffer& net = connection->Net;
  // A socket below 0 means it is already closed, so a second call does nothing.
  if (net.Socket < 0) return;
  // The stream is ended while the socket is still open, before the shutdown and close.
  EndStream(net);
  platform::ShutdownAndClose(net.Socket);
  net.Socket = -1;
  std::free(net.Receive);
  std::free(net.Joined);
  net.Receive = nullptr;
  net.Joined = nullptr;
  net.JoinedSize = 0;
  net.Buffer = nullptr;
  net.Covered = nullptr;
  net.ReadStart = net.ReadEnd = 0;
  net.MaxPacket = 0;
  DiscardPendingResult(connection);
}

}  // namespace protocol
