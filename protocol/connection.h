// ClientConnection: the engine's record of one connection to the server.
#pragma once

#include "protocol/block_pool.h"
#include "protocol/net_buffer.h"

#include <cstdint>
#include <type_traits>

namespace protocol {

struct FieldInfo;
struct SecurityOptions;

// The connection's command state.
enum ConnectionStatus : std::uint8_t {
  Ready = 0,          // any command may be sent
  ResultPending = 1,  // a result's rows wait to be read by StoreResult
};

// A plain record, filled by RealConnect and ended by Close. A caller may hold
// it by value (zero-initialised); RealConnect can also allocate it. The six
// texts HostInfo .. ServerVersion live in one block that starts at HostInfo.
struct ClientConnection {
  // Socket, receive buffer, sequence number, last error number and text.
  NetBuffer Net;
  // The host name used.
  char* Host = nullptr;
  // The user argument unchanged; empty when none was given.
  char* User = nullptr;
  // The password used (the argument, or MYSQL_PWD).
  char* Password = nullptr;
  // The socket path of a local connection; none for TCP/IP.
  char* SocketPath = nullptr;
  // The server's version text from its greeting.
  char* ServerVersion = nullptr;
  // "<host> via TCP/IP" or "Localhost via UNIX socket"; none until the
  // connection got as far as the greeting.
  char* HostInfo = nullptr;
  // Info text of the last OK reply, inside Net.Buffer (valid until the next
  // read), or none.
  const char* Info = nullptr;
  // The current database (owned), or none.
  char* Database = nullptr;
  // TCP port used; for a local connection the port argument unchanged.
  std::uint32_t Port = 0;
  // The client-flags argument, without the bits the engine adds.
  std::uint32_t ClientFlags = 0;
  // The greeting's capability word; 0 when the greeting has none. (32 bits
  // with the 4.1 protocol.)
  std::uint32_t ServerCapabilities = 0;
  // The capabilities in effect, as the client announced them when it logged
  // in: with kProtocol41 among them the connection speaks the 4.1 protocol.
  // 0 until the login packet has gone out.
  std::uint32_t Capabilities = 0;
  // The greeting's character set number; 0 when the greeting has none.
  std::uint8_t ServerCharset = 0;
  // The status flags of the last OK or EOF packet (4.1 protocol).
  std::uint16_t ServerStatus = 0;
  // The session does not take a backslash as an escape in string literals:
  // the status flag of the last OK or EOF packet says so (4.1 protocol), or
  // the session's sql_mode was read after the login.
  bool NoBackslashEscapes = false;
  // 9 or 10.
  std::int32_t ProtocolVersion = 0;
  // Column count of the pending result.
  std::int32_t FieldCount = 0;
  // The server's thread id from its greeting.
  std::uint32_t ThreadId = 0;
  // Rows affected by the last statement or read by StoreResult; all bits set
  // when no count is available.
  std::uint32_t AffectedRows = 0;
  // Insert id from the last OK reply.
  std::uint32_t InsertId = 0;
  // The extra number of the last result header.
  std::uint32_t ExtraInfo = 0;
  // Ready or ResultPending.
  std::uint8_t Status = Ready;
  // Column descriptions of the pending result (inside FieldPool), or none.
  FieldInfo* FieldList = nullptr;
  // Holds FieldList and its texts.
  BlockPool FieldPool;
  // How the connection protects what it sends (not owned; the caller keeps
  // it alive as long as the record, reconnections included); none for the
  // defaults (TLS when the server offers it, unchecked).
  const SecurityOptions* Security = nullptr;
  // The record was allocated by RealConnect; Close frees it.
  bool OwnsRecord = false;
  // A lost connection may be reopened automatically.
  bool AutoReconnect = false;
};

static_assert(std::is_trivially_copyable_v<ClientConnection>,
              "a reconnection copies the new record over the old one");

// The value that AffectedRows holds when no count is available.
constexpr std::uint32_t kNoAffectedRows = 0xFFFFFFFFu;

}  // namespace protocol
