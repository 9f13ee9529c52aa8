// The transport: opens the stream connection to the server (TCP/IP, or the
// local socket for "localhost"), moves bytes under the transfer retry rule,
// throws away stale input and closes the connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace protocol {

struct ClientConnection;
struct NetBuffer;

// Starts the socket library: 0 on success, -1 on failure.
int StartSockets();

// True when Host takes the local branch: "localhost" in any case of its
// letters. (An absent or empty host has already become "localhost".)
bool IsLocalHost(const char* host);

// Opens the connection of a ClientConnection whose Net.Socket is -1: the
// local socket at SocketPath (or the default path when none) when Host is
// "localhost", else TCP/IP to Host at Port (the default port when 0), with
// small packets sent at once (no Nagle delay). Stores
// the socket in Net.Socket as soon as it exists. HostInfo receives the text
// that names the way of connecting: "<host> via TCP/IP" or "Localhost via
// UNIX socket".
// False with LastErrno/LastError set (2001..2005) when it fails; the caller
// then closes whatever socket is open.
bool OpenSocket(ClientConnection* connection, const char* host, std::uint32_t port,
                const char* socketPath, std::string& hostInfo);

// The one retry that an operation may use under the transfer retry rule.
struct RetryAllowance {
  bool Used = false;
};

// Applies the transfer retry rule to a send or recv call that returned
// Result (0 or less) with socket error Code: true to call again.
bool ShouldRetry(long result, int code, RetryAllowance& allowance);

// Sends Count bytes through the connection's stream, in as few calls as the
// stream takes: 0 when all went out, 1 when the rule gave up first.
int SendAll(NetBuffer& net, const void* data, std::size_t count);

// Reads what the stream has, up to Count bytes (Count > 0) into Data,
// waiting for at least one byte and applying the rule with the caller's
// allowance: the count read, or 0 when the rule gave up.
std::size_t ReceiveSome(NetBuffer& net, void* data, std::size_t count, RetryAllowance& allowance);

// Throws away whatever input is waiting, buffered or not yet read (without
// blocking), and restarts the packet numbering at 0. The socket must be
// open. False when the stream turned out to have ended (the peer closed the
// connection, or it broke): a command written now would be lost.
bool DrainInput(NetBuffer& net);

// Ends the stream and closes the socket (if open), frees the receive
// buffers and discards the pending result's field descriptions.
void Disconnect(ClientConnection* connection);

}  // namespace protocol
