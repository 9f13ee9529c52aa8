// The payload reader and the message formats built on it: every read stays
// inside its payload, and a malformed message is reported, not read past.
#include "protocol/messages.h"
#include "protocol/payload_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace protocol {
namespace {

// The bytes of S, copied to the heap with nothing behind them, so that
// AddressSanitizer catches any read past the end.
struct Bytes {
  explicit Bytes(const std::string& s) : data(s.begin(), s.end()) {}
  const unsigned char* Data() const { return data.data(); }
  std::size_t Size() const { return data.size(); }
  std::vector<unsigned char> data;
};

struct CodedCase {
  const char* name;
  std::string bytes;
  bool ok;
  bool isNull;
  std::uint64_t value;
  // The reader's offset after the number, that is the bytes it took.
  std::size_t used;
};

TEST(PayloadReader, DecodesLengthCodedNumbers) {
  // Multi-byte numbers are little-endian behind their marker: 0xFC 10 27 is 0x2710 = 10000, and
  // 0xFD A0 86 01 is 0x0186A0 = 100000. A marker whose bytes are not all there fails instead of
  // reading past the payload.
  const CodedCase cases[] = {
      {"one byte", std::string("\x00", 1), true, false, 0, 1},
      {"largest one-byte value", "\xFA", true, false, 250, 1},
      {"NULL", "\xFB", true, true, 0, 1},
      {"two bytes", "\xFC\x10\x27", true, false, 10000, 3},
      {"three bytes", "\xFD\xA0\x86\x01", true, false, 100000, 4},
      {"eight bytes", std::string("\xFE\x01\x02\x03\x04\x05\x06\x07\x08", 9), true, false,
       0x0807060504030201ull, 9},
      {"255 is read like 254", std::string("\xFF\x05\x00\x00\x00\x00\x00\x00\x00", 9), true,
       false, 5, 9},
      {"empty payload", "", false, false, 0, 0},
      {"two-byte number cut short", "\xFC\x10", false, false, 0, 0},
      {"three-byte number cut short", "\xFD\xA0\x86", false, false, 0, 0},
      {"eight-byte number cut short", "\xFE\x01\x02\x03\x04\x05\x06\x07", false, false, 0, 0},
  };
  for (const CodedCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b(c.bytes);
    PayloadReader r(b.Data(), b.Size());
    bool isNull = false;
    std::uint64_t v = r.CodedNumber(isNull);
    EXPECT_EQ(r.Ok(), c.ok);
    // Value, null flag and offset are compared only when the read succeeded.
    if (c.ok) {
      EXPECT_EQ(isNull, c.isNull);
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(r.Offset(), c.used);
    }
  }
}

// 0xFB gives -1. The eight-byte number behind 0xFE is 0x0000000100000005, whose low 32 bits are 5.
TEST(PayloadReader, ClassicFormGivesMinusOneForNullAndTheLow32Bits) {
  Bytes b(std::string("\xFB\xFE\x05\x00\x00\x00\x01\x00\x00\x00", 10));
  PayloadReader r(b.Data(), b.Size());
  EXPECT_EQ(r.ReadCodedLength(), -1);
  EXPECT_EQ(r.ReadCodedLength(), 5);
  EXPECT_TRUE(r.Ok());
}

TEST(PayloadReader, StringsMustLieInsideThePayload) {
  {
    // A three-byte text, an empty one (length 0, not NULL) and NULL (0xFB) use all six bytes,
    // which leaves the reader at its end.
    Bytes b(std::string("\x03" "abc" "\x00" "\xFB", 6));
    PayloadReader r(b.Data(), b.Size());
    PayloadValue v = r.CodedString();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.Data), v.Length), "abc");
    v = r.CodedString();
    EXPECT_FALSE(v.IsNull);
    EXPECT_EQ(v.Length, 0u);
    EXPECT_TRUE(r.CodedString().IsNull);
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(r.AtEnd());
  }
  {
    Bytes b("\x04" "abc");  // announces one byte more than there is
    PayloadReader r(b.Data(), b.Size());
    r.CodedString();
    EXPECT_FALSE(r.Ok());
  }
  {
    // 0xFD FF FF FF announces 16,777,215 bytes, and only 3 are there.
    Bytes b("\xFD\xFF\xFF\xFF" "abc");  // a length far beyond the payload
    PayloadReader r(b.Data(), b.Size());
    r.CodedString();
    EXPECT_FALSE(r.Ok());
  }
}

