// caching_sha2_password (MySQL 8 and newer). The answer to a 20-byte nonce
// is SHA256(password) XOR SHA256(SHA256(SHA256(password)), nonce); an empty
// password answers with nothing. The server then says 0x03 (it knew the
// password: an OK follows) or 0x04 (full authentication: it wants the
// password itself). The password then goes as it is, with a zero behind it,
// where nobody else can read it (TLS, the local socket); elsewhere only
// encrypted with the server's RSA public key: the one from the key file, or,
// when the settings allow it, the one the server sends on request (0x02).
// With neither the login stops (2061) rather than send it readable.
#include "protocol/auth_method.h"
#include "protocol/digest.h"
#include "protocol/errors.h"
#include "protocol/rsa_password.h"
#include "protocol/security_options.h"
#include "protocol/wipe.h"

namespace protocol {
namespace {

constexpr std::size_t kNonceLength = 20;

// State: the step, then the nonce.
constexpr char kAnswered = 'A';       // the scramble went out
constexpr char kAwaitingKey = 'K';    // the server's public key was asked for
constexpr char kDone = 'D';           // the password went out, or the server knew it
constexpr unsigned char kFastAuthOk = 0x03;
constexpr unsigned char kFullAuth = 0x04;
constexpr char kRequestPublicKey = 0x02;

std::string_view NonceOf(const AuthExchange& exchange) {
  return std::string_view(exchange.State).substr(1);
}

AuthAction Start(AuthExchange& exchange, PayloadValue data) {
  exchange.Response.clear();
  // The nonce may come with a terminator behind it.
  if (data.Length < kNonceLength) return AuthAction::Fail;
  const std::string_view nonce(reinterpret_cast<const char*>(data.Data), kNonceLength);
  exchange.State = kAnswered;
  exchange.State += nonce;
  if (exchange.Password.empty()) return AuthAction::Send;
  Sha256Digest once = Sha256({exchange.Password});
  Sha256Digest twice = Sha256({Bytes(once)});
  const Sha256Digest mixed = Sha256({Bytes(twice), nonce});
  XorInto(exchange.Response, once, mixed);
  Wipe(once.data(), once.size());
  Wipe(twice.data(), twice.size());
  return AuthAction::Send;
}

// The password encrypted with the key in Pem (read from Origin).
AuthAction SendEncrypted(AuthExchange& exchange, std::string_view pem, const std::string& origin) {
  std::string problem;
  if (!EncryptPassword(pem, exchange.Password, NonceOf(exchange), exchange.Response, problem)) {
    return FailWith(exchange, kAuthRequiresSecureConnection, origin + ": " + problem);
  }
  exchange.State[0] = kDone;
  return AuthAction::Send;
}

AuthAction FullAuthentication(AuthExchange& exchange) {
  const SecurityOptions& security = *exchange.Security;
  if (exchange.SecureTransport) {
    exchange.Response.assign(exchange.Password.c_str(), exchange.Password.size() + 1);
    exchange.State[0] = kDone;
    return AuthAction::Send;
  }
  if (!security.ServerKeyFile.empty()) {
    std::string pem, problem;
    if (!ReadPublicKeyFile(security.ServerKeyFile, pem, problem)) {
      return FailWith(exchange, kAuthRequiresSecureConnection,
                      "cannot read the server's public key '" + security.ServerKeyFile + "': " + problem);
    }
    return SendEncrypted(exchange, pem, "the server's public key '" + security.ServerKeyFile + "'");
  }
  if (security.RequestServerKey) {
    exchange.Response.assign(1, kRequestPublicKey);
    exchange.State[0] = kAwaitingKey;
    return AuthAction::Send;
  }
  return FailWith(exchange, kAuthRequiresSecureConnection);
}

AuthAction MoreData(AuthExchange& exchange, PayloadValue data) {
  exchange.Response.clear();
  if (exchange.State.empty()) return AuthAction::Fail;
  if (exchange.State[0] == kAwaitingKey) {
    const std::string_view pem(reinterpret_cast<const char*>(data.Data), data.Length);
    return SendEncrypted(exchange, pem, "the public key the server sent");
  }
  if (exchange.State[0] != kAnswered || data.Length != 1) return AuthAction::Fail;
  if (data.Data[0] == kFastAuthOk) {
    exchange.State[0] = kDone;
    return AuthAction::Wait;
  }
  if (data.Data[0] == kFullAuth) return FullAuthentication(exchange);
  return AuthAction::Fail;
}

}  // namespace

const AuthMethod kCachingSha2Password = {"caching_sha2_password", Start, MoreData};

}  // namespace protocol
