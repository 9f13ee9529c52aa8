// Authentication methods of the 4.1 login. The server names a method (in its
// greeting, or in a switch request later); the login looks the name up in
// one table and hands every request of the server to that method, which
// answers with a packet, waits for the next request, or gives up.
//
// Adding a method: one file that defines a const AuthMethod with its name
// and its functions, and one line in the table (auth_methods.cpp).
#pragma once

#include "protocol/payload_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace protocol {

struct ClientConnection;
struct SecurityOptions;

// What a method does with a request.
enum class AuthAction {
  Send,  // send Response (possibly empty) as the next packet
  Wait,  // send nothing; the server has more to say
  Fail,  // give up; the method has recorded its error, or 2012 is recorded
};

// One login's exchange, as the methods see it. The login wipes Response and
// State when it ends; a method wipes whatever else it derives from the
// password.
struct AuthExchange {
  // The connection being logged in (for recording an error).
  ClientConnection* Connection = nullptr;
  // The password (may be empty): the caller's text, which outlives the
  // exchange.
  const std::string& Password;
  // The bytes travel where nobody else can read them (the local socket, or
  // an encrypted stream): a method may send the password itself.
  bool SecureTransport = false;
  // Where the server's public key comes from (never none).
  const SecurityOptions* Security = nullptr;
  // What the method answers with Send.
  std::string Response;
  // Whatever a method keeps between its steps (cleared when a method
  // starts).
  std::string State;
  // The name of the method that runs (set when it starts).
  const char* MethodName = "";
};

// Records Number (2059, 2061) for a method that gives up, with Detail behind
// its text when not empty; returns Fail.
AuthAction FailWith(AuthExchange& exchange, std::int32_t number, const std::string& detail = "");

struct AuthMethod {
  // The name the server uses.
  const char* Name;
  // The server asks for this method (in its greeting, or in a switch
  // request) with Data, its nonce. Fills Response for Send.
  AuthAction (*Start)(AuthExchange& exchange, PayloadValue data);
  // A further request of the server for the current method, with its data.
  // None when the method never gets one (such a request fails the login).
  AuthAction (*MoreData)(AuthExchange& exchange, PayloadValue data);
};

// The method of that name, or none when the client does not have it.
const AuthMethod* FindAuthMethod(const unsigned char* name, std::size_t length);

// The methods the login answers without being asked by name.
extern const AuthMethod kNativePassword;  // the 4.1 default
extern const AuthMethod kOldPassword;     // a switch request that is a lone 0xFE

// The other methods, each in its own file.
extern const AuthMethod kCachingSha2Password;
extern const AuthMethod kClientEd25519;
extern const AuthMethod kParsec;
extern const AuthMethod kUnixSocket;
extern const AuthMethod kAuthSocket;
extern const AuthMethod kClearPassword;

}  // namespace protocol
