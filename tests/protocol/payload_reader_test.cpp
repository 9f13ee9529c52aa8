// The payload reader and the message formats built on it: every read stays
// inside its payload, and a malformed message is reported, not read past.
#include "protocol/messages.h"
#include "protocol/payload_reader.h"

#include <gtest/gtest.h>

#include <cstring>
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
  std::size_t used;
};

TEST(PayloadReader, DecodesLengthCodedNumbers) {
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
    if (c.ok) {
      EXPECT_EQ(isNull, c.isNull);
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(r.Offset(), c.used);
    }
  }
}

TEST(PayloadReader, ClassicFormGivesMinusOneForNullAndTheLow32Bits) {
  Bytes b(std::string("\xFB\xFE\x05\x00\x00\x00\x01\x00\x00\x00", 10));
  PayloadReader r(b.Data(), b.Size());
  EXPECT_EQ(r.ReadCodedLength(), -1);
  EXPECT_EQ(r.ReadCodedLength(), 5);
  EXPECT_TRUE(r.Ok());
}

TEST(PayloadReader, StringsMustLieInsideThePayload) {
  {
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
    Bytes b("\xFD\xFF\xFF\xFF" "abc");  // a length far beyond the payload
    PayloadReader r(b.Data(), b.Size());
    r.CodedString();
    EXPECT_FALSE(r.Ok());
  }
}

TEST(PayloadReader, ZeroTerminatedTextNeedsItsTerminator) {
  Bytes good(std::string("ab\0c", 4));
  PayloadReader r(good.Data(), good.Size());
  PayloadValue v = r.ZeroTerminated();
  EXPECT_EQ(v.Length, 2u);
  EXPECT_EQ(r.Remaining(), 1u);
  PayloadReader missing(good.Data() + 3, 1);
  missing.ZeroTerminated();
  EXPECT_FALSE(missing.Ok());
  PayloadReader empty(nullptr, 0);
  empty.ZeroTerminated();
  EXPECT_FALSE(empty.Ok());
}

TEST(PayloadReader, AFailureIsSticky) {
  Bytes b(std::string("\x01\x02\x03", 3));
  PayloadReader r(b.Data(), b.Size());
  EXPECT_EQ(r.Uint4(), 0u);  // needs four bytes
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(r.Byte(), 0u);   // one would be there, but the reader has failed
  EXPECT_EQ(r.Remaining(), 0u);
  EXPECT_FALSE(r.Ok());
}

TEST(Messages, GreetingOfBothVersions) {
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
  Bytes g(std::string("\x0A" "v\0" "\1\0\0\0" "ABCDefgh\0" "\x04", 17));
  Greeting greeting;
  ASSERT_TRUE(ParseGreeting(g.Data(), g.Size(), greeting));
  EXPECT_EQ(greeting.Capabilities, 4u);
}

TEST(Messages, ErrorPackets) {
  Bytes ten(std::string("\xFF\x48\x04" "No database selected", 23));
  ServerErrorMessage m = ParseErrorPacket(ten.Data(), ten.Size(), 10);
  EXPECT_TRUE(m.HasText);
  EXPECT_EQ(m.Number, 1096);
  EXPECT_EQ(std::string(m.Text, m.TextLength), "No database selected");

  Bytes nine("\xFF" "Access denied");
  m = ParseErrorPacket(nine.Data(), nine.Size(), 9);
  EXPECT_EQ(m.Number, 2000);
  EXPECT_EQ(std::string(m.Text, m.TextLength), "Access denied");

  Bytes shortPacket(std::string("\xFF\x48\x04", 3));
  m = ParseErrorPacket(shortPacket.Data(), shortPacket.Size(), 10);
  EXPECT_FALSE(m.HasText);
  EXPECT_EQ(m.Number, 2000);
}

// Reply payloads need the zero byte that the receive buffer puts behind them.
bool Reply(const std::string& payload, QueryReply& reply) {
  std::vector<unsigned char> buffer(payload.begin(), payload.end());
  buffer.push_back(0);
  bool ok = ParseQueryReply(buffer.data(), payload.size(), false, reply);
  if (reply.Info != nullptr) reply.Info = nullptr;  // pointed into Buffer
  return ok;
}

