// Little-endian numbers of the wire, read from and stored at a byte position.
// Callers make sure that the bytes exist.
#pragma once

#include <cstdint>

namespace protocol {

inline std::uint32_t Uint2At(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}

inline std::uint32_t Uint3At(const unsigned char* p) {
  return Uint2At(p) | static_cast<std::uint32_t>(p[2]) << 16;
}

inline std::uint32_t Uint4At(const unsigned char* p) {
  return Uint3At(p) | static_cast<std::uint32_t>(p[3]) << 24;
}

inline std::uint64_t Uint8At(const unsigned char* p) {
  return static_cast<std::uint64_t>(Uint4At(p)) | static_cast<std::uint64_t>(Uint4At(p + 4)) << 32;
}

inline void StoreUint2(unsigned char* p, std::uint32_t value) {
  p[0] = static_cast<unsigned char>(value);
  p[1] = static_cast<unsigned char>(value >> 8);
}

inline void StoreUint3(unsigned char* p, std::uint32_t value) {
  StoreUint2(p, value);
  p[2] = static_cast<unsigned char>(value >> 16);
}

}  // namespace protocol
