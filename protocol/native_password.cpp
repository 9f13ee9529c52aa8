// mysql_native_password: the answer to a 20-byte nonce is
// SHA1(password) XOR SHA1(nonce, SHA1(SHA1(password))); an empty password
// answers with nothing.
#include "protocol/auth_method.h"
#include "protocol/digest.h"
#include "protocol/wipe.h"

namespace protocol {
namespace {

constexpr std::size_t kNonceLength = 20;

AuthAction Start(AuthExchange& exchange, PayloadValue data) {
  exchange.Response.clear();
  if (exchange.Password.empty()) return AuthAction::Send;
  // The nonce may come with a terminator behind it.
  if (data.Length < kNonceLength) return AuthAction::Fail;
  const std::string_view nonce(reinterpret_cast<const char*>(data.Data), kNonceLength);
  Sha1Digest once = Sha1({exchange.Password});
  Sha1Digest twice = Sha1({Bytes(once)});
  const Sha1Digest mixed = Sha1({nonce, Bytes(twice)});
  XorInto(exchange.Response, once, mixed);
  // SHA1(password) alone would log in; its digest is what the server keeps.
  Wipe(once.data(), once.size());
  Wipe(twice.data(), twice.size());
  return AuthAction::Send;
}

}  // namespace

const AuthMethod kNativePassword = {"mysql_native_password", Start, nullptr};

}  // namespace protocol
