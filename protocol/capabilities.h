// The capability bits of the greeting and the login, and the status flags
// of OK and EOF packets, that the engine knows.
#pragma once

#include <cstdint>

namespace protocol {

// Capability bits.
constexpr std::uint32_t kLongPassword = 1;
constexpr std::uint32_t kLongFlag = 4;
constexpr std::uint32_t kProtocol41 = 0x200;
// The client asks for TLS (the SSL request), or the server offers it.
constexpr std::uint32_t kSsl = 0x800;
constexpr std::uint32_t kTransactions = 0x2000;
constexpr std::uint32_t kSecureConnection = 0x8000;
constexpr std::uint32_t kPluginAuth = 1u << 19;
constexpr std::uint32_t kPluginAuthLenencData = 1u << 21;
constexpr std::uint32_t kDeprecateEof = 1u << 24;

// Status flag of OK and EOF packets: the session's sql_mode holds
// NO_BACKSLASH_ESCAPES.
constexpr std::uint16_t kStatusNoBackslashEscapes = 0x0200;

}  // namespace protocol
