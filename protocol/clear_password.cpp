// mysql_clear_password (PAM and LDAP accounts): the password as it is, with
// a zero behind it. Only where nobody else can read it (TLS, the local
// socket); elsewhere the login stops (2061).
#include "protocol/auth_method.h"
#include "protocol/errors.h"

namespace protocol {
namespace {

AuthAction Start(AuthExchange& exchange, PayloadValue) {
  exchange.Response.clear();
  if (!exchange.SecureTransport) return FailWith(exchange, kAuthRequiresSecureConnection);
  exchange.Response.assign(exchange.Password.c_str(), exchange.Password.size() + 1);
  return AuthAction::Send;
}

}  // namespace

const AuthMethod kClearPassword = {"mysql_clear_password", Start, nullptr};

}  // namespace protocol
