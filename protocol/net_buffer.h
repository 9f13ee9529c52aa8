// The packet layer's record of one connection: its socket and the byte
// stream over it, the receive buffer that packets are cut from, the packet
// sequence number and the last error.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

struct ByteStream;

// Size of a new receive buffer: one read takes up to this many bytes.
constexpr std::int32_t kInitialBufferSize = 65536;

// The largest payload one packet carries (its three length bytes all set).
// A packet of exactly this length is continued by the next one, and the
// payload is the join of them.
constexpr std::uint32_t kMaxPacketPayload = 0xFFFFFF;

// The largest packet size that the classic login announces.
constexpr std::uint32_t kClassicMaxPacket = 1048576;

struct NetBuffer {
  // The connection's socket; -1 while none is open.
  std::int32_t Socket = -1;
  // The payload of the last packet read, followed by a zero byte: inside the
  // receive buffer, or in Joined for a payload of several packets. Valid
  // until the next read; not owned.
  unsigned char* Buffer = nullptr;
  // The last error text, zero-terminated, at most 199 characters.
  char LastError[200] = {};
  // The last error number: a client error 2000..2014 (or 2059), a server's
  // number, or 0.
  std::int32_t LastErrno = 0;
  // Size of the receive buffer in bytes; it grows for large packets and
  // never shrinks while the connection is open.
  std::int32_t MaxPacket = 0;
  // Sequence number expected on the next packet read and given to the next
  // packet written; 255 is followed by 0.
  std::uint8_t PacketNumber = 0;
  // The SQL state of the last error packet of the 4.1 protocol, or empty.
  char SqlState[6] = {};

  // The receive buffer (owned, MaxPacket bytes). Bytes ReadStart..ReadEnd
  // have arrived and are not yet cut into packets.
  unsigned char* Receive = nullptr;
  std::uint32_t ReadStart = 0;
  std::uint32_t ReadEnd = 0;
  // The byte that the zero behind the last payload covers, and its place;
  // put back before the next packet is cut. None when nothing is covered.
  unsigned char* Covered = nullptr;
  unsigned char CoveredByte = 0;
  // Room for a payload joined from several packets (owned), and its size.
  unsigned char* Joined = nullptr;
  std::size_t JoinedSize = 0;

  // Where the bytes come from and go to: none for the plain socket, or a
  // stream that runs over it (such as an encrypted session), with its state.
  const ByteStream* Stream = nullptr;
  void* StreamState = nullptr;
};

}  // namespace protocol
