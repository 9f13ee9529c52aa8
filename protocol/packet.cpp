#include "protocol/packet.h"

#include "platform/limits.h"
#include "protocol/byte_order.h"
#include "protocol/connection.h"
#include "protocol/errors.h"
#include "protocol/messages.h"
#include "protocol/transport.h"
#include "protocol/wipe.h"

#include <cstdlib>
#include <cstring>

namespace protocol {
namespace {

constexpr std::size_t kHeaderSize = 4;

// Puts back the byte that the last payload's terminator covers.
void Uncover(NetBuffer& net) {
  if (net.Covered != nullptr) *net.Covered = net.CoveredByte;
  net.Covered = nullptr;
}

// Makes room for Need bytes from ReadStart: moves the unread bytes to the
// front of the buffer and, when it is still too small, grows it to the
// smallest multiple of 4096 above Need. False when no memory can be had.
bool MakeRoom(NetBuffer& net, std::size_t need) {
  const std::size_t size = static_cast<std::size_t>(net.MaxPacket);
  if (size - net.ReadStart >= need) return true;
  const std::size_t unread = net.ReadEnd - net.ReadStart;
  if (need > size) {
    const std::size_t grownSize = (need + 4096) & ~std::size_t{4095};
    unsigned char* grown = static_cast<unsigned char*>(std::malloc(grownSize));
    if (grown == nullptr) return false;
    std::memcpy(grown, net.Receive + net.ReadStart, unread);
    std::free(net.Receive);
    net.Receive = grown;
    net.MaxPacket = static_cast<std::int32_t>(grownSize);
  } else {
    std::memmove(net.Receive, net.Receive + net.ReadStart, unread);
  }
  net.ReadStart = 0;
  net.ReadEnd = static_cast<std::uint32_t>(unread);
  return true;
}

// Reads until Need bytes from ReadStart have arrived (the room is there).
bool Fill(NetBuffer& net, std::size_t need, RetryAllowance& allowance) {
  while (net.ReadEnd - net.ReadStart < need) {
    const std::size_t got = ReceiveSome(net, net.Receive + net.ReadEnd,
                                        static_cast<std::size_t>(net.MaxPacket) - net.ReadEnd,
                                        allowance);
    if (got == 0) return false;
    net.ReadEnd += static_cast<std::uint32_t>(got);
  }
  return true;
}

// Cuts the next packet from the receive buffer, reading as much as it
// needs: Payload points at it inside the buffer, with a zero byte behind it.
// Notes a packet out of sequence in OutOfSequence. The payload length, or
// PacketError.
long CutPacket(NetBuffer& net, RetryAllowance& allowance, unsigned char*& payload,
               bool& outOfSequence) {
  Uncover(net);
  if (net.ReadStart == net.ReadEnd) net.ReadStart = net.ReadEnd = 0;
  if (!MakeRoom(net, kHeaderSize) || !Fill(net, kHeaderSize, allowance)) return PacketError;

  const unsigned char* header = net.Receive + net.ReadStart;
  const std::uint32_t length = Uint3At(header);
  if (header[3] == net.PacketNumber) {
    ++net.PacketNumber;  // wraps from 255 to 0
  } else {
    outOfSequence = true;
    net.PacketNumber = header[3];
  }

  const std::size_t whole = kHeaderSize + length;
  if (!MakeRoom(net, whole + 1) || !Fill(net, whole, allowance)) return PacketError;
  payload = net.Receive + net.ReadStart + kHeaderSize;
  net.ReadStart += static_cast<std::uint32_t>(whole);
  net.Covered = payload + length;
  net.CoveredByte = *net.Covered;
  *net.Covered = 0;
  return static_cast<long>(length);
}

// Copies Length bytes to the joined payload at offset At, growing it.
bool AppendJoined(NetBuffer& net, std::size_t at, const unsigned char* data, std::size_t length) {
  const std::size_t need = at + length + 1;
  if (need > net.JoinedSize) {
    std::size_t size = net.JoinedSize == 0 ? need : net.JoinedSize;
    while (size < need) size *= 2;
    unsigned char* grown = static_cast<unsigned char*>(std::realloc(net.Joined, size));
    if (grown == nullptr) return false;
    net.Joined = grown;
    net.JoinedSize = size;
  }
  std::memcpy(net.Joined + at, data, length);
  return true;
}

// Joins the packets that continue a first one of kMaxPacketPayload bytes.
long JoinPackets(NetBuffer& net, RetryAllowance& allowance, unsigned char* first,
                 bool& outOfSequence) {
  std::size_t total = 0;
  if (!AppendJoined(net, 0, first, kMaxPacketPayload)) return PacketError;
  total = kMaxPacketPayload;
  for (;;) {
    unsigned char* part = nullptr;
    const long length = CutPacket(net, allowance, part, outOfSequence);
    if (length < 0) return length;
    if (total + static_cast<std::size_t>(length) > platform::kMaxResultBytes) return PacketTooLarge;
    if (!AppendJoined(net, total, part, static_cast<std::size_t>(length))) return PacketError;
    total += static_cast<std::size_t>(length);
    if (static_cast<std::uint32_t>(length) < kMaxPacketPayload) break;
  }
  net.Joined[total] = 0;
  net.Buffer = net.Joined;
  return static_cast<long>(total);
}

// Sends Head and then Body as one payload: framed into packets of at most
// kMaxPacketPayload bytes (and an empty one behind a last full one), all in
// one buffer and one send.
int SendPayload(NetBuffer& net, const unsigned char* head, std::size_t headLength,
                const void* body, std::size_t bodyLength) {
  const std::size_t total = headLength + bodyLength;
  const std::size_t packets = total / kMaxPacketPayload + 1;
  const std::size_t wireLength = total + packets * kHeaderSize;
  unsigned char small[1024];
  unsigned char* wire = wireLength <= sizeof small
                            ? small
                            : static_cast<unsigned char*>(std::malloc(wireLength));
  if (wire == nullptr) return 1;

  const unsigned char* bodyBytes = static_cast<const unsigned char*>(body);
  unsigned char* out = wire;
  std::size_t done = 0;  // payload bytes framed so far
  for (std::size_t p = 0; p < packets; ++p) {
    const std::size_t length = total - done < kMaxPacketPayload ? total - done : kMaxPacketPayload;
    StoreUint3(out, static_cast<std::uint32_t>(length));
    out[3] = net.PacketNumber++;
    out += kHeaderSize;
    for (std::size_t taken = 0; taken < length;) {
      const std::size_t at = done + taken;
      std::size_t n;
      if (at < headLength) {
        n = headLength - at < length - taken ? headLength - at : length - taken;
        std::memcpy(out, head + at, n);
      } else {
        n = length - taken;
        std::memcpy(out, bodyBytes + (at - headLength), n);
      }
      out += n;
      taken += n;
    }
    done += length;
  }

  const int result = SendAll(net, wire, wireLength);
  // Logins and account statements carry passwords.
  Wipe(wire, wireLength);
  if (wire != small) std::free(wire);
  return result;
}

}  // namespace

int InitNetBuffer(NetBuffer& net, int socket) {
  net.Receive = static_cast<unsigned char*>(std::malloc(kInitialBufferSize));
  if (net.Receive == nullptr) return 1;
  net.MaxPacket = kInitialBufferSize;
  net.ReadStart = net.ReadEnd = 0;
  net.Covered = nullptr;
  net.Buffer = nullptr;
  net.Socket = socket;
  net.PacketNumber = 0;
  net.LastError[0] = '\0';
  return 0;
}

long ReceivePacket(NetBuffer& net) {
  RetryAllowance allowance;  // one for the whole payload
  bool outOfSequence = false;
  unsigned char* payload = nullptr;
  long length = CutPacket(net, allowance, payload, outOfSequence);
  if (length < 0) return length;
  if (static_cast<std::uint32_t>(length) == kMaxPacketPayload) {
    length = JoinPackets(net, allowance, payload, outOfSequence);
    if (length < 0) return length;
  } else {
    net.Buffer = payload;
  }
  if (outOfSequence && (length == 0 || net.Buffer[0] != kErrorMarker)) return PacketError;
  return length;
}

void FailRead(ClientConnection* connection) {
  Disconnect(connection);
  SetClientError(connection, kServerLost);
}

long ReadPacket(ClientConnection* connection) {
  NetBuffer& net = connection->Net;
  const long length = net.Socket < 0 ? PacketError : ReceivePacket(net);
  if (length == PacketTooLarge) {
    Disconnect(connection);
    SetClientError(connection, kOutOfMemory);
    return PacketError;
  }
  if (length == PacketError || length == 0) {
    FailRead(connection);
    return PacketError;
  }
  if (net.Buffer[0] != kErrorMarker) return length;

  const ServerErrorMessage message =
      ParseErrorPacket(net.Buffer, static_cast<std::size_t>(length), connection->ProtocolVersion,
                       (connection->Capabilities & kProtocol41) != 0);
  if (message.HasText) {
    SetServerError(net, message.Number, message.Text, message.TextLength);
    std::memcpy(net.SqlState, message.SqlState, sizeof net.SqlState);
  } else {
    SetClientError(net, kUnknownError);
  }
  return PacketError;
}

int WritePacket(NetBuffer& net, const void* payload, std::size_t length) {
  return SendPayload(net, nullptr, 0, payload, length);
}

int WriteCommand(NetBuffer& net, std::uint8_t command, const void* argument, std::size_t length) {
  return SendPayload(net, &command, 1, argument, length);
}

}  // namespace protocol
