/*
 * Sends every read, write and end of a connection through its ByteStream, using the plain socket
 * table when NetBuffer::Stream is null. The socket functions fit the table's form: a negative
 * result comes with the last socket error code.
 */
#include "protocol/byte_stream.h"

#include "platform/socket.h"
#include "protocol/net_buffer.h"

namespace protocol {
namespace {

long SocketReceive(NetBuffer& net, void* data, std::size_t count, int& code) {
  const long got = platform::ReceiveSome(net.Socket, data, count);
  // Zero on success and at the end of the stream, so Code means something only when the result is
  // -1.
  code = got < 0 ? platform::LastSocketError() : 0;
  return got;
}

long SocketSend(NetBuffer& net, const void* data, std::size_t count, int& code) {
  const long sent = platform::SendSome(net.Socket, data, count);
  code = sent < 0 ? platform::LastSocketError() : 0;
  return sent;
}

const ByteStream& StreamOf(const NetBuffer& net) {
  return net.Stream != nullptr ? *net.Stream : kSocketStream;
}

}  // namespace

const ByteStream kSocketStream = {SocketReceive, SocketSend, nullptr};

long StreamReceive(NetBuffer& net, void* data, std::size_t count, int& code) {
  return StreamOf(net).Receive(net, data, count, code);
}

long StreamSend(NetBuffer& net, const void* data, std::size_t count, int& code) {
  return StreamOf(net).Send(net, data, count, code);
}

void EndStream(NetBuffer& net) {
  const ByteStream& stream = StreamOf(net);
  if (stream.End != nullptr) stream.End(net);
  // Reset even when End is none, so later transfers use the plain socket and no stale state
  // remains.
  net.Stream = nullptr;
  net.StreamState = nullptr;
}

}  // namespace protocol
