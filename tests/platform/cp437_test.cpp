// The CP437 table: every code has its glyph, and typed characters come back
// to the same code.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

TEST(Cp437, GlyphsOfTheCodesTheProgramDraws) {
  struct Case {
    int Code;
    char32_t Unicode;
  } cases[] = {
      {0x00, U' '},      {0x18, U'\u2191'}, {0x19, U'\u2193'}, {0x1B, U'\u2190'},
      {0x41, U'A'},      {0x7F, U'\u2302'}, {0xAE, U'\u00AB'}, {0xAF, U'\u00BB'},
      {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xBB, U'\u2557'},
      {0xC4, U'\u2500'}, {0xC8, U'\u255A'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'},
      {0xDA, U'\u250C'}, {0xF9, U'\u2219'}, {0xFA, U'\u00B7'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(c.Code)), c.Unicode) << std::hex << c.Code;
  }
}

TEST(Cp437, EveryCodeHasItsOwnGlyph) {
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    char32_t u = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_GE(u, 0x20u) << code;  // never a control character on the terminal
    EXPECT_TRUE(seen.insert(u).second) << "glyph used twice: code " << code;
  }
}

TEST(Cp437, PrintableCodesRoundTrip) {
  for (int code = 0x20; code < 256; ++code) {
    if (code == 0x7F) continue;
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(code))), code) << code;
  }
  // The graphic forms of the control codes never turn into control keys.
  for (int code = 1; code < 0x20; ++code) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(code))), -1) << code;
  }
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);  // euro sign: not in the code page
  EXPECT_EQ(UnicodeToCp437(U'\u03B2'), 0xE1);  // beta looks like sharp s
}

TEST(Cp437, Utf8TextToCodePage) {
  EXPECT_EQ(Utf8ToCp437("a\tb"), "a\tb");
  EXPECT_EQ(Utf8ToCp437("\xc2\xbbhost\xc2\xab"), "\xAFhost\xAE");
  EXPECT_EQ(Utf8ToCp437("x\xe2\x82\xacy"), "xy");      // no CP437 code: dropped
  EXPECT_EQ(Utf8ToCp437("x\xe2\x82y"), "xy");          // cut short
  EXPECT_EQ(Utf8ToCp437("x\xed\xa0\x80y"), "xy");      // a surrogate
  EXPECT_EQ(Utf8ToCp437("x\xff\xfey"), "xy");          // not UTF-8 at all
}

TEST(Cp437, Utf8Encoding) {
  std::string s;
  AppendUtf8(s, U'A');
  AppendUtf8(s, U'\u00E9');
  AppendUtf8(s, U'\u2591');
  AppendUtf8(s, U'\U0001F600');
  EXPECT_EQ(s, "A\xc3\xa9\xe2\x96\x91\xf0\x9f\x98\x80");
}

}  // namespace
}  // namespace platform
