// The seam between the packet layer and the wire. Every byte a connection
// reads or writes goes through its stream: the plain socket, or a stream
// that runs over that socket (an encrypted session), set in
// NetBuffer::Stream once it is established. The packet layer's receive
// buffer, the transfer retry rule and the packet framing sit above the seam
// and are the same for every stream.
//
// Adding a stream: a ByteStream table whose functions keep their state in
// NetBuffer::StreamState; set Stream and StreamState when the stream starts.
#pragma once

#include <cstddef>

namespace protocol {

struct NetBuffer;

struct ByteStream {
  // One read of at most Count bytes (Count > 0) into Data: the count read,
  // 0 at the end of the stream, or -1 with Code set to the socket error code
  // that the transfer retry rule judges (interrupted, would block, ...).
  long (*Receive)(NetBuffer& net, void* data, std::size_t count, int& code);
  // One write of at most Count bytes from Data: the count written, or -1
  // with Code set as for Receive.
  long (*Send)(NetBuffer& net, const void* data, std::size_t count, int& code);
  // Releases the stream's state before the socket is closed; none when the
  // stream has none.
  void (*End)(NetBuffer& net);
};

// The plain socket (what a connection with no Stream uses).
extern const ByteStream kSocketStream;

// Read, write and end through the connection's stream.
long StreamReceive(NetBuffer& net, void* data, std::size_t count, int& code);
long StreamSend(NetBuffer& net, const void* data, std::size_t count, int& code);
// Ends the stream (if it has state to end) and returns to the plain socket.
void EndStream(NetBuffer& net);

}  // namespace protocol