TEST(Messages, QueryReplies) {
  QueryReply reply;
  ASSERT_TRUE(Reply(std::string("\x00\x03\xFC\x10\x27", 5), reply));
  EXPECT_EQ(reply.FieldCount, 0u);
  EXPECT_EQ(reply.AffectedRows, 3u);
  EXPECT_EQ(reply.InsertId, 10000u);

  std::string withInfo("\x00\x01\x00\x05Rows!", 9);
  std::vector<unsigned char> buffer(withInfo.begin(), withInfo.end());
  buffer.push_back(0);
  ASSERT_TRUE(ParseQueryReply(buffer.data(), withInfo.size(), false, reply));
  ASSERT_NE(reply.Info, nullptr);
  EXPECT_STREQ(reply.Info, "Rows!");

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
  std::vector<char> area(payload.size());
  std::uint32_t values[5];
  FieldInfo fields[4];
  ASSERT_TRUE(ParseRow(b.Data(), b.Size(), 4, values, area.data(), area.size(), fields));
  EXPECT_EQ(values[0], 0u);
  EXPECT_STREQ(area.data() + values[0], "ab");
  EXPECT_EQ(values[1], kNullValue);
  EXPECT_EQ(values[2], 3u);
  EXPECT_STREQ(area.data() + values[2], "");
  EXPECT_EQ(values[3], 4u);
  EXPECT_STREQ(area.data() + values[3], "xyz");
  EXPECT_EQ(values[4], 2u + 1 + 0 + 1 + 3 + 1);
  EXPECT_EQ(fields[0].MaxLength, 2u);
  EXPECT_EQ(fields[1].MaxLength, 0u);
  EXPECT_EQ(fields[3].MaxLength, 3u);

  // Fewer values than columns, and a value running past the packet.
  EXPECT_FALSE(ParseRow(b.Data(), b.Size(), 5, values, area.data(), area.size(), nullptr));
  Bytes past("\x02" "ab" "\x05" "xyz");
  EXPECT_FALSE(ParseRow(past.Data(), past.Size(), 2, values, area.data(), area.size(), nullptr));
}

PayloadValue V(const std::string& s) {
  PayloadValue v;
  v.Data = reinterpret_cast<const unsigned char*>(s.data());
  v.Length = s.size();
  return v;
}

TEST(Messages, FieldDescriptionsWithLongAndShortFlags) {
  const std::string table = "user", name = "Host", width("\x3C\x00\x00", 3), type("\xFE", 1),
                    longFlags("\x03\x40\x02", 3), shortFlags("\x03\x02", 2);
  PayloadValue values[5] = {V(table), V(name), V(width), V(type), V(longFlags)};
  FieldDescription d;
  ASSERT_TRUE(ParseFieldDescription(values, true, d));
  EXPECT_EQ(d.Length, 60u);
  EXPECT_EQ(d.Type, 254);
  EXPECT_EQ(d.Flags, 0x4003u);
  EXPECT_EQ(d.Decimals, 2u);

  values[4] = V(shortFlags);
  ASSERT_TRUE(ParseFieldDescription(values, false, d));
  EXPECT_EQ(d.Flags, 3u);
  EXPECT_EQ(d.Decimals, 2u);
  // The short form read as the long one runs out of bytes.
  EXPECT_FALSE(ParseFieldDescription(values, true, d));

  const std::string shortWidth("\x3C\x00", 2);
  PayloadValue bad[5] = {V(table), V(name), V(shortWidth), V(type), V(longFlags)};
  EXPECT_FALSE(ParseFieldDescription(bad, true, d));
  PayloadValue nullName[5] = {V(table), PayloadValue{nullptr, 0, true}, V(width), V(type),
                              V(longFlags)};
  EXPECT_FALSE(ParseFieldDescription(nullName, true, d));
}

}  // namespace
}  // namespace protocol
