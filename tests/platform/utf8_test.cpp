// UTF-8 texts: decoding to code points with the bytes that are not UTF-8
// escaped, encoding back byte for byte, counting and cutting characters.
#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Each character length from one to four bytes appears once, in both directions.
TEST(Utf8, WellFormedCharactersOfEveryLength) {
  EXPECT_EQ(DecodeUtf8("A\xc3\xbc\xe2\x96\x91\xf0\x9f\x98\x80"),
            (std::u32string{U'A', U'\u00FC', U'\u2591', U'\U0001F600'}));
  std::string s;
  // U+10FFFF is the largest code point, so its four bytes are the highest a well-formed character
  // can have.
  for (char32_t c : {U'A', U'\u00E9', U'\u2591', U'\U0001F600', U'\U0010FFFF'}) AppendUtf8(s, c);
  EXPECT_EQ(s, "A\xc3\xa9\xe2\x96\x91\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf");
}

TEST(Utf8, BytesThatAreNotUtf8AreEscapedOneByOne) {
  const struct {
    const char* Name;
    std::string Bytes;
    std::u32string Chars;
  } cases[] = {
      {"latin1 u umlaut", "m\xfcller", {U'm', EscapedByte(0xFC), U'l', U'l', U'e', U'r'}},
      {"stray continuation byte", "\x80", {EscapedByte(0x80)}},
      {"lead byte cut short by another character", "\xc3(", {EscapedByte(0xC3), U'('}},
      {"cut short by the end", "a\xe2\x96", {U'a', EscapedByte(0xE2), EscapedByte(0x96)}},
      {"overlong slash", "\xc0\xaf", {EscapedByte(0xC0), EscapedByte(0xAF)}},
      {"overlong three bytes", "\xe0\x80\xaf", {EscapedByte(0xE0), EscapedByte(0x80), EscapedByte(0xAF)}},
      {"a surrogate", "\xed\xa0\x80", {EscapedByte(0xED), EscapedByte(0xA0), EscapedByte(0x80)}},
      {"an escape's own UTF-8 form", "\xed\xb3\xbc", {EscapedByte(0xED), EscapedByte(0xB3), EscapedByte(0xBC)}},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", {EscapedByte(0xF4), EscapedByte(0x90), EscapedByte(0x80), EscapedByte(0x80)}},
      {"not UTF-8 at all", "\xff\xfe", {EscapedByte(0xFF), EscapedByte(0xFE)}},
  };
  // Every case is checked three ways: decoding, encoding the result back to the same bytes, and
  // counting without decoding.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(DecodeUtf8(c.Bytes), c.Chars);
    EXPECT_EQ(EncodeUtf8(c.Chars), c.Bytes) << "back byte for byte";
    // An escaped byte counts as one character, so the count matches the decoded length.
    EXPECT_EQ(CharacterCount(c.Bytes), c.Chars.size());
  }
  EXPECT_TRUE(IsEscapedByte(EscapedByte(0x80)));
  EXPECT_FALSE(IsEscapedByte(0xDC7F));  // no byte below 0x80 is ever escaped
}

TEST(Utf8, EveryByteStringSurvivesARoundTrip) {
  // Each byte value appears alone and right after the lead byte 0xC3, so it is tried both as a
  // stray byte and as a possible continuation: 256 * 3 = 768 bytes in all.
  std::string all;
  for (int i = 0; i < 256; ++i) {
    all += static_cast<char>(i);
    all += "\xc3";
    all += static_cast<char>(i);
  }
  EXPECT_EQ(EncodeUtf8(DecodeUtf8(all)), all);
}

TEST(Utf8, SurrogatesAndValuesBeyondUnicodeEncodeAsReplacement) {
  // Neither value has a UTF-8 form, so each becomes the three bytes of U+FFFD.
  EXPECT_EQ(EncodeUtf8(std::u32string{0xD800, 0x110000}), "\xef\xbf\xbd\xef\xbf\xbd");
}

TEST(Utf8, FirstCharactersNeverSplitsOne) {
  // The count is in characters, not bytes: two characters here are three bytes.
  EXPECT_EQ(FirstCharacters("j\xc3\xbcrgen", 2), "j\xc3\xbc");
  EXPECT_EQ(FirstCharacters("\xe6\x97\xa5\xe6\x9c\xac", 1), "\xe6\x97\xa5");
  EXPECT_EQ(FirstCharacters("ab", 5), "ab");
  // The escaped 0xFC is one character, so both characters fit and the byte is kept whole.
  EXPECT_EQ(FirstCharacters("m\xfc", 2), "m\xfc");
  EXPECT_EQ(FirstCharacters("abc", 0), "");
  // Seven bytes, six characters.
  EXPECT_EQ(CharacterCount("j\xc3\xbcrgen"), 6u);
}

TEST(Utf8, ControlsAreC0DelAndC1) {
  const struct {
    char32_t Ch;
    bool Control;
  } cases[] = {
      {0x00, true},  {0x1F, true},  {0x20, false}, {0x7E, false}, {0x7F, true},
      {0x80, true},  {0x9F, true},  {0xA0, false}, {0xFFFD, false}, {EscapedByte(0x85), false},
  };
  // The code point is printed in hex so a failing case can be told apart.
  for (const auto& c : cases) EXPECT_EQ(IsControl(c.Ch), c.Control) << std::hex << static_cast<unsigned>(c.Ch);
}

}  // namespace
}  // namespace platform
