/*
 * Builds Ed25519 signatures from libsodium's scalar and point primitives. The secret is expanded
 * by SHA-512, the nonce scalar r and the challenge h come from further SHA-512 digests, and each
 * secret intermediate is zeroed before returning.
 */
#include "protocol/ed25519.h"

#include "protocol/digest.h"

#include <sodium.h>

#include <cstring>

namespace protocol {
namespace {

using Scalar = std::array<unsigned char, 32>;

// Digest modulo the group order.
Scalar Reduce(const Sha512Digest& digest) {
  Scalar scalar{};
  crypto_core_ed25519_scalar_reduce(scalar.data(), digest.data());
  return scalar;
}

std::string_view View(const unsigned char* bytes, std::size_t length) {
  return {reinterpret_cast<const char*>(bytes), length};
}

}  // namespace

bool SodiumReady() {
  // A function-local static, so sodium_init runs only on the first call and its result is reused
  // after that.
  static const bool started = sodium_init() >= 0;
  return started;
}

bool Ed25519Sign(std::string_view secret, std::string_view message, Ed25519Signature& signature,
                 Ed25519PublicKey* publicKey) {
  if (!SodiumReady()) return false;

  Sha512Digest expanded = Sha512({secret});
  // 248 clears the three low bits of byte 0. The next two lines clear the top bit of byte 31 and
  // set the bit below it.
  expanded[0] &= 248;
  expanded[31] &= 127;
  expanded[31] |= 64;
  // The clamped half as a scalar modulo the group order (the same point).
  Sha512Digest wide{};
  std::memcpy(wide.data(), expanded.data(), 32);
  Scalar a = Reduce(wide);
  Ed25519PublicKey A{};
  Scalar r = Reduce(Sha512({View(expanded.data() + 32, 32), message}));
  unsigned char* R = signature.data();
  bool ok = crypto_scalarmult_ed25519_base_noclamp(A.data(), a.data()) == 0 &&
            crypto_scalarmult_ed25519_base_noclamp(R, r.data()) == 0;
  if (ok) {
    // h is SHA-512 over R, A and the message, reduced modulo the group order. S = r + h·a then
    // goes into the signature's second half.
    const Scalar h = Reduce(Sha512({View(R, 32), View(A.data(), 32), message}));
    Scalar ha{};
    crypto_core_ed25519_scalar_mul(ha.data(), h.data(), a.data());
    crypto_core_ed25519_scalar_add(signature.data() + 32, r.data(), ha.data());
    if (publicKey != nullptr) *publicKey = A;
  }
  sodium_memzero(expanded.data(), expanded.size());
  sodium_memzero(wide.data(), wide.size());
  sodium_memzero(a.data(), a.size());
  sodium_memzero(r.data(), r.size());
  // A zero scalar (a chance of one in 2^252) makes no key.
  return ok;
}

}  // namespace protocol