TEST(PayloadReader, ZeroTerminatedTextNeedsItsTerminator) {
  Bytes good(std::string("ab\0c", 4));
  PayloadReader r(good.Data(), good.Size());
  // The value stops before the zero, and the zero is consumed, so only 'c' remains.
  PayloadValue v = r.ZeroTerminated();
  EXPECT_EQ(v.Length, 2u);
  EXPECT_EQ(r.Remaining(), 1u);
  // A reader over just the 'c' finds no terminator.
  PayloadReader missing(good.Data() + 3, 1);
  missing.ZeroTerminated();
  EXPECT_FALSE(missing.Ok());
  // An empty reader with a null pointer fails as well.
  PayloadReader empty(nullptr, 0);
  empty.ZeroTerminated();
  EXPECT_FALSE(empty.Ok());
}

TEST(PayloadReader, ZeroTerminatedOrRestTakesTheRestWithoutATerminator) {
  struct Case {
    std::string bytes;
    std::size_t length;     // of the value
    std::size_t remaining;  // behind it
  };
  const Case cases[] = {
      {std::string("ab\0c", 4), 2, 1},  // up to the zero, which is passed
      {"abc", 3, 0},                    // no zero: the rest
      {std::string("\0", 1), 0, 0},     // an empty text
      {"", 0, 0},                       // nothing left: an empty text, no failure
  };
  for (const Case& k : cases) {
    Bytes b(k.bytes);
    PayloadReader r(b.Data(), b.Size());
    const PayloadValue v = r.ZeroTerminatedOrRest();
    EXPECT_TRUE(r.Ok()) << k.bytes;
    EXPECT_EQ(v.Length, k.length) << k.bytes;
    EXPECT_EQ(r.Remaining(), k.remaining) << k.bytes;
  }
}

TEST(PayloadReader, AFailureIsSticky) {
  Bytes b(std::string("\x01\x02\x03", 3));
  PayloadReader r(b.Data(), b.Size());
  // Three bytes are too few for Uint4, so the read fails and gives 0.
  EXPECT_EQ(r.Uint4(), 0u);  // needs four bytes
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(r.Byte(), 0u);   // one would be there, but the reader has failed
  // After a failure the reader reports nothing remaining.
  EXPECT_EQ(r.Remaining(), 0u);
  EXPECT_FALSE(r.Ok());
}

TEST(Messages, GreetingOfBothVersions) {
  // 24 bytes: version 10, '3.23.58' with its zero (8), thread id 0x2A = 42, the seed with its
  // zero, and the little-endian capability word 0xA22C. The seed starts at 1 + 8 + 4 = 13, the
  // BytesBeforeSeed value.
  Bytes g(std::string("\x0A" "3.23.58\0" "\x2A\0\0\0" "ABCDefgh\0" "\x2C\xA2", 24));
  Greeting greeting;
  ASSERT_TRUE(ParseGreeting(g.Data(), g.Size(), greeting));
  EXPECT_EQ(greeting.ProtocolVersion, 10);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(greeting.ServerVersion.Data),
                        greeting.ServerVersion.Length),
            "3.23.58");
  EXPECT_EQ(greeting.ThreadId, 42u);
  EXPECT_EQ(greeting.BytesBeforeSeed, 13u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(greeting.Seed.Data), greeting.Seed.Length),
            "ABCDefgh");
  EXPECT_EQ(greeting.Capabilities, 0xA22Cu);

  // 19 bytes, with no capability word behind the seed's terminator.
  Bytes old(std::string("\x09" "3.20\0" "\x01\0\0\0" "12345678\0", 19));
  ASSERT_TRUE(ParseGreeting(old.Data(), old.Size(), greeting));
  EXPECT_EQ(greeting.ProtocolVersion, 9);
  EXPECT_EQ(greeting.Capabilities, 0u);  // ends right after the seed's terminator
}

