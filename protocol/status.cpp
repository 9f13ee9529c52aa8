/*
 * Keeps a server's status flags and derives the escape mode from them.
 */
#include "protocol/status.h"

#include "protocol/connection.h"
#include "protocol/messages.h"

namespace protocol {

void NoteServerStatus(ClientConnection* connection, std::uint16_t status) {
  connection->ServerStatus = status;
  connection->NoBackslashEscapes = (status & kStatusNoBackslashEscapes) != 0;
}

}  // namespace protocol
