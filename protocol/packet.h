// The packet layer: frames and unframes packets over the connection's byte
// stream, checks sequence numbers, joins payloads that span several packets
// and turns the server's error packets into error numbers and texts.
//
// Packet on the wire: 3 bytes payload length (little-endian), 1 byte sequence
// number, then the payload. Reads fill the receive buffer in large pieces and
// packets are cut from it in place; a packet goes out in one send.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

struct ClientConnection;
struct NetBuffer;

// The result of a read that failed.
constexpr long PacketError = -1;
// The result of a read whose payload is larger than the client takes in
// (joined from several packets beyond the result-size limit).
constexpr long PacketTooLarge = -2;

// Allocates the receive buffer (kInitialBufferSize bytes) and makes Socket
// the buffer's socket; sequence number 0, no error text. 0, or 1 when the
// buffer cannot be allocated.
int InitNetBuffer(NetBuffer& net, int socket);

// Reads one whole payload: Buffer then points at it, followed by a zero
// byte. A packet of kMaxPacketPayload bytes is joined with the packets that
// follow it, up to one shorter than that. The payload length; PacketError
// when the transfer fails, the buffer cannot grow, or a packet is out of
// sequence without being an error packet; PacketTooLarge when a joined
// payload would pass the result-size limit. Records nothing.
long ReceivePacket(NetBuffer& net);

// ReceivePacket with the error handling of the layers above: a failed read
// or an empty packet closes the connection and records 2013; a payload too
// large closes it and records 2008; an error packet records the server's
// number and text (or 2000) and leaves the connection open. Returns the
// payload length, or PacketError.
long ReadPacket(ClientConnection* connection);

// Closes the connection and records 2013: what a read that cannot be
// understood amounts to (a malformed message counts as a failed read).
void FailRead(ClientConnection* connection);

// Sends one payload with the next sequence number (a payload of
// kMaxPacketPayload bytes or more as several packets), header and payload in
// one send: 0, or 1 when it cannot be sent.
int WritePacket(NetBuffer& net, const void* payload, std::size_t length);

// Sends one command: the command byte, then Length bytes of Argument, as
// WritePacket sends a payload. 0, or 1 on failure.
int WriteCommand(NetBuffer& net, std::uint8_t command, const void* argument, std::size_t length);

}  // namespace protocol
