// Connecting and logging in: the server's greeting, the protocol version
// check and the authentication packet with the scrambled password.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

struct ClientConnection;
struct SecurityOptions;

// Longest scramble seed accepted from a greeting (servers send 8 characters;
// a longer seed makes the greeting unreadable, 2013).
constexpr std::size_t kMaxSeedLength = 20;
// Longest user name sent.
constexpr std::size_t kMaxUserName = 32;

// Opens a connection and logs in.
//
// Connection: a record to fill (it is zero-filled first; anything it held is
// forgotten), or none to have one allocated, which the caller must end with
// Close. Host: none takes MYSQL_HOST; none, or an empty text, means
// "localhost", which connects to the local socket. User: none or empty sends
// the login name from the environment. Password: none takes MYSQL_PWD; empty
// means no password. Port: 0 for the default port. SocketPath: none for the
// default path. ClientFlags: capability bits to announce besides the engine's
// own (with the 4.1 protocol, only those the server offers). Security: how
// the connection protects what it sends (TLS, the server's public key);
// none for the defaults. It is kept in the record, not copied: the caller
// keeps it alive as long as the record (reconnections use it too).
//
// The greeting decides the protocol: the 4.1 protocol when it offers it
// (see LogIn41; TLS is set up there), else the classic login with the
// scrambled password, which has no TLS. Over TCP a mode that requires TLS
// refuses a server that does not offer it (2026).
//
// Returns the record, logged in, or none on failure. A record supplied by the
// caller then keeps the error number and text (and any texts already stored,
// until Close); a record allocated here is freed.
ClientConnection* RealConnect(ClientConnection* connection, const char* host, const char* user,
                              const char* password, std::uint32_t port, const char* socketPath,
                              std::uint32_t clientFlags, const SecurityOptions* security = nullptr);

// RealConnect with the default port, the default socket path and no flags.
ClientConnection* Connect(ClientConnection* connection, const char* host, const char* user,
                          const char* password);

// Frees the block of the connection's six texts (HostInfo .. ServerVersion).
void FreeConnectionTexts(ClientConnection* connection);

}  // namespace protocol
