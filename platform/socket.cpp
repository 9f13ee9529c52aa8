/*
 * Thin POSIX socket wrappers, one system call each, keeping no state of their own: create a
 * close-on-exec stream socket, set options, classify errno codes, resolve IPv4 hosts and service
 * ports, connect, do one send or receive, and close. A failing call returns its sentinel and
 * leaves errno for LastSocketError, which must be read before any other call can overwrite it. A
 * typical order is create, set options and blocking mode, connect, then SendSome/ReceiveSome, then
 * ShutdownAndClose.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

int StartSocketLibrary() { return 0; }

SocketHandle CreateStreamSocket(SocketFamily family) {
  int domain = family == SocketFamily::Inet ? AF_INET : AF_UNIX;
  // SOCK_CLOEXEC keeps the descriptor from leaking into programs started by exec.
  int fd = ::socket(domain, SOCK_STREAM | SOCK_CLOEXEC, 0);
  return fd < 0 ? kNoSocket : fd;
}

void SetKeepAlive(SocketHandle socket) {
  int on = 1;
  (void)::setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
}

void SetNoDelay(SocketHandle socket) {
  int on = 1;
  (void)::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void SetNonBlocking(SocketHandle socket, bool nonBlocking) {
  int flags = ::fcntl(socket, F_GETFL, 0);
  if (flags < 0) return;
  // Read-modify-write so that only O_NONBLOCK changes and the other status flags stay as they
  // were.
  flags = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  (void)::fcntl(socket, F_SETFL, flags);
}

int LastSocketError() { return errno; }

bool IsInterruptedCall(int code) { return code == EINTR; }
// EAGAIN and EWOULDBLOCK may be distinct values on some systems, so both are tested.
bool IsWouldBlock(int code) { return code == EAGAIN || code == EWOULDBLOCK; }
bool IsInProgress(int code) { return code == EINPROGRESS; }

bool ParseDottedAddress(const char* text, std::uint32_t& addressNetworkOrder) {
  in_addr_t a = ::inet_addr(text);
  if (a == INADDR_NONE) return false;
  addressNetworkOrder = a;
  return true;
}

bool LookupHostIPv4(const char* name, std::uint32_t& addressNetworkOrder, int& errorCode) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int rc = ::getaddrinfo(name, nullptr, &hints, &found);
  if (rc != 0 || found == nullptr) {
    // With EAI_SYSTEM the real cause is in errno, so errorCode holds either an errno value or a
    // resolver EAI_ code.
    errorCode = rc == EAI_SYSTEM ? errno : rc;
    if (found != nullptr) ::freeaddrinfo(found);
    return false;
  }
  sockaddr_in address{};
  // The AF_INET hint makes ai_addr a sockaddr_in, so copying that many bytes stays in bounds; only
  // the first result is used.
  std::memcpy(&address, found->ai_addr, sizeof address);
  addressNetworkOrder = address.sin_addr.s_addr;
  ::freeaddrinfo(found);
  return true;
}

bool LookupServicePort(const char* name, const char* protocol, std::uint16_t& port) {
  servent entry{};
  servent* result = nullptr;
  char scratch[1024];
  if (::getservbyname_r(name, protocol, &entry, scratch, sizeof scratch, &result) != 0 ||
      result == nullptr) {
    return false;
  }
  // s_port holds the port in network order inside an int; it is narrowed to 16 bits before ntohs
  // turns it into host order.
  port = ntohs(static_cast<std::uint16_t>(result->s_port));
  return true;
}

int ConnectInet(SocketHandle socket, std::uint32_t addressNetworkOrder, std::uint16_t port) {
  sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = addressNetworkOrder;
  return ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0 ? -1
                                                                                            : 0;
}

std::size_t MaxLocalPathLength() { return sizeof(sockaddr_un::sun_path) - 1; }

int ConnectLocal(SocketHandle socket, const char* path) {
  sockaddr_un address;
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // strnlen stops at the buffer size, so a path that fills sun_path or is longer gives a length
  // above the maximum and is rejected. The memset leaves the terminator in place for any path that
  // fits.
  std::size_t length = ::strnlen(path, sizeof address.sun_path);
  if (length > MaxLocalPathLength()) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path, length);
  return ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0 ? -1
                                                                                            : 0;
}

long SendSome(SocketHandle socket, const void* data, std::size_t count) {
  // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE.
  return static_cast<long>(::send(socket, data, count, MSG_NOSIGNAL));
}

long ReceiveSome(SocketHandle socket, void* data, std::size_t count) {
  return static_cast<long>(::recv(socket, data, count, 0));
}

void ShutdownAndClose(SocketHandle socket) {
  (void)::shutdown(socket, SHUT_RDWR);
  (void)::close(socket);
}

}  // namespace platform
