// Password hashing and scrambling. HashPassword is checked against the
// sandbox server's own OLD_PASSWORD(); the scramble is checked the way a
// server checks it, from the stored hash.
#include "protocol/scramble.h"

#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace protocol {
namespace {

// Each 32-bit half becomes eight zero-padded lowercase hex digits, so 17 bytes hold the 16 digits
// and the terminator. The server's answers are compared against this exact text.
std::string Hex(const PasswordHash& h) {
  char text[17];
  std::snprintf(text, sizeof text, "%08x%08x", h.First, h.Second);
  return text;
}

// Builds an upper-case hex literal, high nibble first: "a" (0x61) gives "61". This lets blanks,
// tabs, quotes and bytes above 127 reach OLD_PASSWORD through X'...' without any escaping.
std::string HexOf(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // Taking each byte as unsigned char keeps c >> 4 in 0..15 for bytes above 127, so the digits
  // index stays in range.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

TEST(HashPassword, KnownValueAndTheStartValues) {
  EXPECT_EQ(Hex(HashPassword("secret")), "428567f408994404");
  // With no character mixed in, the result is the generator's start values themselves.
  PasswordHash empty = HashPassword("");
  EXPECT_EQ(empty.First, 1345345333u);
  EXPECT_EQ(empty.Second, 305419889u);
}

TEST(HashPassword, BlanksAndTabsAnywhereAreSkipped) {
  const PasswordHash plain = HashPassword("secret");
  // Blanks and tabs sit at the start, in the middle, at the end, and everywhere at once.
  for (const char* text : {" secret", "sec ret", "secret\t", "\t s e\tc r e t \t"}) {
    EXPECT_EQ(Hex(HashPassword(text)), Hex(plain)) << text;
  }
  // Text made only of blanks and tabs hashes like the empty string.
  EXPECT_EQ(Hex(HashPassword(" \t ")), Hex(HashPassword("")));
}

TEST(HashPassword, AgreesWithTheServersOldPassword) {
  const testsupport::Sandbox& server = testsupport::ModernServer();
  const std::string texts[] = {
      "secret", "a", "Tr0ub4dor&3", "with blank", "tab\there",
      std::string(300, 'x'),             // long
      "\xE9t\xE9 \xFF\x80\x01",          // bytes above 127 and below 32
  };
  std::string sql;
  // One SELECT per text, so the output is expected as one line per text, in the same order.
  for (const std::string& t : texts) sql += "SELECT OLD_PASSWORD(X'" + HexOf(t) + "');\n";
  const std::string out = testsupport::RunSql(server, sql);
  std::string expected;
  // c_str() would stop at an embedded NUL; none of the texts holds one.
  for (const std::string& t : texts) expected += Hex(HashPassword(t.c_str())) + "\n";
  EXPECT_EQ(out, expected);
}

// The server's side of the check, from the two stored numbers: the
// generator started from the stored hash and the seed's hash must give back
// the characters the client sent.
bool ServerAccepts(const std::string& scrambled, const char* seed, std::uint32_t stored0,
                   std::uint32_t stored1, bool old) {
  // XORing the stored hash with the seed's hash gives the generator's start, as the client derived
  // it.
  const PasswordHash hm = HashPassword(seed);
  // The old form uses the smaller modulus, and its second seed is half the first. The new form
  // takes its second seed from the second hash word.
  std::uint64_t max = old ? 0x01FFFFFF : 0x3FFFFFFF;
  std::uint64_t s1 = (stored0 ^ hm.First) % max;
  std::uint64_t s2 = old ? s1 / 2 : (stored1 ^ hm.Second) % max;
  auto next = [&] {
    s1 = (s1 * 3 + s2) % max;
    s2 = (s1 + s2 + 33) % max;
    // s1 is reduced modulo max, so the value lies in [0, 1).
    return static_cast<double>(s1) / static_cast<double>(max);
  };
  std::string expected;
  for (const char* p = seed; *p != '\0'; ++p) {
    // floor(r * 31) is 0..30 because r < 1, so each character lands in 64..94.
    expected += static_cast<char>(static_cast<int>(std::floor(next() * 31)) + 64);
  }
  if (!old) {
    // The new form draws one more value and XORs every character with it, which is a number from 0
    // to 30.
    const int extra = static_cast<int>(std::floor(next() * 31));
    for (char& c : expected) c = static_cast<char>(c ^ extra);
  }
  // The whole string is compared, so a length difference also fails.
  return expected == scrambled;
}

TEST(ScramblePassword, TheServerAcceptsItInBothForms) {
  // OLD_PASSWORD('secret') as the server stores it.
  const std::uint32_t stored0 = 0x428567f4, stored1 = 0x08994404;
  // Both forms are tried with three seeds, including punctuation and a backslash.
  for (bool old : {false, true}) {
    for (const char* seed : {"ABCDefgh", "%Vy\\Ae5!", "12345678"}) {
      char out[32];
      char* end = ScramblePassword(out, seed, "secret", old);
      // The returned pointer is the terminator it wrote, so end - out is the scramble's length.
      ASSERT_EQ(end - out, 8);
      EXPECT_EQ(*end, '\0');
      const std::string scrambled(out, 8);
      EXPECT_TRUE(ServerAccepts(scrambled, seed, stored0, stored1, old)) << seed << " old=" << old;
      // The hash of another password.
      const PasswordHash other = HashPassword("secreT");
      EXPECT_FALSE(ServerAccepts(scrambled, seed, other.First, other.Second, old));
      // Only the old form's characters are range-checked; the new form's XOR may move them outside
      // 64..94.
      if (old) {
        for (char c : scrambled) {
          EXPECT_GE(c, 64);
          EXPECT_LE(c, 94);
        }
      }
    }
  }
}

TEST(ScramblePassword, OneCharacterPerSeedCharacter) {
  char out[32];
  // The length follows the seed: 4 and 20, both different from the usual 8.
  EXPECT_EQ(ScramblePassword(out, "ABCD", "pw", false) - out, 4);
  EXPECT_EQ(ScramblePassword(out, "ABCDEFGHIJKLMNOPQRST", "pw", false) - out, 20);
}

TEST(ScramblePassword, AnEmptyOrAbsentPasswordWritesOnlyTheTerminator) {
  // Prefilled with 'x' so that a written terminator at out[0] is visible.
  char out[16] = "xxxxxxxxxxxxxxx";
  EXPECT_EQ(ScramblePassword(out, "ABCDefgh", "", false), out);
  EXPECT_EQ(out[0], '\0');
  // Reset so that the second call must write its own terminator.
  out[0] = 'x';
  EXPECT_EQ(ScramblePassword(out, "ABCDefgh", nullptr, true), out);
  EXPECT_EQ(out[0], '\0');
}

TEST(RandomGenerator, OldFormStartsTheSecondSeedAtHalfTheFirst) {
  RandomState s;
  // 0x01FFFFFF + 10 reduces modulo the old maximum to 10, and the second seed is half of that, 5.
  OldRandomInit(s, 0x01FFFFFF + 10);
  EXPECT_EQ(s.Seed1, 10u);
  EXPECT_EQ(s.Seed2, 5u);
  EXPECT_EQ(s.MaxValue, 0x01FFFFFFu);
  // 0xFFFFFFFF % 0x3FFFFFFF is 3, since four times the maximum is 0xFFFFFFFC. The 7 is below the
  // maximum and stays 7.
  RandomInit(s, 0xFFFFFFFF, 7);
  EXPECT_EQ(s.Seed1, 0xFFFFFFFFu % 0x3FFFFFFF);
  EXPECT_EQ(s.Seed2, 7u);
  const double r = NextRandom(s);
  EXPECT_GE(r, 0.0);
  EXPECT_LT(r, 1.0);
}

}  // namespace
}  // namespace protocol
