/*
 * Computes the old password scramble exactly as the server does. HashPassword turns the password
 * and the seed into two numbers each; ScramblePassword seeds a generator with their XOR through
 * RandomInit or OldRandomInit, then draws one value per seed character from NextRandom.
 */
#include "protocol/scramble.h"

#include <cmath>

namespace protocol {

PasswordHash HashPassword(const char* text) {
  std::uint32_t nr = 1345345333u;
  std::uint32_t add = 7;
  std::uint32_t nr2 = 0x12345671u;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    if (*p == ' ' || *p == '\t') continue;
    const std::uint32_t c = *p;
    nr ^= (((nr & 63) + add) * c) + (nr << 8);
    nr2 += (nr2 << 8) ^ nr;
    add += c;
  }
  // Dropping the top bit keeps each number below 2^31.
  return {nr & 0x7FFFFFFFu, nr2 & 0x7FFFFFFFu};
}

void RandomInit(RandomState& state, std::uint32_t a, std::uint32_t b) {
  state.MaxValue = 0x3FFFFFFFu;
  state.MaxValueReal = static_cast<double>(state.MaxValue);
  state.Seed1 = a % state.MaxValue;
  state.Seed2 = b % state.MaxValue;
}

void OldRandomInit(RandomState& state, std::uint32_t a) {
  state.MaxValue = 0x01FFFFFFu;
  state.MaxValueReal = static_cast<double>(state.MaxValue);
  state.Seed1 = a % state.MaxValue;
  state.Seed2 = state.Seed1 / 2;
}

double NextRandom(RandomState& state) {
  const std::uint64_t max = state.MaxValue;
  // Seed1 * 3 + Seed2 can reach about 4.3e9, past 32 bits, so the step is done in 64 bits; Seed2
  // then uses the new Seed1.
  state.Seed1 = static_cast<std::uint32_t>((std::uint64_t{state.Seed1} * 3 + state.Seed2) % max);
  state.Seed2 = static_cast<std::uint32_t>((std::uint64_t{state.Seed1} + state.Seed2 + 33) % max);
  return static_cast<double>(state.Seed1) / state.MaxValueReal;
}

char* ScramblePassword(char* destination, const char* seed, const char* password, bool old) {
  char* to = destination;
  if (password != nullptr && password[0] != '\0') {
    const PasswordHash hp = HashPassword(password);
    const PasswordHash hm = HashPassword(seed);
    RandomState state;
    if (old) {
      OldRandomInit(state, hp.First ^ hm.First);
    } else {
      RandomInit(state, hp.First ^ hm.First, hp.Second ^ hm.Second);
    }
    // Each value is floor(r * 31) + 64 with r in [0, 1), so a character from 64 to 94.
    for (const char* s = seed; *s != '\0'; ++s) {
      *to++ = static_cast<char>(std::floor(NextRandom(state) * 31) + 64);
    }
    if (!old) {
      // The new form draws one more value, 0 to 30, and XORs every written character with it.
      const char extra = static_cast<char>(std::floor(NextRandom(state) * 31));
      for (char* p = destination; p != to; ++p) *p = static_cast<char>(*p ^ extra);
    }
  }
  *to = '\0';
  return to;
}

}  // namespace protocol
