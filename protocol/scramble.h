// The password scramble of protocol versions 9 and 10: the server computes
// the same from its stored password hash, so every step is exact.
#pragma once

#include <cstdint>

namespace protocol {

// The scramble's pseudo-random generator.
struct RandomState {
  std::uint32_t Seed1 = 0;
  std::uint32_t Seed2 = 0;
  std::uint32_t MaxValue = 0;
  double MaxValueReal = 0;
};

// Two numbers below 2^31 from a zero-terminated text; blanks and tabs are
// skipped. (The two numbers are what the server stores, as 16 hex digits,
// for the password.)
struct PasswordHash {
  std::uint32_t First;
  std::uint32_t Second;
};
PasswordHash HashPassword(const char* text);

// Generator set-up: the new form (protocol 10) from two numbers, the old
// form (protocol 9) from one.
void RandomInit(RandomState& state, std::uint32_t a, std::uint32_t b);
void OldRandomInit(RandomState& state, std::uint32_t a);
// The next number, from 0 up to but not including 1.
double NextRandom(RandomState& state);

// Writes one scrambled character per seed character, then a terminator, to
// Destination (room for the seed's length plus 1), and returns the position
// of the terminator. An absent or empty password writes only the terminator.
// Old selects the protocol-9 form.
char* ScramblePassword(char* destination, const char* seed, const char* password, bool old);

}  // namespace protocol
