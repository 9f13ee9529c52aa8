// Commands over an established connection: sending a command (reopening a
// lost connection once), selecting a database, sending a statement and
// reading its result header and column descriptions, closing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

struct ClientConnection;

// Command bytes.
enum Command : std::uint8_t {
  kQuitCommand = 1,
  kInitDbCommand = 2,
  kQueryCommand = 3,
};

// Sends one command. A closed socket is reopened first (2006 when that
// fails); a command while a result is pending is refused (2014). Clears the
// last error, Info and AffectedRows, throws away stale input, writes the
// command (reopening the connection and writing once more when the write
// fails; 2006 when that fails too) and, unless SkipReply, reads the reply
// packet. Argument: none for the empty text; Length 0 takes its text length.
// A command is never sent on a reopened connection whose escape mode
// (NoBackslashEscapes) differs from the one it was written for: that is
// 2006 too, and the connection stays open for the next command.
// 0 on success, -1 on failure with the error recorded.
int SendCommand(ClientConnection* connection, std::uint8_t command, const char* argument,
                std::size_t length, bool skipReply);

// Reopens a lost connection with the stored parameters and selects the
// stored database again; the record then holds the new connection. False
// when reconnected, true on failure (or when reconnecting is not allowed).
bool Reconnect(ClientConnection* connection);

// Makes Database current and keeps a copy of its name for reconnecting.
// 0 on success, -1 on failure.
int SelectDb(ClientConnection* connection, const char* database);

// Sends a statement (zero-terminated) and reads the first reply: for an OK
// packet AffectedRows, InsertId and Info; for a result, its column
// descriptions, after which the rows must be read by StoreResult before the
// next command. 0 on success, -1 on failure.
int Query(ClientConnection* connection, const char* statement);

// Ends the connection: tells the server to quit (when the socket is open),
// closes the socket and frees the connection's texts; a record allocated by
// RealConnect is freed too. None does nothing. Stored ResultSets stay valid.
void Close(ClientConnection* connection);

// Forgets the field descriptions of a pending result and frees their pool.
void DiscardPendingResult(ClientConnection* connection);

}  // namespace protocol
