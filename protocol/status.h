// The server's status flags as the connection keeps them.
#pragma once

#include <cstdint>

namespace protocol {

struct ClientConnection;

// Keeps the status flags of an OK or EOF packet (4.1 protocol) in
// ServerStatus, and the escape mode they tell in NoBackslashEscapes.
void NoteServerStatus(ClientConnection* connection, std::uint16_t status);

}  // namespace protocol
