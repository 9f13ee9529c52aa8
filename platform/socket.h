// Socket services of the client protocol engine: IPv4 and local (Unix)
// stream sockets, keep-alive, the non-blocking switch, the last error code,
// address parsing, host and service lookup.
//
// Every call is a thin wrapper of one POSIX call; none keeps state of its own.
// The last error code is errno, read right after the call that failed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// A socket handle; -1 stands for none.
using SocketHandle = int;
constexpr SocketHandle kNoSocket = -1;

enum class SocketFamily { Inet, Local };

// Nothing needs starting on this system: always 0.
int StartSocketLibrary();

// A new stream socket of Family, or kNoSocket (with the error code set).
SocketHandle CreateStreamSocket(SocketFamily family);

// Switches keep-alive on. Failure is not reported.
void SetKeepAlive(SocketHandle socket);

// Switches the Nagle delay off on a TCP socket: what is sent leaves at once.
// Failure is not reported.
void SetNoDelay(SocketHandle socket);

// Switches the socket between non-blocking (true) and blocking (false) mode.
// Failure is not reported.
void SetNonBlocking(SocketHandle socket, bool nonBlocking);

// The last socket error code of this thread (errno).
int LastSocketError();

// What a socket error code means for the transfer retry rule.
bool IsInterruptedCall(int code);  // EINTR
bool IsWouldBlock(int code);       // EAGAIN / EWOULDBLOCK
bool IsInProgress(int code);       // EINPROGRESS

// inet_addr: Text as a dotted IPv4 address in network byte order. False when
// Text is not one, or is the address of all ones (which inet_addr cannot tell
// from a failure).
bool ParseDottedAddress(const char* text, std::uint32_t& addressNetworkOrder);

// Looks up the first IPv4 address of Name. On failure returns false and sets
// ErrorCode to the resolver's code for it.
bool LookupHostIPv4(const char* name, std::uint32_t& addressNetworkOrder, int& errorCode);

// The port (host byte order) of service Name with protocol Protocol in the
// services database; false when there is no such entry.
bool LookupServicePort(const char* name, const char* protocol, std::uint16_t& port);

// Connects an IPv4 stream socket. 0 on success, -1 with the error code set.
int ConnectInet(SocketHandle socket, std::uint32_t addressNetworkOrder, std::uint16_t port);

// The longest socket path (without its terminator) that a local address holds.
std::size_t MaxLocalPathLength();

// Connects a local stream socket to Path. -1 with the error code set when it
// fails; a path longer than MaxLocalPathLength() fails with ENAMETOOLONG and is
// never cut short or copied.
int ConnectLocal(SocketHandle socket, const char* path);

// One send call (without raising SIGPIPE when the peer is gone): the count
// sent, or -1 with the error code set.
long SendSome(SocketHandle socket, const void* data, std::size_t count);

// One recv call: the count received, 0 at the end of the stream, or -1 with
// the error code set.
long ReceiveSome(SocketHandle socket, void* data, std::size_t count);

// Shuts both directions down and closes the socket. Errors are ignored.
void ShutdownAndClose(SocketHandle socket);

}  // namespace platform
