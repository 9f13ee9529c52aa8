#include "protocol/commands.h"

#include "protocol/connection.h"
#include "protocol/errors.h"
#include "protocol/handshake.h"
#include "protocol/messages.h"
#include "protocol/packet.h"
#include "protocol/result_set.h"
#include "protocol/status.h"
#include "protocol/transport.h"

#include <cstdlib>
#include <cstring>

namespace protocol {
namespace {
void EndConnection(ClientConnection* c);
}  // namespace

void DiscardPendingResult(ClientConnection* connection) {
  // The pool is set up afresh whenever its blocks move to a ResultSet, so it
  // only ever holds blocks of this connection.
  FreePool(&connection->FieldPool);
  InitPool(connection->FieldPool, 8192);
  connection->FieldList = nullptr;
  connection->FieldCount = 0;
}

bool Reconnect(ClientConnection* connection) {
  ClientConnection* c = connection;
  if (!c->AutoReconnect || c->HostInfo == nullptr) return true;

  ClientConnection fresh;
  if (RealConnect(&fresh, c->Host, c->User, c->Password, c->Port, c->SocketPath,
                  c->ClientFlags, c->Security) == nullptr) {
    EndConnection(&fresh);  // frees whatever texts it got
    return true;
  }
  if (c->Database != nullptr && SelectDb(&fresh, c->Database) != 0) {
    EndConnection(&fresh);
    return true;
  }

  fresh.OwnsRecord = c->OwnsRecord;
  c->OwnsRecord = false;
  Close(c);  // its socket is closed: this frees its texts and Database
  *c = fresh;
  (void)DrainInput(c->Net);
  c->AffectedRows = kNoAffectedRows;
  return false;
}

int SendCommand(ClientConnection* connection, std::uint8_t command, const char* argument,
                std::size_t length, bool skipReply) {
  ClientConnection* c = connection;
  NetBuffer& net = c->Net;
  // The command was written for a session that reads literals this way; a
  // session reopened in another escape mode would read it otherwise.
  const bool noBackslashEscapes = c->NoBackslashEscapes;
  if (net.Socket < 0 && (Reconnect(c) || c->NoBackslashEscapes != noBackslashEscapes)) {
    SetClientError(c, kServerGoneError);
    return -1;
  }
  if (c->Status != Ready) {
    SetClientError(c, kCommandsOutOfSync);
    return -1;
  }

  ClearError(net);
  c->Info = nullptr;
  c->AffectedRows = kNoAffectedRows;
  // A connection the server has closed meanwhile is reopened before the
  // command, as when writing it fails.
  const bool open = DrainInput(net);

  if (argument == nullptr) argument = "";
  if (length == 0) length = std::strlen(argument);

  if (!open || WriteCommand(net, command, argument, length) != 0) {
    Disconnect(c);
    if (Reconnect(c) || c->NoBackslashEscapes != noBackslashEscapes ||
        WriteCommand(net, command, argument, length) != 0) {
      SetClientError(c, kServerGoneError);
      return -1;
    }
  }

  if (skipReply) return 0;
  const long replyLength = ReadPacket(c);
  if (replyLength == PacketError) return -1;
  if ((c->Capabilities & kProtocol41) != 0 && net.Buffer[0] == kOkMarker) {
    OkMessage ok;
    if (!ParseOkPacket(net.Buffer, static_cast<std::size_t>(replyLength), ok)) {
      FailRead(c);
      return -1;
    }
    NoteServerStatus(c, ok.Status);
  }
  return 0;
}

int SelectDb(ClientConnection* connection, const char* database) {
  const int result = SendCommand(connection, kInitDbCommand, database, 0, false);
  if (result == 0) {
    // Copy first: Database may be the name itself.
    const std::size_t length = std::strlen(database);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr) std::memcpy(copy, database, length + 1);
    std::free(connection->Database);
    connection->Database = copy;
  }
  return result;
}

int Query(ClientConnection* connection, const char* statement) {
  ClientConnection* c = connection;
  if (SendCommand(c, kQueryCommand, statement, 0, true) != 0) return -1;

  const long length = ReadPacket(c);
  if (length == PacketError) return -1;
  DiscardPendingResult(c);

  QueryReply reply;
  if (!ParseQueryReply(c->Net.Buffer, static_cast<std::size_t>(length),
                       (c->Capabilities & kProtocol41) != 0, reply)) {
    FailRead(c);
    return -1;
  }

  if (reply.FieldCount == 0) {
    c->AffectedRows = reply.AffectedRows;
    c->InsertId = reply.InsertId;
    c->Info = reply.Info;
    if (reply.HasStatus) NoteServerStatus(c, reply.Status);
    return 0;
  }

  c->ExtraInfo = reply.ExtraInfo;
  FieldInfo* fields = ReadFieldList(c, reply.FieldCount);
  if (fields == nullptr) return -1;

  c->FieldList = fields;
  c->Status = ResultPending;
  c->FieldCount = static_cast<std::int32_t>(reply.FieldCount);
  return 0;
}

namespace {

// Close without freeing the record itself. The quit command goes out as
// any command does, except that a connection found lost is not reopened
// just to say it.
void EndConnection(ClientConnection* c) {
  if (c->Net.Socket >= 0) {
    DiscardPendingResult(c);
    c->Status = Ready;
    if (DrainInput(c->Net)) (void)WriteCommand(c->Net, kQuitCommand, nullptr, 0);
    Disconnect(c);
  }
  FreePool(&c->FieldPool);
  FreeConnectionTexts(c);
  std::free(c->Database);
  c->Database = nullptr;
}

}  // namespace

void Close(ClientConnection* connection) {
  if (connection == nullptr) return;
  EndConnection(connection);
  if (connection->OwnsRecord) delete connection;
}

}  // namespace protocol
