// An in-process stand-in for the server's end of the socket, for the fuzz
// targets: it replaces the socket services of platform/socket.h at link time
// (the fuzz program defines them all, so the real ones are never linked in).
//
// The server's bytes come from a script of chunks. A connection that opens
// receives the next chunk at once (its greeting); every packet the client
// then completes releases the next chunk. Reading when nothing is waiting
// gives the end of the stream (blocking) or "would block" (non-blocking),
// so a session never waits. Connecting fails once the script is used up.
#pragma once

#include "platform/socket.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace scripted {

struct PeerState {
  std::deque<std::string> chunks;  // what is still to come
  std::string inbound;             // released and not yet read by the client
  std::string outbound;            // the client's bytes of an unfinished packet
  bool open = false;
  bool nonBlocking = false;
  int lastError = 0;
  int nextHandle = 100;
};

inline PeerState& State() {
  static PeerState state;
  return state;
}

// Starts a new script: chunks of the input, each a 2-byte little-endian
// length followed by that many bytes (the last one may be cut short).
inline void Load(const std::uint8_t* data, std::size_t size) {
  PeerState& s = State();
  s = PeerState{};
  std::size_t at = 0;
  while (at + 2 <= size) {
    std::size_t length = data[at] | static_cast<std::size_t>(data[at + 1]) << 8;
    at += 2;
    if (length > size - at) length = size - at;
    s.chunks.emplace_back(reinterpret_cast<const char*>(data + at), length);
    at += length;
  }
}

inline void ReleaseNextChunk() {
  PeerState& s = State();
  if (s.chunks.empty()) return;
  s.inbound += s.chunks.front();
  s.chunks.pop_front();
}

}  // namespace scripted

namespace platform {

int StartSocketLibrary() { return 0; }

SocketHandle CreateStreamSocket(SocketFamily) { return scripted::State().nextHandle++; }

void SetKeepAlive(SocketHandle) {}

void SetNoDelay(SocketHandle) {}

void SetNonBlocking(SocketHandle, bool nonBlocking) { scripted::State().nonBlocking = nonBlocking; }

int LastSocketError() { return scripted::State().lastError; }

bool IsInterruptedCall(int code) { return code == EINTR; }
bool IsWouldBlock(int code) { return code == EAGAIN || code == EWOULDBLOCK; }
bool IsInProgress(int code) { return code == EINPROGRESS; }

bool ParseDottedAddress(const char*, std::uint32_t& address) {
  address = 0x0100007F;
  return true;
}

bool LookupHostIPv4(const char*, std::uint32_t& address, int&) {
  address = 0x0100007F;
  return true;
}

bool LookupServicePort(const char*, const char*, std::uint16_t&) { return false; }

namespace {

int Open() {
  scripted::PeerState& s = scripted::State();
  if (s.chunks.empty()) {
    s.lastError = ECONNREFUSED;
    return -1;
  }
  s.open = true;
  s.inbound.clear();
  s.outbound.clear();
  scripted::ReleaseNextChunk();
  return 0;
}

}  // namespace

int ConnectInet(SocketHandle, std::uint32_t, std::uint16_t) { return Open(); }

std::size_t MaxLocalPathLength() { return 107; }

int ConnectLocal(SocketHandle, const char* path) {
  if (std::strlen(path) > MaxLocalPathLength()) {
    scripted::State().lastError = ENAMETOOLONG;
    return -1;
  }
  return Open();
}

long SendSome(SocketHandle, const void* data, std::size_t count) {
  scripted::PeerState& s = scripted::State();
  if (!s.open) {
    s.lastError = EPIPE;
    return -1;
  }
  s.outbound.append(static_cast<const char*>(data), count);
  // Every packet the client completes releases the server's next chunk.
  for (;;) {
    if (s.outbound.size() < 4) break;
    const std::size_t length = static_cast<unsigned char>(s.outbound[0]) |
                               static_cast<unsigned char>(s.outbound[1]) << 8 |
                               static_cast<unsigned char>(s.outbound[2]) << 16;
    if (s.outbound.size() < 4 + length) break;
    s.outbound.erase(0, 4 + length);
    scripted::ReleaseNextChunk();
  }
  return static_cast<long>(count);
}

long ReceiveSome(SocketHandle, void* data, std::size_t count) {
  scripted::PeerState& s = scripted::State();
  if (s.inbound.empty()) {
    if (s.nonBlocking && s.open) {
      s.lastError = EAGAIN;
      return -1;
    }
    return 0;  // nothing more will come: the peer has closed
  }
  const std::size_t n = count < s.inbound.size() ? count : s.inbound.size();
  std::memcpy(data, s.inbound.data(), n);
  s.inbound.erase(0, n);
  return static_cast<long>(n);
}

void ShutdownAndClose(SocketHandle) {
  scripted::PeerState& s = scripted::State();
  s.open = false;
  s.inbound.clear();
  s.outbound.clear();
}

}  // namespace platform
