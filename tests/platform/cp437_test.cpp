// The CP437 table of the glyphs the program draws: every code has its own.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

// Code 0 is expected to draw as a plain space, not as a control glyph.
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
  // Starts at 1 because code 0 draws as U+0020 like code 0x20, and counting it would report a
  // duplicate.
  for (int code = 1; code < 256; ++code) {
    char32_t u = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_GE(u, 0x20u) << code;  // never a control character on the terminal
    // insert's second is false when an earlier code already gave this code point.
    EXPECT_TRUE(seen.insert(u).second) << "glyph used twice: code " << code;
  }
}

TEST(Cp437, TextOfCodes) {
  // Each byte becomes its glyph in UTF-8, and an ASCII letter such as x stays itself; an empty
  // input gives an empty output.
  EXPECT_EQ(Cp437Text("\xC9\xCD\xBB"), "\u2554\u2550\u2557");
  EXPECT_EQ(Cp437Text("\xAFx\xAE"), "\u00BBx\u00AB");
  EXPECT_EQ(Cp437Text("\x18\x19"), "\u2191\u2193");
  EXPECT_EQ(Cp437Text(""), "");
}

}  // namespace
}  // namespace platform