TEST(Messages, MalformedGreetingsAreRefused) {
  const std::string cases[] = {
      std::string("\x0A", 1),                                    // nothing but the version
      std::string("\x0A" "3.23.58", 8),                          // version text not terminated
      std::string("\x0A" "3.23.58\0" "\x2A\0", 11),              // thread id cut short
      std::string("\x0A" "3.23.58\0" "\x2A\0\0\0" "ABCDefgh", 21),  // seed not terminated
  };
  for (const std::string& c : cases) {
    Bytes b(c);
    Greeting greeting;
    EXPECT_FALSE(ParseGreeting(b.Data(), b.Size(), greeting)) << c.size() << " bytes";
  }
}

TEST(Messages, CapabilityWordOfOneByteIsReadWithoutGoingPastThePayload) {
  // A single byte, 0x04, follows the seed's terminator and is read alone as capabilities 4.
  Bytes g(std::string("\x0A" "v\0" "\1\0\0\0" "ABCDefgh\0" "\x04", 17));
  Greeting greeting;
  ASSERT_TRUE(ParseGreeting(g.Data(), g.Size(), greeting));
  EXPECT_EQ(greeting.Capabilities, 4u);
}

TEST(Messages, ErrorPackets) {
  // The bytes 0x48 0x04 give the number 0x0448 = 1096.
  Bytes ten(std::string("\xFF\x48\x04" "No database selected", 23));
  ServerErrorMessage m = ParseErrorPacket(ten.Data(), ten.Size(), 10);
  EXPECT_TRUE(m.HasText);
  EXPECT_EQ(m.Number, 1096);
  EXPECT_EQ(std::string(m.Text, m.TextLength), "No database selected");

  // Protocol 9 sends no number: the text follows 0xFF directly, and the number comes out as 2000.
  Bytes nine("\xFF" "Access denied");
  m = ParseErrorPacket(nine.Data(), nine.Size(), 9);
  EXPECT_EQ(m.Number, 2000);
  EXPECT_EQ(std::string(m.Text, m.TextLength), "Access denied");

  // A number with no text: HasText is false, and the number is 2000 rather than the packet's 1096.
  Bytes shortPacket(std::string("\xFF\x48\x04", 3));
  m = ParseErrorPacket(shortPacket.Data(), shortPacket.Size(), 10);
  EXPECT_FALSE(m.HasText);
  EXPECT_EQ(m.Number, 2000);
}

// Reply payloads need the zero byte that the receive buffer puts behind them.
bool Reply(const std::string& payload, QueryReply& reply) {
  std::vector<unsigned char> buffer(payload.begin(), payload.end());
  // The zero is pushed but not counted in the length passed on.
  buffer.push_back(0);
  bool ok = ParseQueryReply(buffer.data(), payload.size(), false, reply);
  if (reply.Info != nullptr) reply.Info = nullptr;  // pointed into Buffer
  return ok;
}

TEST(Messages, QueryReplies) {
  QueryReply reply;
  // The leading 0 is the field count; then 3 affected rows and an insert id of 0xFC 10 27 = 10000.
  ASSERT_TRUE(Reply(std::string("\x00\x03\xFC\x10\x27", 5), reply));
  EXPECT_EQ(reply.FieldCount, 0u);
  EXPECT_EQ(reply.AffectedRows, 3u);
  EXPECT_EQ(reply.InsertId, 10000u);

  std::string withInfo("\x00\x01\x00\x05Rows!", 9);
  // This uses its own buffer, not Reply, so that Info still points at live bytes when it is
  // checked.
  std::vector<unsigned char> buffer(withInfo.begin(), withInfo.end());
  buffer.push_back(0);
  ASSERT_TRUE(ParseQueryReply(buffer.data(), withInfo.size(), false, reply));
  ASSERT_NE(reply.Info, nullptr);
  EXPECT_STREQ(reply.Info, "Rows!");

  // 0x11 is a column count of 17. Behind 0x02 the extra number 7 is read.
  ASSERT_TRUE(Reply("\x11", reply));
  EXPECT_EQ(reply.FieldCount, 17u);
  EXPECT_EQ(reply.ExtraInfo, 0u);
  ASSERT_TRUE(Reply("\x02\x07", reply));
  EXPECT_EQ(reply.ExtraInfo, 7u);

  const std::string malformed[] = {
      std::string("\x00", 1),                  // OK without its numbers
      std::string("\x00\x01", 2),              // OK without the insert id
      std::string("\x00\x01\xFC\x01", 4),      // insert id cut short
      "\xFB",                                  // NULL column count
      "\xFD\x00\x00\x10",                      // 1,048,576 columns
      "\x02\xFC",                              // extra number cut short
  };
  for (const std::string& m : malformed) EXPECT_FALSE(Reply(m, reply)) << m.size();
}

