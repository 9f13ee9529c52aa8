// Server texts made fit for the terminal: every control character, raw or
// UTF-8, and every malformed byte becomes the placeholder; everything else
// stays as it is.
#include "platform/safe_text.h"
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

const std::string P = "\xEF\xBF\xBD";  // U+FFFD

TEST(SafeText, ControlsAndMalformedBytesBecomeThePlaceholder) {
  struct Case {
    const char* Name;
    std::string In;
    std::string Out;
  } cases[] = {
      {"plain ASCII", "Access denied for 'x'@'h'", "Access denied for 'x'@'h'"},
      {"UTF-8 kept", "m\xC3\xBCller \xE6\x97\xA5 \xF0\x9F\x98\x80", "m\xC3\xBCller \xE6\x97\xA5 \xF0\x9F\x98\x80"},
      {"ESC of a CSI", "a\x1b[2Jb", "a" + P + "[2Jb"},
      {"OSC title with BEL", "\x1b]0;pwned\x07", P + "]0;pwned" + P},
      {"OSC 52 with ST", "\x1b]52;c;eA==\x1b\\", P + "]52;c;eA==" + P + "\\"},
      {"NUL, tab, line feed, CR", std::string("a\0b\tc\nd\re", 9), "a" + P + "b" + P + "c" + P + "d" + P + "e"},
      {"DEL", "x\x7fy", "x" + P + "y"},
      {"raw C1 CSI and OSC", "x\x9b" "2J\x9d" "0;t\x9c", "x" + P + "2J" + P + "0;t" + P},
      {"UTF-8 C1 CSI", "x\xC2\x9B" "2J", "x" + P + "2J"},
      {"UTF-8 C1 first and last", "\xC2\x80\xC2\x9F", P + P},
      {"first character after C1", "\xC2\xA0", "\xC2\xA0"},
      {"latin1 byte", "m\xFCller", "m" + P + "ller"},
      {"cut short at the end", "x\xE2\x82", "x" + P + P},
      {"overlong slash", "\xC0\xAF", P + P},
      {"overlong three bytes", "\xE0\x80\xAF", P + P + P},
      {"surrogate", "\xED\xA0\x80", P + P + P},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", P + P + P + P},
      {"stray continuation", "\x80" "a", P + "a"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SafeText(c.In), c.Out) << c.Name;
  }
}

// Whatever goes in, what comes out is well-formed UTF-8 without a control
// character: every byte value, alone and as the start of every two-byte
// pair.
TEST(SafeText, NoControlCharacterEverComesOut) {
  auto check = [](const std::string& in) {
    const std::string out = SafeText(in);
    for (std::size_t pos = 0; pos < out.size();) {
      const char32_t ch = NextCodePoint(out, pos);
      ASSERT_FALSE(IsEscapedByte(ch)) << "malformed output for input of " << in.size() << " bytes";
      ASSERT_FALSE(ch < 0x20 || (ch >= 0x7F && ch <= 0x9F))
          << "control U+" << std::hex << static_cast<unsigned>(ch);
    }
  };
  for (int a = 0; a < 256; ++a) {
    check(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b) {
      check(std::string{static_cast<char>(a), static_cast<char>(b), 'x'});
    }
  }
}

}  // namespace
}  // namespace platform
