// parsec (MariaDB 11.6 and newer). The server's switch request carries its
// 32-byte nonce; the client answers with an empty packet, asking for the
// account's "ext-salt": 'P' (the key derivation PBKDF2 with HMAC-SHA-512),
// the iteration factor f (1024 << f rounds) and the salt. The key derived
// from the password with them is an Ed25519 seed; the answer is a nonce of
// the client's own (32 bytes) and the signature of both nonces, server's
// first. A key derivation, factor or salt the client does not know is
// refused (2059).
#include "protocol/auth_method.h"
#include "protocol/digest.h"
#include "protocol/ed25519.h"
#include "protocol/errors.h"

#include <sodium.h>

#include <cstdio>

namespace protocol {
namespace {

constexpr std::size_t kNonceLength = 32;
constexpr std::size_t kSaltLength = 18;
constexpr std::size_t kKeyLength = 32;
constexpr unsigned char kPbkdf2Sha512 = 'P';
// The largest factor taken: 1024 << 10 = 1,048,576 rounds, about a second;
// the server decides how long the client works, and this bounds it.
constexpr unsigned kMaxIterationFactor = 10;

// State: the step, then the server's nonce.
constexpr char kAskedForSalt = 'S';
constexpr char kAnswered = 'A';

AuthAction Start(AuthExchange& exchange, PayloadValue data) {
  exchange.Response.clear();
  if (data.Length < kNonceLength) return AuthAction::Fail;
  exchange.State = kAskedForSalt;
  exchange.State.append(reinterpret_cast<const char*>(data.Data), kNonceLength);
  return AuthAction::Send;  // the empty packet asks for the ext-salt
}

AuthAction MoreData(AuthExchange& exchange, PayloadValue data) {
  exchange.Response.clear();
  if (exchange.State.empty() || exchange.State[0] != kAskedForSalt) return AuthAction::Fail;
  if (data.Length < 2 || data.Data[0] != kPbkdf2Sha512) {
    char detail[64];
    std::snprintf(detail, sizeof detail, "unknown key derivation 0x%02X",
                  data.Length > 0 ? data.Data[0] : 0u);
    return FailWith(exchange, kAuthPluginCannotLoad, detail);
  }
  const unsigned factor = data.Data[1];
  if (factor > kMaxIterationFactor) {
    return FailWith(exchange, kAuthPluginCannotLoad,
                    "iteration factor " + std::to_string(factor) + " (at most " +
                        std::to_string(kMaxIterationFactor) + ")");
  }
  const std::size_t saltLength = data.Length - 2;
  if (saltLength != kSaltLength) {
    return FailWith(exchange, kAuthPluginCannotLoad,
                    "a salt of " + std::to_string(saltLength) + " bytes (not " +
                        std::to_string(kSaltLength) + ")");
  }
  const std::string_view salt(reinterpret_cast<const char*>(data.Data + 2), saltLength);

  unsigned char key[kKeyLength];
  Pbkdf2Sha512(exchange.Password, salt, 1024u << factor, key, sizeof key);
  const bool started = SodiumReady();
  std::string nonces = exchange.State.substr(1);
  nonces.resize(2 * kNonceLength);
  if (started) randombytes_buf(nonces.data() + kNonceLength, kNonceLength);
  Ed25519Signature signature;
  const bool signedOk =
      started && Ed25519Sign(std::string_view(reinterpret_cast<const char*>(key), sizeof key),
                             nonces, signature);
  sodium_memzero(key, sizeof key);
  if (!signedOk) return AuthAction::Fail;
  exchange.Response = nonces.substr(kNonceLength);
  exchange.Response.append(reinterpret_cast<const char*>(signature.data()), signature.size());
  exchange.State[0] = kAnswered;
  return AuthAction::Send;
}

}  // namespace

const AuthMethod kParsec = {"parsec", Start, MoreData};

}  // namespace protocol