TEST(Messages, RowsAreSplitIntoTerminatedTextsInsideTheirArea) {
  const std::string payload = std::string("\x02" "ab" "\xFB" "\x00" "\x03" "xyz", 9);
  Bytes b(payload);
  // Values land in area as zero-terminated texts, which here take 3 + 1 + 4 = 8 of its 9 bytes.
  std::vector<char> area(payload.size());
  // One offset per column and one more for the end.
  std::uint32_t values[5];
  FieldInfo fields[4];
  // 'ab' sits at 0 with its zero at 2, the empty text at 3, and 'xyz' at 4 to 6 with its zero at
  // 7, so the end offset is 8. The NULL column takes no bytes and gets kNullValue.
  ASSERT_TRUE(ParseRow(b.Data(), b.Size(), 4, values, area.data(), area.size(), fields));
  EXPECT_EQ(values[0], 0u);
  EXPECT_STREQ(area.data() + values[0], "ab");
  EXPECT_EQ(values[1], kNullValue);
  EXPECT_EQ(values[2], 3u);
  EXPECT_STREQ(area.data() + values[2], "");
  EXPECT_EQ(values[3], 4u);
  EXPECT_STREQ(area.data() + values[3], "xyz");
  EXPECT_EQ(values[4], 2u + 1 + 0 + 1 + 3 + 1);
  // MaxLength takes each column's value length, and the NULL column keeps 0.
  EXPECT_EQ(fields[0].MaxLength, 2u);
  EXPECT_EQ(fields[1].MaxLength, 0u);
  EXPECT_EQ(fields[3].MaxLength, 3u);

  // Fewer values than columns, and a value running past the packet.
  EXPECT_FALSE(ParseRow(b.Data(), b.Size(), 5, values, area.data(), area.size(), nullptr));
  // 0x05 announces five bytes where only three remain.
  Bytes past("\x02" "ab" "\x05" "xyz");
  EXPECT_FALSE(ParseRow(past.Data(), past.Size(), 2, values, area.data(), area.size(), nullptr));
}

std::string Text(const PayloadValue& v) {
  return std::string(reinterpret_cast<const char*>(v.Data), v.Length);
}

// A description packet of the five values, each behind its one-byte length;
// none stands for NULL.
Bytes Description(std::initializer_list<const std::string*> values) {
  std::string packet;
  for (const std::string* value : values) {
    if (value == nullptr) {
      packet += '\xFB';
    } else {
      // Every length here is small. A size of 251 or more would read as one of the markers in the
      // length-coded number test.
      packet += static_cast<char>(value->size());
      packet += *value;
    }
  }
  return Bytes(packet);
}

