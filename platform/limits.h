// The program's limits on what it takes in, in one place. Whatever comes from
// outside (the server) is bounded by one of these;
// going beyond a limit is an error that says so, never a silent cut.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// One result set: beyond this many rows, or this many payload bytes, reading
// stops with the client's out-of-memory error; what was read is freed and the
// connection closed.
inline constexpr std::uint64_t kMaxResultRows = 1000000;
inline constexpr std::uint64_t kMaxResultBytes = 64u * 1024u * 1024u;

// One value in a statement (a host, a user name, a password), in bytes. The
// server's own columns hold far less; a longer value is refused, never cut.
inline constexpr std::size_t kMaxValueBytes = 4096;

// One statement sent, in bytes: far above any statement the program builds
// from values within kMaxValueBytes. A longer one is refused, never cut.
inline constexpr std::size_t kMaxStatementBytes = 64u * 1024u;

}  // namespace platform
