// Ed25519 signatures for the authentication methods, from libsodium's
// scalar and point operations (and SHA-512 from digest.h).
#pragma once

#include <array>
#include <string_view>

namespace protocol {

using Ed25519PublicKey = std::array<unsigned char, 32>;
using Ed25519Signature = std::array<unsigned char, 64>;

// True when libsodium has started; the first call starts it. False when it
// cannot (then nothing of it may be used).
bool SodiumReady();

// Signs Message with the key expanded from Secret: SHA-512(Secret), whose
// first half, clamped, is the secret scalar and whose second half seeds the
// signature's nonce. With a 32-byte Secret (a seed) this is Ed25519 as RFC
// 8032 has it; MariaDB's ed25519 accounts take the password itself, of any
// length, as Secret. Fills Signature (R then S) and, when given, PublicKey.
// False when the library cannot start (or, once in 2^252, a scalar is zero).
bool Ed25519Sign(std::string_view secret, std::string_view message, Ed25519Signature& signature,
                 Ed25519PublicKey* publicKey = nullptr);

}  // namespace protocol