TEST(Messages, FieldDescriptionsWithLongAndShortFlags) {
  // Width 3C 00 00 is 60 and type 0xFE is 254. The long flags 03 40 give 0x4003 with decimals 2
  // behind them. The short flag byte 03 gives 3 with the same decimals.
  const std::string table = "user", name = "Host", width("\x3C\x00\x00", 3), type("\xFE", 1),
                    longFlags("\x03\x40\x02", 3), shortFlags("\x03\x02", 2);
  FieldDescription d;
  const Bytes longForm = Description({&table, &name, &width, &type, &longFlags});
  ASSERT_TRUE(ParseClassicFieldDescription(longForm.Data(), longForm.Size(), true, d));
  EXPECT_EQ(Text(d.Table), "user");
  EXPECT_EQ(Text(d.Name), "Host");
  EXPECT_EQ(d.Length, 60u);
  EXPECT_EQ(d.Type, 254);
  EXPECT_EQ(d.Flags, 0x4003u);
  EXPECT_EQ(d.Decimals, 2u);

  const Bytes shortForm = Description({&table, &name, &width, &type, &shortFlags});
  ASSERT_TRUE(ParseClassicFieldDescription(shortForm.Data(), shortForm.Size(), false, d));
  EXPECT_EQ(d.Flags, 3u);
  EXPECT_EQ(d.Decimals, 2u);
  // The short form read as the long one runs out of bytes.
  EXPECT_FALSE(ParseClassicFieldDescription(shortForm.Data(), shortForm.Size(), true, d));

  // A width of two bytes instead of three is refused, and so is a NULL name below.
  const std::string shortWidth("\x3C\x00", 2);
  const Bytes bad = Description({&table, &name, &shortWidth, &type, &longFlags});
  EXPECT_FALSE(ParseClassicFieldDescription(bad.Data(), bad.Size(), true, d));
  const Bytes nullName = Description({&table, nullptr, &width, &type, &longFlags});
  EXPECT_FALSE(ParseClassicFieldDescription(nullName.Data(), nullName.Size(), true, d));
  // A value that runs past the packet.
  EXPECT_FALSE(ParseClassicFieldDescription(longForm.Data(), longForm.Size() - 1, true, d));
}

// A greeting of the 4.1 protocol as MariaDB sends it: seed, filler,
// capabilities, character set, status, upper capabilities, nonce length, ten
// reserved bytes, the rest of the nonce with its terminator, the method.
const std::string kGreeting41 = std::string("\x0A" "10.11.6-MariaDB\0" "\x2A\0\0\0" "ABCDefgh\0", 30) +
                                std::string("\xFE\xF7\x21\x02\x00\xFF\x81\x15", 8) +
                                std::string(10, '\0') + std::string("ijklMNOPqrst\0", 13) +
                                std::string("mysql_native_password\0", 22);

// The 30-byte head ends with the seed. Then come capabilities FE F7, character set 0x21, status 02
// 00, upper capabilities FF 81 and nonce length 0x15 = 21, which makes the word 0x81FFF7FE. The
// reserved bytes fill 38 to 47 and the nonce's rest 48 to 60.
TEST(Messages, GreetingOfThe41Protocol) {
  Bytes g(kGreeting41);
  Greeting greeting;
  ASSERT_TRUE(ParseGreeting(g.Data(), g.Size(), greeting));
  EXPECT_TRUE(greeting.Protocol41);
  EXPECT_EQ(greeting.Capabilities, 0x81FFF7FEu);
  EXPECT_EQ(greeting.Charset, 0x21);
  EXPECT_EQ(Text(greeting.Seed), "ABCDefgh");
  EXPECT_EQ(Text(greeting.Nonce), "ijklMNOPqrst");
  EXPECT_EQ(Text(greeting.AuthMethod), "mysql_native_password");

  // MySQL 5.5.7 to 5.5.9 end the method's name with the payload.
  Bytes unterminated(kGreeting41.substr(0, kGreeting41.size() - 1));
  ASSERT_TRUE(ParseGreeting(unterminated.Data(), unterminated.Size(), greeting));
  EXPECT_EQ(Text(greeting.AuthMethod), "mysql_native_password");

  // A nonce length beyond 21 leaves more room for the rest of the nonce
  // (the length counts the terminator).
  std::string longer = kGreeting41;
  // Byte 37 is the nonce length, here 29 = 8 seed bytes + 20 + terminator. The 13-byte rest at
  // offset 48 becomes 20 bytes and its zero.
  longer[30 + 7] = 8 + 20 + 1;
  longer.replace(48, 13, "ijklMNOPqrst12345678\0", 21);
  Bytes l(longer);
  ASSERT_TRUE(ParseGreeting(l.Data(), l.Size(), greeting));
  EXPECT_EQ(Text(greeting.Nonce), "ijklMNOPqrst12345678");
  EXPECT_EQ(Text(greeting.AuthMethod), "mysql_native_password");
}

