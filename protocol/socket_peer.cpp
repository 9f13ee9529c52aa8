// unix_socket (MariaDB) and auth_socket (MySQL): the server knows who runs
// the client from the local socket itself. It asks for an answer all the
// same, which says nothing: an empty packet.
#include "protocol/auth_method.h"

namespace protocol {
namespace {

AuthAction Start(AuthExchange& exchange, PayloadValue) {
  exchange.Response.clear();
  return AuthAction::Send;
}

}  // namespace

const AuthMethod kUnixSocket = {"unix_socket", Start, nullptr};
const AuthMethod kAuthSocket = {"auth_socket", Start, nullptr};

}  // namespace protocol
