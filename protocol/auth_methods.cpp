/*
 * Holds the table of the client's authentication methods and looks a server-given name up in it.
 * Also records, on the connection, the error that a method gives up with.
 */
#include "protocol/auth_method.h"

#include "protocol/connection.h"
#include "protocol/errors.h"

#include <cstring>

namespace protocol {
namespace {

// Every method the client has.
const AuthMethod* const kMethods[] = {
    &kNativePassword,  &kOldPassword, &kCachingSha2Password, &kClientEd25519,
    &kParsec,          &kUnixSocket,  &kAuthSocket,         &kClearPassword,
};

}  // namespace

AuthAction FailWith(AuthExchange& exchange, std::int32_t number, const std::string& detail) {
  NetBuffer& net = exchange.Connection->Net;
  // For this number, the recorded error names the method that is running rather than carrying only
  // the number.
  if (number == kAuthPluginCannotLoad) {
    SetPluginError(net, exchange.MethodName, std::strlen(exchange.MethodName));
  } else {
    SetClientError(net, number);
  }
  if (!detail.empty()) AppendErrorDetail(net, detail);
  return AuthAction::Fail;
}

const AuthMethod* FindAuthMethod(const unsigned char* name, std::size_t length) {
  for (const AuthMethod* method : kMethods) {
    // The server's name has no terminator, so lengths are compared before memcmp; the match is
    // exact and case-sensitive.
    if (std::strlen(method->Name) == length && std::memcmp(method->Name, name, length) == 0) {
      return method;
    }
  }
  return nullptr;
}

}  // namespace protocol