TEST(Messages, TheCharacterSetOfAClassicGreetingAndWhatMakesA41One) {
  // A classic greeting goes on behind its capability word with the
  // character set, the status and 13 zero bytes.
  Bytes classic(std::string("\x0A" "3.23.58\0" "\x2A\0\0\0" "ABCDefgh\0" "\x2C\x20" "\x08\x02\x00", 27) +
                std::string(13, '\0'));
  Greeting greeting;
  // Capabilities 0x202C lack the 0x200 bit, so this greeting is classic, and its character-set
  // byte 8 is still read.
  ASSERT_TRUE(ParseGreeting(classic.Data(), classic.Size(), greeting));
  EXPECT_EQ(greeting.Charset, 8);
  EXPECT_FALSE(greeting.Protocol41);
  // A protocol-9 greeting has no character set behind the capability word.
  std::string nine = std::string(reinterpret_cast<const char*>(classic.Data()), classic.Size());
  // Only the version byte changes, to 9.
  nine[0] = 9;
  Bytes old(nine);
  ASSERT_TRUE(ParseGreeting(old.Data(), old.Size(), greeting));
  EXPECT_EQ(greeting.Charset, 0);
  // The capability bit with a seed of another length is no 4.1 greeting:
  // the word was read from inside the seed.
  Bytes seed20(std::string("\x0A" "v\0" "\1\0\0\0" "ssssssssssssssssssss\0", 28));
  ASSERT_TRUE(ParseGreeting(seed20.Data(), seed20.Size(), greeting));
  EXPECT_NE(greeting.Capabilities & kProtocol41, 0u);
  EXPECT_FALSE(greeting.Protocol41);
}

// Length 33 keeps the head, two capability bytes and the character set. Length 60 stops one byte
// short of the rest's terminator, which sits at 60.
TEST(Messages, Truncated41GreetingsAreRefused) {
  // Cut anywhere from the status flags to the terminator of the nonce's rest.
  for (std::size_t length = 33; length < 48 + 13; ++length) {
    Bytes b(kGreeting41.substr(0, length));
    Greeting greeting;
    EXPECT_FALSE(ParseGreeting(b.Data(), b.Size(), greeting)) << length << " bytes";
  }
}

TEST(Messages, ErrorPacketsOfThe41ProtocolCarryTheirSqlState) {
  // 0x15 0x04 is 1045; a '#' and five characters make the state.
  Bytes e(std::string("\xFF\x15\x04#28000Access denied", 22));
  ServerErrorMessage m = ParseErrorPacket(e.Data(), e.Size(), 10, true);
  EXPECT_EQ(m.Number, 1045);
  EXPECT_STREQ(m.SqlState, "28000");
  EXPECT_EQ(std::string(m.Text, m.TextLength), "Access denied");
  // Before the login no state is sent; a classic session reads none.
  Bytes early(std::string("\xFF\x10\x04Too many connections", 23));
  m = ParseErrorPacket(early.Data(), early.Size(), 10, true);
  EXPECT_STREQ(m.SqlState, "");
  EXPECT_EQ(std::string(m.Text, m.TextLength), "Too many connections");
  // Without the 4.1 flag, the '#' and the state stay in the text.
  m = ParseErrorPacket(e.Data(), e.Size(), 10, false);
  EXPECT_EQ(std::string(m.Text, m.TextLength), "#28000Access denied");
  // A state cut short is text.
  Bytes cut(std::string("\xFF\x15\x04#2800", 8));
  m = ParseErrorPacket(cut.Data(), cut.Size(), 10, true);
  EXPECT_STREQ(m.SqlState, "");
  EXPECT_EQ(std::string(m.Text, m.TextLength), "#2800");
}

