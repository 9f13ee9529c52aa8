// The packet layer's record of one connection: its socket, its receive
// buffer, the packet sequence number and the last error.
#pragma once

#include <cstdint>

namespace protocol {

// Size of a new receive buffer.
constexpr std::int32_t kInitialBufferSize = 8192;

// Every payload is smaller than this, in both directions; it is also the
// largest packet size the client announces when it logs in.
constexpr std::int32_t kMaxPacketSize = 1048576;

struct NetBuffer {
  // The connection's socket; -1 while none is open.
  std::int32_t Socket = -1;
  // Receive buffer of MaxPacket bytes (owned; none while the socket is
  // closed). After a read it holds the packet's payload from its first byte,
  // followed by a zero byte.
  unsigned char* Buffer = nullptr;
  // The last error text, zero-terminated, at most 199 characters.
  char LastError[200] = {};
  // The last error number: a client error 2000..2014, a server's number, or 0.
  std::int32_t LastErrno = 0;
  // Current size of Buffer in bytes; always greater than the payload in it.
  std::int32_t MaxPacket = 0;
  // Sequence number expected on the next packet read and given to the next
  // packet written; 255 is followed by 0.
  std::uint8_t PacketNumber = 0;
};

}  // namespace protocol
