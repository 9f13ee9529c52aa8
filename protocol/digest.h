// Message digests and key derivation for the authentication methods
// (OpenSSL's libcrypto).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace protocol {

using Sha1Digest = std::array<unsigned char, 20>;
using Sha256Digest = std::array<unsigned char, 32>;
using Sha512Digest = std::array<unsigned char, 64>;

// The digest of the parts, one after the other.
Sha1Digest Sha1(std::initializer_list<std::string_view> parts);
Sha256Digest Sha256(std::initializer_list<std::string_view> parts);
Sha512Digest Sha512(std::initializer_list<std::string_view> parts);

// PBKDF2 with HMAC-SHA-512 over Password and Salt, Iterations rounds (at
// least 1): Length bytes of key into Key.
void Pbkdf2Sha512(std::string_view password, std::string_view salt, std::uint32_t iterations,
                  unsigned char* key, std::size_t length);

// A digest as bytes, for feeding into the next one.
template <std::size_t N>
std::string_view Bytes(const std::array<unsigned char, N>& digest) {
  return {reinterpret_cast<const char*>(digest.data()), N};
}

// Out becomes A XOR B, byte by byte (the scrambles of the password methods).
template <std::size_t N>
void XorInto(std::string& out, const std::array<unsigned char, N>& a,
             const std::array<unsigned char, N>& b) {
  out.resize(N);
  for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<char>(a[i] ^ b[i]);
}

}  // namespace protocol