// In the first case there are 2 affected rows, insert id 0, status 02 02 = 0x0202 and 1 warning.
// In the second the insert id is FC 10 27 = 10000 and info has the length byte 4. In the third,
// info has no length byte and runs to the end. In the fourth, a zero-length info comes out as
// none. A 0xFE header is accepted too.
TEST(Messages, OkPacketsOfThe41Protocol) {
  struct Case {
    const char* name;
    std::string payload;
    bool ok;
    std::uint64_t affected, insertId;
    std::uint16_t status, warnings;
    const char* info;  // none for no info
  } cases[] = {
      {"no info", std::string("\x00\x02\x00\x02\x02\x01\x00", 7), true, 2, 0, 0x0202, 1, nullptr},
      {"info with its length", std::string("\x00\x01\xFC\x10\x27\x00\x00\x00\x00\x04" "abcd", 14), true, 1,
       10000, 0, 0, "abcd"},
      {"info running to the end", std::string("\x00\x01\x00\x00\x00\x00\x00" "Records: 1", 17), true, 1, 0,
       0, 0, "Records: 1"},
      {"an empty info", std::string("\x00\x00\x00\x00\x00\x00\x00\x00", 8), true, 0, 0, 0, 0, nullptr},
      {"the marker 0xFE", std::string("\xFE\x00\x00\x22\x00\x00\x00", 7), true, 0, 0, 0x22, 0, nullptr},
      {"cut inside the status", std::string("\x00\x00\x00\x02", 4), false, 0, 0, 0, 0, nullptr},
      {"cut inside the warnings", std::string("\x00\x00\x00\x02\x00\x00", 6), false, 0, 0, 0, 0, nullptr},
      {"an insert id running past", std::string("\x00\x00\xFD\x01", 4), false, 0, 0, 0, 0, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<unsigned char> buffer(k.payload.begin(), k.payload.end());
    buffer.push_back(0);  // the receive buffer's zero behind the payload
    OkMessage ok;
    // ASSERT, so that a case with the wrong outcome stops before its fields are read.
    ASSERT_EQ(ParseOkPacket(buffer.data(), k.payload.size(), ok), k.ok);
    if (!k.ok) continue;
    EXPECT_EQ(ok.AffectedRows, k.affected);
    EXPECT_EQ(ok.InsertId, k.insertId);
    EXPECT_EQ(ok.Status, k.status);
    EXPECT_EQ(ok.Warnings, k.warnings);
    if (k.info == nullptr) {
      EXPECT_EQ(ok.Info, nullptr);
    } else {
      ASSERT_NE(ok.Info, nullptr);
      EXPECT_STREQ(ok.Info, k.info);
    }
  }
}

// In the 4.1 EOF the warnings 01 00 come first and the status 22 02 = 0x0222 follows. The closing
// OK's status 02 02 = 0x0202 sits behind zero affected rows and insert id. Without the 4.1 bit, 5
// bytes starting with 0xFE are a row; with it, 9 are. An OK with header 0 is a row even with
// DEPRECATE_EOF.
TEST(Messages, EndsOfListsAsTheCapabilitiesSay) {
  constexpr std::uint32_t k41 = kProtocol41;
  constexpr std::uint32_t kNoEof = kProtocol41 | kDeprecateEof;
  struct Case {
    const char* name;
    std::string payload;
    std::uint32_t capabilities;
    ListEnd expected;
    std::uint16_t status;
  } cases[] = {
      {"classic end marker", "\xFE", 0, ListEnd::Yes, 0},
      {"classic: five bytes are a row", std::string("\xFE\x00\x00\x02\x00", 5), 0, ListEnd::No, 0},
      {"4.1 EOF", std::string("\xFE\x01\x00\x22\x02", 5), k41, ListEnd::Yes, 0x0222},
      {"4.1 lone marker", "\xFE", k41, ListEnd::Yes, 0},
      {"4.1 EOF of three bytes", std::string("\xFE\x00\x00", 3), k41, ListEnd::Malformed, 0},
      {"4.1 nine bytes are a row", std::string("\xFE\x01\x02\x03\x04\x05\x06\x07\x08", 9), k41,
       ListEnd::No, 0},
      {"4.1 row", std::string("\x01" "a", 2), k41, ListEnd::No, 0},
      {"closing OK", std::string("\xFE\x00\x00\x02\x02\x00\x00", 7), kNoEof, ListEnd::Yes, 0x0202},
      {"closing OK cut short", std::string("\xFE\x00\x00\x02", 4), kNoEof, ListEnd::Malformed, 0},
      {"an OK packet is a row there", std::string("\x00\x00\x00\x02\x00\x00\x00", 7), kNoEof, ListEnd::No, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Bytes b(k.payload);
    EndMarker end;
    EXPECT_EQ(ParseListEnd(b.Data(), b.Size(), k.capabilities, end), k.expected);
    // Status stays 0 wherever the case is no end or is malformed.
    EXPECT_EQ(end.Status, k.status);
  }
}

// One length byte, so it suits texts of under 251 bytes only.
std::string Coded(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }

TEST(Messages, ColumnDefinitionsOfThe41Protocol) {
  const std::string texts = Coded("def") + Coded("mysql") + Coded("u") + Coded("user") + Coded("Host") +
                            Coded("Host");
  // 0x0C counts the 12 fixed bytes: character set 21 00, length B4 00 00 00 = 180, type 0xFE,
  // flags 03 40 = 0x4003, decimals 0, then two zero bytes.
  const std::string fixed = std::string("\x0C\x21\x00\xB4\x00\x00\x00\xFE\x03\x40\x00\x00\x00", 13);
  Bytes d(texts + fixed);
  FieldDescription f;
  ASSERT_TRUE(ParseColumnDefinition41(d.Data(), d.Size(), f));
  // Table is the third text, 'u', not the fourth, 'user'.
  EXPECT_EQ(Text(f.Table), "u");
  EXPECT_EQ(Text(f.Name), "Host");
  EXPECT_EQ(f.Charset, 0x21);
  EXPECT_EQ(f.Length, 180u);
  EXPECT_EQ(f.Type, 0xFE);
  EXPECT_EQ(f.Flags, 0x4003u);
  EXPECT_EQ(f.Decimals, 0u);
  // Default values of a field list behind the fixed part are passed over.
  Bytes withDefault(texts + fixed + Coded("x"));
  EXPECT_TRUE(ParseColumnDefinition41(withDefault.Data(), withDefault.Size(), f));

  // In turn, the fixed part loses its last byte, claims 11 bytes, or has NULL as its length. Next,
  // the fourth text is NULL. Last, 10 bytes hold only the first two texts.
  const std::string malformed[] = {
      texts + fixed.substr(0, 12),                                   // fixed part cut short
      texts + "\x0B" + fixed.substr(1, 11),                          // said to be 11 bytes
      texts + "\xFB" + fixed.substr(1),                              // NULL as its length
      Coded("def") + Coded("mysql") + Coded("u") + "\xFB" + Coded("Host") + Coded("Host") + fixed,
      texts.substr(0, 10),                                           // a text cut short
  };
  for (const std::string& m : malformed) {
    Bytes b(m);
    EXPECT_FALSE(ParseColumnDefinition41(b.Data(), b.Size(), f)) << m.size();
  }
}

TEST(Messages, AuthenticationRequests) {
  AuthSwitchRequest r;
  Bytes lone("\xFE");
  // A lone 0xFE is a request for the old password scramble.
  ASSERT_TRUE(ParseAuthSwitch(lone.Data(), lone.Size(), r));
  EXPECT_TRUE(r.OldPassword);

  // 21 bytes: the marker, the 14-byte name, its zero and five data bytes.
  Bytes named(std::string("\xFE" "client_ed25519\0" "nonce", 21));
  ASSERT_TRUE(ParseAuthSwitch(named.Data(), named.Size(), r));
  EXPECT_FALSE(r.OldPassword);
  EXPECT_EQ(Text(r.Method), "client_ed25519");
  EXPECT_EQ(Text(r.Data), "nonce");

  // A name with nothing behind its terminator gives empty data.
  Bytes noData(std::string("\xFE" "m\0", 3));
  ASSERT_TRUE(ParseAuthSwitch(noData.Data(), noData.Size(), r));
  EXPECT_EQ(r.Data.Length, 0u);

  // A name without its terminator and an empty name are both refused.
  for (const std::string& bad : {std::string("\xFE" "mysql_nat", 10), std::string("\xFE\0" "x", 3)}) {
    Bytes b(bad);
    EXPECT_FALSE(ParseAuthSwitch(b.Data(), b.Size(), r)) << bad.size();
  }

  Bytes more(std::string("\x01\x04", 2));
  // The 0x01 marker is stripped. Data that starts with anything else, such as 0x02 below, is kept
  // whole.
  EXPECT_EQ(Text(ParseAuthMoreData(more.Data(), more.Size())), "\x04");
  Bytes raw("\x02" "abc");
  EXPECT_EQ(Text(ParseAuthMoreData(raw.Data(), raw.Size())), "\x02" "abc");
}

}  // namespace
}  // namespace protocol
