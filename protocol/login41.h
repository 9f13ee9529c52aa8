// The login of the 4.1 protocol, after a greeting that offers it: the
// handshake response, then the exchange with the server's authentication
// method until the server accepts or refuses.
#pragma once

#include <cstdint>
#include <string>

namespace protocol {

struct ClientConnection;
struct Greeting;
struct SecurityOptions;

// The character set the client asks for: utf8mb4 (utf8mb4_general_ci).
constexpr std::uint8_t kClientCharset = 45;

// The most requests of the server that one login answers; a server that
// asks for more is not logging the client in.
constexpr int kMaxAuthRequests = 16;

// Logs in over Connection (whose greeting was Greeting) as UserName with
// Password, protected as Security says; Local: over the Unix socket, where
// nothing needs TLS. A caller whose settings require TLS has refused a TCP
// greeting that does not offer it. The capabilities announced are those the greeting offers among
// the client's own (long password, long flags, 4.1 protocol, transactions,
// secure connection, method names, long method data, no EOF packets) and
// among ClientFlags; they are kept in Connection->Capabilities. The first
// answer is the greeting's method's (mysql_native_password when the client
// does not have it); each request that follows goes to the method the
// server names (a lone 0xFE: the pre-4.1 scramble over the greeting's seed)
// or to the current one, until an OK or an error packet ends the exchange.
//
// True when logged in (the OK packet's status noted). False with the error
// recorded and the connection closed: the server's error; 2059 for a method
// the client does not have; 2012 for a request that cannot be answered (cut
// short, out of place, or one too many); 2013 when the connection breaks.
bool LogIn41(ClientConnection* connection, const Greeting& greeting, const std::string& userName,
             const std::string& password, const SecurityOptions& security, bool local);

}  // namespace protocol
