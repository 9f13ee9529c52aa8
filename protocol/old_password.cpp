// mysql_old_password: the pre-4.1 scramble of the password over the first 8
// bytes of the nonce, as 8 characters and a terminator; an empty password
// answers with nothing.
#include "protocol/auth_method.h"
#include "protocol/scramble.h"
#include "protocol/wipe.h"

#include <cstring>

namespace protocol {
namespace {

constexpr std::size_t kSeedLength = 8;

AuthAction Start(AuthExchange& exchange, PayloadValue data) {
  exchange.Response.clear();
  if (exchange.Password.empty()) return AuthAction::Send;
  if (data.Length < kSeedLength) return AuthAction::Fail;
  char seed[kSeedLength + 1];
  std::memcpy(seed, data.Data, kSeedLength);
  seed[kSeedLength] = '\0';
  // A seed with a zero inside is no seed of this scramble.
  if (std::strlen(seed) != kSeedLength) return AuthAction::Fail;
  char scrambled[kSeedLength + 1];
  const char* end = ScramblePassword(scrambled, seed, exchange.Password.c_str(), false);
  exchange.Response.assign(scrambled, static_cast<std::size_t>(end - scrambled) + 1);
  Wipe(scrambled, sizeof scrambled);
  return AuthAction::Send;
}

}  // namespace

const AuthMethod kOldPassword = {"mysql_old_password", Start, nullptr};

}  // namespace protocol
