// Little-endian numbers of the wire, read from and stored at a byte position
// (callers make sure that the bytes exist), or appended to a text.
#pragma once

#include <cstdint>
#include <string>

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

// Appends the low Bytes bytes of Value (1 to 8).
inline void AppendUint(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Appends Value as a length-coded number: one byte below 251, else 0xFC,
// 0xFD or 0xFE and 2, 3 or 8 bytes.
inline void AppendCodedLength(std::string& out, std::uint64_t value) {
  if (value < 251) {
    AppendUint(out, value, 1);
  } else if (value < 0x10000) {
    out += '\xFC';
    AppendUint(out, value, 2);
  } else if (value < 0x1000000) {
    out += '\xFD';
    AppendUint(out, value, 3);
  } else {
    out += '\xFE';
    AppendUint(out, value, 8);
  }
}

}  // namespace protocol
