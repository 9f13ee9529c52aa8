#include "protocol/packet.h"

#include "protocol/byte_order.h"
#include "protocol/connection.h"
#include "protocol/errors.h"
#include "protocol/messages.h"
#include "protocol/transport.h"

#include <cstdlib>
#include <cstring>

namespace protocol {
namespace {

// A payload's length must fit the header's three bytes.
constexpr std::size_t kMaxFrameLength = 0xFFFFFF;

}  // namespace

int InitNetBuffer(NetBuffer& net, int socket) {
  net.Buffer = static_cast<unsigned char*>(std::calloc(1, kInitialBufferSize));
  if (net.Buffer == nullptr) return 1;
  net.MaxPacket = kInitialBufferSize;
  net.Socket = socket;
  net.PacketNumber = 0;
  net.LastError[0] = '\0';
  return 0;
}

long ReceivePacket(NetBuffer& net) {
  RetryAllowance allowance;  // one for the whole packet
  unsigned char header[4];
  if (!ReceiveAll(net, header, sizeof header, allowance)) return PacketError;

  const std::uint32_t length = Uint3At(header);
  if (length >= static_cast<std::uint32_t>(kMaxPacketSize)) return PacketError;

  bool outOfSequence = false;
  if (header[3] == net.PacketNumber) {
    ++net.PacketNumber;  // wraps from 255 to 0
  } else {
    outOfSequence = true;
    net.PacketNumber = header[3];
  }

  if (length >= static_cast<std::uint32_t>(net.MaxPacket)) {
    // The smallest multiple of 4096 above the length.
    const std::uint32_t size = (length + 4096) & ~std::uint32_t{4095};
    unsigned char* grown = static_cast<unsigned char*>(std::calloc(1, size));
    if (grown == nullptr) return PacketError;
    std::memcpy(grown, net.Buffer, static_cast<std::size_t>(net.MaxPacket));
    std::free(net.Buffer);
    net.Buffer = grown;
    net.MaxPacket = static_cast<std::int32_t>(size);
  }

  if (!ReceiveAll(net, net.Buffer, length, allowance)) return PacketError;
  if (outOfSequence && (length == 0 || net.Buffer[0] != kErrorMarker)) return PacketError;

  net.Buffer[length] = 0;
  return static_cast<long>(length);
}

void FailRead(ClientConnection* connection) {
  Disconnect(connection);
  SetClientError(connection, kServerLost);
}

long ReadPacket(ClientConnection* connection) {
  NetBuffer& net = connection->Net;
  long length = net.Socket < 0 ? PacketError : ReceivePacket(net);
  if (length == PacketError || length == 0) {
    FailRead(connection);
    return PacketError;
  }
  if (net.Buffer[0] != kErrorMarker) return length;

  const ServerErrorMessage message = ParseErrorPacket(net.Buffer, static_cast<std::size_t>(length),
                                                      connection->ProtocolVersion);
  if (message.HasText) {
    SetServerError(net, message.Number, message.Text, message.TextLength);
  } else {
    SetClientError(net, kUnknownError);
  }
  return PacketError;
}

int WritePacket(NetBuffer& net, const void* payload, std::size_t length) {
  if (length >= kMaxFrameLength) return 1;
  unsigned char header[4];
  StoreUint3(header, static_cast<std::uint32_t>(length));
  header[3] = net.PacketNumber++;
  if (SendAll(net, header, sizeof header) != 0) return 1;
  return SendAll(net, payload, length);
}

int WriteCommand(NetBuffer& net, std::uint8_t command, const void* argument, std::size_t length) {
  if (length + 1 >= kMaxFrameLength) return 1;
  unsigned char head[5];
  StoreUint3(head, static_cast<std::uint32_t>(length + 1));
  head[3] = net.PacketNumber++;
  head[4] = command;
  if (SendAll(net, head, sizeof head) != 0) return 1;
  if (length > 0 && SendAll(net, argument, length) != 0) return 1;
  return 0;
}

}  // namespace protocol
