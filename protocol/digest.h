// Message digests for the authentication methods (OpenSSL's libcrypto).
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace protocol {

using Sha1Digest = std::array<unsigned char, 20>;

// SHA-1 of the parts, one after the other.
Sha1Digest Sha1(std::initializer_list<std::string_view> parts);

// A digest as bytes, for feeding into the next one.
template <std::size_t N>
std::string_view Bytes(const std::array<unsigned char, N>& digest) {
  return {reinterpret_cast<const char*>(digest.data()), N};
}

}  // namespace protocol
