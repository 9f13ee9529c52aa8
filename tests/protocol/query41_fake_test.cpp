// Commands and results of the 4.1 protocol against the scripted fake server:
// OK packets with status flags and info, column definitions, results with
// and without EOF packets, malformed replies, payloads of several packets,
// and the limits on what one result may hold.
#include "protocol/protocol.h"

#include "platform/limits.h"
#include "tests/protocol/child_process.h"
#include "tests/protocol/fake_client.h"
#include "tests/protocol/fake_server.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <vector>

namespace protocol {
namespace {

using fake::Peer;
using Values = std::vector<std::optional<std::string>>;

constexpr std::uint32_t kDeprecateEofBit = 1u << 24;
const std::string kGreetingWithEof =
    fake::Greeting41("ABCDefghijklMNOPqrst", fake::kCaps41 & ~kDeprecateEofBit);

using fake::ConnectTo;

TEST(Query41, OkPacketsReportRowsInfoAndTheEscapeMode) {
  fake::Server server([](Peer& peer) {
    fake::AcceptLogin41(peer);
    fake::ReplyTo(peer, fake::Ok41(3, 70000, 0x0202, 1, "Rows matched: 3  Changed: 3  Warnings: 1"));
    // The info text without its length in front, as far as the payload goes.
    fake::ReplyTo(peer, fake::Ok41(1, 0, 0x0002) + "Records: 1");
    fake::ReplyTo(peer, fake::Ok41(0, 0, 0x0200));  // select a database
    fake::ReplyTo(peer, fake::Ok41(0, 0, 0x0002));
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c), nullptr) << c.Net.LastError;
  EXPECT_FALSE(c.NoBackslashEscapes);
  ASSERT_EQ(Query(&c, "update t set a=1"), 0) << c.Net.LastError;
  EXPECT_EQ(c.AffectedRows, 3u);
  EXPECT_EQ(c.InsertId, 70000u);
  ASSERT_NE(c.Info, nullptr);
  EXPECT_STREQ(c.Info, "Rows matched: 3  Changed: 3  Warnings: 1");
  EXPECT_EQ(c.ServerStatus, 0x0202);
  EXPECT_TRUE(c.NoBackslashEscapes);
  ASSERT_EQ(Query(&c, "insert into t values (1)"), 0) << c.Net.LastError;
  ASSERT_NE(c.Info, nullptr);
  EXPECT_STREQ(c.Info, "Records: 1");
  EXPECT_FALSE(c.NoBackslashEscapes);
  ASSERT_EQ(SelectDb(&c, "mysql"), 0) << c.Net.LastError;
  EXPECT_TRUE(c.NoBackslashEscapes);
  ASSERT_EQ(Query(&c, "do 1"), 0) << c.Net.LastError;
  EXPECT_EQ(c.Info, nullptr);
  EXPECT_FALSE(c.NoBackslashEscapes);
  Close(&c);
}

TEST(Query41, AResultWithEofPacketsIsStoredAndItsStatusKept) {
  fake::Server server([](Peer& peer) {
    fake::AcceptLogin41(peer, kGreetingWithEof);
    peer.Read();
    peer.Send(1, fake::ResultHeader(3));
    peer.Send(2, fake::ColumnDefinition41("user", "Host", 33, 0x12345678, 254, 0x4003, 0));
    peer.Send(3, fake::ColumnDefinition41("user", "User", 45, 384, 254, 0x0003, 0));
    peer.Send(4, fake::ColumnDefinition41("", "n", 63, 11, 3, 0x0020, 2));
    peer.Send(5, fake::Eof41(0, 0x0002));
    peer.Send(6, fake::Row({"localhost", "root", "12"}));
    peer.Send(7, fake::Row({"%", "", std::nullopt}));
    peer.Send(8, fake::Eof41(1, 0x0222));
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c), nullptr) << c.Net.LastError;
  ASSERT_EQ(Query(&c, "select * from user"), 0) << c.Net.LastError;
  EXPECT_EQ(c.ServerStatus, 0x0002);
  ResultSet* r = StoreResult(&c);
  ASSERT_NE(r, nullptr) << c.Net.LastError;
  EXPECT_EQ(c.ServerStatus, 0x0222);
  EXPECT_TRUE(c.NoBackslashEscapes);
  EXPECT_EQ(c.AffectedRows, 2u);
  EXPECT_EQ(r->RowCount, 2u);
  char** row = FetchRow(r);
  EXPECT_STREQ(row[0], "localhost");
  EXPECT_STREQ(row[2], "12");
  row = FetchRow(r);
  EXPECT_STREQ(row[1], "");
  EXPECT_EQ(row[2], nullptr);
  EXPECT_EQ(FetchRow(r), nullptr);

  const FieldInfo& host = r->FieldList[0];
  EXPECT_STREQ(host.Name, "Host");
  EXPECT_STREQ(host.Table, "user");
  EXPECT_EQ(host.Length, 0x12345678u);  // four bytes wide
  EXPECT_EQ(host.Type, 254);
  EXPECT_EQ(host.Flags, 0x4003u);
  EXPECT_EQ(host.Charset, 33);
  EXPECT_EQ(host.MaxLength, 9u);
  EXPECT_EQ(r->FieldList[1].Charset, 45);
  EXPECT_EQ(r->FieldList[2].Decimals, 2u);
  EXPECT_EQ(r->FieldList[2].Flags, 0x20u);
  FreeResult(r);
  Close(&c);
}

TEST(Query41, WithoutEofPacketsTheRowsFollowTheDefinitionsAndEndWithAnOk) {
  fake::Server server([](Peer& peer) {
    fake::AcceptLogin41(peer);
    peer.Read();
    fake::SendResult41(peer, {"a", "b"}, {{"1", "x"}, {std::nullopt, ""}}, true, 0x0202);
    peer.Read();
    fake::SendResult41(peer, {"a"}, {}, true, 0x0002);
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c), nullptr) << c.Net.LastError;
  ASSERT_EQ(Query(&c, "select a, b from t"), 0) << c.Net.LastError;
  ResultSet* r = StoreResult(&c);
  ASSERT_NE(r, nullptr) << c.Net.LastError;
  EXPECT_EQ(r->RowCount, 2u);
  EXPECT_STREQ(FetchRow(r)[1], "x");
  EXPECT_EQ(FetchRow(r)[0], nullptr);
  EXPECT_TRUE(c.NoBackslashEscapes);
  FreeResult(r);
  ASSERT_EQ(Query(&c, "select a from t where 0"), 0) << c.Net.LastError;
  r = StoreResult(&c);
  ASSERT_NE(r, nullptr) << c.Net.LastError;
  EXPECT_EQ(r->RowCount, 0u);
  EXPECT_FALSE(c.NoBackslashEscapes);
  FreeResult(r);
  Close(&c);
}

TEST(Query41, ServerErrorsKeepTheirTextWithoutTheSqlState) {
  fake::Server server([](Peer& peer) {
    fake::AcceptLogin41(peer);
    fake::ReplyTo(peer, fake::Error41(1146, "42S02", "Table 'mysql.nope' doesn't exist"));
    fake::ReplyTo(peer, fake::Ok41());
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c), nullptr) << c.Net.LastError;
  EXPECT_EQ(Query(&c, "select * from nope"), -1);
  EXPECT_EQ(c.Net.LastErrno, 1146);
  EXPECT_STREQ(c.Net.LastError, "Table 'mysql.nope' doesn't exist");
  EXPECT_STREQ(c.Net.SqlState, "42S02");
  EXPECT_EQ(Query(&c, "do 1"), 0);
  EXPECT_STREQ(c.Net.SqlState, "");
  Close(&c);
}

// Replies of the 4.1 protocol that cannot be read close the connection with
// 2013, as the first reply or among the rows.
TEST(Query41, MalformedRepliesFailWith2013) {
  const std::string header = fake::Frame(1, fake::ResultHeader(1));
  const std::string definition = fake::Frame(2, fake::ColumnDefinition41("t", "a"));
  std::string fixedShort = fake::ColumnDefinition41("t", "a");
  fixedShort[fixedShort.size() - 13] = '\x0B';  // a fixed part said to be 11 bytes long
  const std::string nullName = fake::CodedString("def") + fake::CodedString("db") + fake::CodedString("t") +
                               fake::CodedString("t") + "\xFB" + fake::CodedString("a") +
                               fake::ColumnDefinition41("t", "a").substr(fixedShort.size() - 13);
  struct Case {
    const char* name;
    bool deprecateEof;
    std::string raw;   // what the server sends after the query
    bool duringStore;  // the failure shows in StoreResult rather than Query
  };
  const Case cases[] = {
      {"an OK cut before its status", true, fake::Frame(1, std::string("\x00\x01\x00\x02", 4)), false},
      {"a definition with a NULL name", true, header + fake::Frame(2, nullName), false},
      {"a definition whose fixed part is too short", true, header + fake::Frame(2, fixedShort), false},
      {"a definition cut inside its fixed part", true,
       header + fake::Frame(2, fake::ColumnDefinition41("t", "a").substr(0, 30)), false},
      {"a classic description in a 4.1 result", true,
       header + fake::Frame(2, fake::Field("t", "a")), false},
      {"no EOF behind the definitions", false,
       header + definition + fake::Frame(3, fake::Row({"1"})), false},
      {"an EOF of three bytes behind the definitions", false,
       header + definition + fake::Frame(3, std::string("\xFE\x00\x00", 3)), false},
      {"an EOF of three bytes behind the rows", false,
       header + definition + fake::Frame(3, fake::Eof41()) + fake::Frame(4, std::string("\xFE\x00\x00", 3)),
       true},
      {"a closing OK cut short", true,
       header + definition + fake::Frame(3, fake::Row({"1"})) + fake::Frame(4, std::string("\xFE\x00\x00\x02", 4)),
       true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string greeting = k.deprecateEof ? fake::Greeting41() : kGreetingWithEof;
    fake::ExpectQueryLost([&](Peer& peer) { fake::AcceptLogin41(peer, greeting); }, k.raw, k.duringStore);
  }
}

// Frames a payload the way a server sends a long one: packets of 16 MB - 1
// bytes as long as that many remain, then the rest (possibly empty).
std::string FramedInPackets(const std::string& payload, std::uint8_t& seq) {
  std::string wire;
  std::size_t at = 0;
  for (;;) {
    const std::size_t n = std::min<std::size_t>(payload.size() - at, 0xFFFFFF);
    wire += fake::Frame(seq++, payload.substr(at, n));
    at += n;
    if (n < 0xFFFFFF) return wire;
  }
}

// The receive buffer holds a packet's header, its payload and the zero
// behind it; it grows in steps of 4096 bytes and keeps its size. A payload
// of 16 MB - 1 bytes or more comes in several packets, in either protocol.
TEST(PacketLayer, PayloadsOfOneAndOfSeveralPackets) {
  struct Case {
    bool classic;
    std::size_t length;
    std::int32_t bufferAfter;  // the receive buffer's size afterwards
  } cases[] = {
      {true, 8191, 65536},
      {true, 65531, 65536},         // header, payload and terminator fill the first buffer
      {true, 65532, 69632},         // one byte more grows it
      {true, 1048576, 1052672},     // beyond the classic protocol's 1 MB
      {false, 65532, 69632},
      {false, 0xFFFFFE, 16781312},  // the longest single packet
      {false, 0xFFFFFF, 16781312},  // a full packet and an empty one
      {true, 0xFFFFFF + 5000, 16781312},
      {false, 0xFFFFFF + 5000, 16781312},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.length) + (k.classic ? " classic" : " 4.1"));
    const std::string row = fake::RowOfLength(k.length);
    ASSERT_EQ(row.size(), k.length);
    fake::Server server([&](Peer& peer) {
      if (k.classic) {
        fake::AcceptLogin(peer);
      } else {
        fake::AcceptLogin41(peer);
      }
      peer.Read();
      peer.Send(1, fake::ResultHeader(1));
      peer.Send(2, k.classic ? fake::Field("t", "a") : fake::ColumnDefinition41("t", "a"));
      std::uint8_t seq = 3;
      if (k.classic) peer.Send(seq++, fake::End());
      peer.SendRaw(FramedInPackets(row, seq));
      peer.Send(seq, k.classic ? fake::End() : fake::Ok41(0, 0, 2, 0, "", '\xFE'));
      peer.WaitForClose();
    });
    ClientConnection c;
    ASSERT_NE(ConnectTo(server, &c), nullptr);
    ASSERT_EQ(Query(&c, "select a from t"), 0) << c.Net.LastError;
    ResultSet* r = StoreResult(&c);
    ASSERT_NE(r, nullptr) << c.Net.LastError;
    EXPECT_EQ(c.Net.MaxPacket, k.bufferAfter);
    const std::string value = FetchRow(r)[0];
    EXPECT_EQ(value.size() + fake::CodedLength(value.size()).size(), k.length);
    EXPECT_EQ(value.find_first_not_of('v'), std::string::npos);
    FreeResult(r);
    Close(&c);
  }
}

TEST(PacketLayer, ALongStatementGoesOutInSeveralPackets) {
  const std::string statement = "select '" + std::string(0xFFFFFF + 10, 'x') + "'";
  fake::Server server([](Peer& peer) {
    fake::AcceptLogin41(peer);
    peer.Read();
    peer.Read();
    peer.Send(2, fake::Ok41());
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c), nullptr);
  ASSERT_EQ(Query(&c, statement.c_str()), 0) << c.Net.LastError;
  Close(&c);
  // The handshake response, the set-up's statements, the two packets of
  // the statement and the quit.
  const std::vector<fake::Packet> received = server.Received();
  ASSERT_EQ(received.size(), 4u + fake::kSetUpStatements);
  const fake::Packet& first = received[1 + fake::kSetUpStatements];
  const fake::Packet& second = received[2 + fake::kSetUpStatements];
  EXPECT_EQ(first.Sequence, 0);
  EXPECT_EQ(first.Payload.size(), 0xFFFFFFu);
  EXPECT_EQ(second.Sequence, 1);
  EXPECT_EQ("\x03" + statement, first.Payload + second.Payload);
}

TEST(PacketLayer, AJoinedPayloadBeyondTheResultLimitGives2008) {
  fake::Server server([](Peer& peer) {
    fake::AcceptLogin41(peer);
    peer.Read();
    peer.Send(1, fake::ResultHeader(1));
    peer.Send(2, fake::ColumnDefinition41("t", "a"));
    // Full packets, one after the other, more than the limit holds.
    const std::string full(0xFFFFFF, 'v');
    for (std::uint8_t seq = 3; seq < 3 + platform::kMaxResultBytes / 0xFFFFFF + 2; ++seq) {
      peer.Send(seq, full);
    }
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c), nullptr);
  ASSERT_EQ(Query(&c, "select a from t"), 0);
  EXPECT_EQ(StoreResult(&c), nullptr);
  EXPECT_EQ(c.Net.LastErrno, 2008);
  EXPECT_STREQ(c.Net.LastError, "MySQL client got out of memory");
  EXPECT_EQ(c.Net.Socket, -1);
  Close(&c);
}

// 256 rows of RowLength payload bytes framed with the sequence numbers 3,
// 4, ..., 255, 0, 1, 2: a whole round, which the next one continues.
std::string FloodBlock(std::size_t rowLength) {
  const std::string row = fake::RowOfLength(rowLength);
  std::string block;
  for (int i = 0; i < 256; ++i) block += fake::Frame(static_cast<std::uint8_t>(3 + i), row);
  return block;
}

// Sends the rows of Block (as FloodBlock builds it, behind two packets of
// the result) again and again: Count rows and the closing OK packet, or
// (Count 0) rows until the client goes away. Nothing is allocated while it
// sends, so that the memory the process gains is the client's.
void FloodRows(Peer& peer, const std::string& block, std::uint64_t count) {
  std::uint64_t sent = 0;
  while (count == 0 || count - sent >= 256) {
    if (!peer.SendRaw(block)) return;
    sent += 256;
  }
  const std::size_t rest = static_cast<std::size_t>(count - sent);
  peer.SendRaw(block.substr(0, rest * (block.size() / 256)));
  peer.Send(static_cast<std::uint8_t>(3 + rest), fake::Ok41(0, 0, 2, 0, "", '\xFE'));
}

// The largest resident set of this process so far, in KiB.
long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A flood of rows stops at the limits with 2008: what was read is freed and
// the connection closed, and memory stays bounded by the limits (measured
// in a process of its own).
TEST(ResultLimits, AFloodOfRowsEndsWith2008AndBoundedMemory) {
  struct Case {
    const char* name;
    std::size_t rowLength;
    long boundKiB;  // growth of the peak resident set allowed: about twice
                    // what a result at the limit takes (44 and 76 MB measured
                    // with the sanitizers)
  } cases[] = {
      {"more rows than the limit", 6, 128 * 1024},
      {"more bytes than the limit", 60000, 160 * 1024},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_IN_FRESH_PROCESS([&]() -> std::string {
      const std::string block = FloodBlock(k.rowLength);
      fake::Server server([&](Peer& peer) {
        fake::AcceptLogin41(peer);
        peer.Read();
        peer.Send(1, fake::ResultHeader(1));
        peer.Send(2, fake::ColumnDefinition41("t", "a"));
        FloodRows(peer, block, 0);
      });
      ClientConnection c;
      if (ConnectTo(server, &c) == nullptr) return c.Net.LastError;
      const long before = PeakKiB();
      if (Query(&c, "select a from t") != 0) return c.Net.LastError;
      ResultSet* r = StoreResult(&c);
      const long grown = PeakKiB() - before;
      if (r != nullptr) return "stored " + std::to_string(r->RowCount) + " rows";
      if (c.Net.LastErrno != 2008) return "error " + std::to_string(c.Net.LastErrno);
      if (c.Net.Socket != -1) return "the connection stays open";
      Close(&c);
      if (grown > k.boundKiB) return "the peak grew by " + std::to_string(grown) + " KiB";
      return "";
    });
  }
}

TEST(ResultLimits, AResultOfExactlyTheRowLimitIsStored) {
  const std::string block = FloodBlock(5);
  fake::Server server([&](Peer& peer) {
    fake::AcceptLogin41(peer);
    peer.Read();
    peer.Send(1, fake::ResultHeader(1));
    peer.Send(2, fake::ColumnDefinition41("t", "a"));
    FloodRows(peer, block, platform::kMaxResultRows);
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c), nullptr);
  ASSERT_EQ(Query(&c, "select a from t"), 0);
  ResultSet* r = StoreResult(&c);
  ASSERT_NE(r, nullptr) << c.Net.LastError;
  EXPECT_EQ(r->RowCount, platform::kMaxResultRows);
  FreeResult(r);
  Close(&c);
}

}  // namespace
}  // namespace protocol
