// client_ed25519 (MariaDB's ed25519 accounts): the answer to the server's
// 32-byte nonce is its Ed25519 signature under the key expanded from the
// password itself (SHA-512 of the password, not of a 32-byte seed).
#include "protocol/auth_method.h"
#include "protocol/ed25519.h"

namespace protocol {
namespace {

constexpr std::size_t kNonceLength = 32;

AuthAction Start(AuthExchange& exchange, PayloadValue data) {
  exchange.Response.clear();
  if (data.Length < kNonceLength) return AuthAction::Fail;
  const std::string_view nonce(reinterpret_cast<const char*>(data.Data), kNonceLength);
  Ed25519Signature signature;
  if (!Ed25519Sign(exchange.Password, nonce, signature)) return AuthAction::Fail;
  exchange.Response.assign(reinterpret_cast<const char*>(signature.data()), signature.size());
  return AuthAction::Send;
}

}  // namespace

const AuthMethod kClientEd25519 = {"client_ed25519", Start, nullptr};

}  // namespace protocol
