// The packet layer: frames and unframes packets over the transport, checks
// sequence numbers, grows the receive buffer for large packets and turns the
// server's error packets into error numbers and texts.
//
// Packet on the wire: 3 bytes payload length (little-endian), 1 byte sequence
// number, then the payload.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

struct ClientConnection;
struct NetBuffer;

// The result of a read that failed.
constexpr long PacketError = -1;

// Allocates the receive buffer (8192 bytes, zero-filled) and makes Socket the
// buffer's socket; sequence number 0, no error text. 0, or 1 when the buffer
// cannot be allocated.
int InitNetBuffer(NetBuffer& net, int socket);

// Reads one whole packet into Buffer: its payload from the first byte,
// followed by a zero byte. The payload length, or PacketError when the
// transfer fails, the length is 1 MB or more, the buffer cannot grow, or the
// packet is out of sequence without being an error packet. Records nothing.
long ReceivePacket(NetBuffer& net);

// ReceivePacket with the error handling of the layers above: a failed read
// or an empty packet closes the connection and records 2013; an error packet
// records the server's number and text (or 2000) and leaves the connection
// open. Returns the payload length, or PacketError.
long ReadPacket(ClientConnection* connection);

// Closes the connection and records 2013: what a read that cannot be
// understood amounts to (a malformed message counts as a failed read).
void FailRead(ClientConnection* connection);

// Sends one packet with the next sequence number: 0, or 1 when it cannot be
// sent (or a payload too long for the header's three length bytes).
int WritePacket(NetBuffer& net, const void* payload, std::size_t length);

// Sends one command packet: the command byte, then Length bytes of Argument.
// 0, or 1 on failure (as for WritePacket).
int WriteCommand(NetBuffer& net, std::uint8_t command, const void* argument, std::size_t length);

}  // namespace protocol
