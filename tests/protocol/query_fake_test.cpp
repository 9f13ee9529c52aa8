// Commands, queries, stored results and the packet layer under them, against
// the scripted fake server: sizes at the buffer's edges, sequence numbers,
// error packets, malformed replies, lost connections and reconnecting.
#include "protocol/protocol.h"
#include "protocol/transport.h"

#include "tests/protocol/fake_client.h"
#include "tests/protocol/fake_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

namespace protocol {
namespace {

using fake::Peer;
using Values = std::vector<std::optional<std::string>>;

using fake::ConnectTo;

// Payloads of the packets the client sent, in order.
std::vector<std::string> Sent(const fake::Server& server) {
  // In these tests index 0 is the handshake response of the first login, so the first command's
  // payload sits at index 1; logins made by reconnecting show up in the same list.
  std::vector<std::string> out;
  for (const fake::Packet& p : server.Received()) out.push_back(p.Payload);
  return out;
}

TEST(Query, AnOkReplySetsAffectedRowsInsertIdAndInfo) {
  fake::Server server([](Peer& peer) {
    fake::AcceptLogin(peer);
    // Ok takes affected rows, insert id and info text in the classic form; the info text must come
    // back on c.Info unchanged.
    fake::ReplyTo(peer, fake::Ok(3, 70000, "Rows matched: 3  Changed: 3  Warnings: 0"));
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c), nullptr);
  ASSERT_EQ(Query(&c, "update t set a=1"), 0) << c.Net.LastError;
  EXPECT_EQ(c.AffectedRows, 3u);
  EXPECT_EQ(c.InsertId, 70000u);
  ASSERT_NE(c.Info, nullptr);
  EXPECT_STREQ(c.Info, "Rows matched: 3  Changed: 3  Warnings: 0");
  // An OK reply leaves nothing more to read, so the connection is Ready for the next command at
  // once.
  EXPECT_EQ(c.Status, Ready);
  // No result: StoreResult gives none and records nothing.
  EXPECT_EQ(StoreResult(&c), nullptr);
  EXPECT_EQ(c.Net.LastErrno, 0);
  EXPECT_STREQ(c.Net.LastError, "");
  Close(&c);
  // A query goes out as command byte 0x03 and the statement with no terminating zero, and each
  // command restarts the sequence numbers at 0.
  EXPECT_EQ(Sent(server)[1], "\x03" "update t set a=1");
  EXPECT_EQ(server.Received()[1].Sequence, 0);
}

TEST(Query, AResultIsStoredAndWalkedWithoutTheConnection) {
  fake::Server server([](Peer& peer) {
    fake::AcceptLogin(peer);
    peer.Read();
    peer.Send(1, fake::ResultHeader(3));
    // Field takes table, name, display width, type, flags and decimals, as the checks on User and
    // n further down show.
    peer.Send(2, fake::Field("user", "Host", 60, 254, 0x4003, 0));
    peer.Send(3, fake::Field("user", "User", 16, 254, 0x0003, 0));
    peer.Send(4, fake::Field("", "n", 11, 3, 0x0020, 2));
    // This End closes the descriptions; the rows follow from sequence 6, and the End at 9 closes
    // them.
    peer.Send(5, fake::End());
    peer.Send(6, fake::Row({"localhost", "root", "12"}));
    peer.Send(7, fake::Row({"%", "", std::nullopt}));
    peer.Send(8, fake::Row({"127.0.0.1", "dov", "7"}));
    peer.Send(9, fake::End());
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c), nullptr);
  ASSERT_EQ(Query(&c, "select * from user"), 0) << c.Net.LastError;
  // Query has already read the header and the three descriptions (FieldCount is 3) but no rows,
  // which are left for StoreResult.
  EXPECT_EQ(c.Status, ResultPending);
  EXPECT_EQ(c.FieldCount, 3);
  ResultSet* r = StoreResult(&c);
  ASSERT_NE(r, nullptr) << c.Net.LastError;
  EXPECT_EQ(c.Status, Ready);
  // After storing, AffectedRows holds the number of rows read, 3 here.
  EXPECT_EQ(c.AffectedRows, 3u);
  // The descriptions now live in the result, so the connection keeps no field list of its own.
  EXPECT_EQ(c.FieldList, nullptr);
  Close(&c);  // the result does not depend on the connection

  EXPECT_EQ(r->RowCount, 3u);
  EXPECT_EQ(r->FieldCount, 3u);
  char** row = FetchRow(r);
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row[0], "localhost");
  EXPECT_STREQ(row[1], "root");
  EXPECT_STREQ(row[2], "12");
  row = FetchRow(r);
  EXPECT_STREQ(row[0], "%");
  EXPECT_STREQ(row[1], "");      // an empty text ...
  EXPECT_EQ(row[2], nullptr);    // ... is not a NULL
  row = FetchRow(r);
  EXPECT_STREQ(row[1], "dov");
  // Past the last row FetchRow keeps returning null without moving further.
  EXPECT_EQ(FetchRow(r), nullptr);
  EXPECT_EQ(FetchRow(r), nullptr);

  DataSeek(r, 0);
  EXPECT_STREQ(FetchRow(r)[0], "localhost");
  DataSeek(r, 2);
  EXPECT_STREQ(FetchRow(r)[0], "127.0.0.1");
  // DataSeek takes a row index from 0; seeking to RowCount (3) or far beyond leaves the cursor
  // past the end rather than failing.
  DataSeek(r, 3);
  EXPECT_EQ(FetchRow(r), nullptr);
  DataSeek(r, 1000);
  EXPECT_EQ(FetchRow(r), nullptr);

  std::vector<std::string> names;
  EXPECT_EQ(FieldSeek(r, 0), 0u);
  while (FieldInfo* f = FetchField(r)) names.push_back(f->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Host", "User", "n"}));
  // FieldSeek returns the cursor as it was before the move: the loop above left it at 3, one past
  // the last field.
  EXPECT_EQ(FieldSeek(r, 1), 3u);
  FieldInfo* user = FetchField(r);
  EXPECT_STREQ(user->Name, "User");
  EXPECT_STREQ(user->Table, "user");
  EXPECT_EQ(user->Length, 16u);
  EXPECT_EQ(user->Type, 254);
  EXPECT_EQ(user->Flags, 3u);
  EXPECT_EQ(user->MaxLength, 4u);  // "root"
  FieldInfo* n = FetchField(r);
  EXPECT_STREQ(n->Table, "");
  EXPECT_EQ(n->Decimals, 2u);
  EXPECT_EQ(n->Flags, 0x20u);
  // MaxLength is the longest value stored in the column: "12" and "7" give 2, and the NULL adds
  // nothing.
  EXPECT_EQ(n->MaxLength, 2u);
  EXPECT_EQ(r->FieldList[0].Flags, 0x4003u);
  EXPECT_EQ(r->FieldList[0].MaxLength, 9u);
  FreeResult(r);
  // A null result is accepted and ignored.
  FreeResult(nullptr);
}

TEST(Query, WithoutTheLongFlagCapabilityTheFlagsAreOneByte) {
  fake::Server server([](Peer& peer) {
    // Capabilities 0x0000 leave out the long-flag bit, so each description carries one byte of
    // flags; Field's last argument false builds them that way.
    peer.Send(0, fake::Greeting(10, "ABCDefgh", 0x0000));
    // The login reply follows the greeting (0) and the client's answer (1), hence sequence 2.
    if (peer.Read()) peer.Send(2, fake::Ok());
    peer.Read();
    peer.Send(1, fake::ResultHeader(1));
    peer.Send(2, fake::Field("t", "a", 5, 1, 0x23, 4, false));
    peer.Send(3, fake::End());
    // The first End closes the descriptions, and this second one comes at once in place of any
    // row.
    peer.Send(4, fake::End());
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c), nullptr);
  ASSERT_EQ(Query(&c, "select a from t"), 0) << c.Net.LastError;
  ResultSet* r = StoreResult(&c);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->RowCount, 0u);  // columns, but no rows
  // With no rows, AffectedRows is 0 as well.
  EXPECT_EQ(c.AffectedRows, 0u);
  EXPECT_EQ(r->FieldList[0].Flags, 0x23u);
  EXPECT_EQ(r->FieldList[0].Decimals, 4u);
  EXPECT_EQ(FetchRow(r), nullptr);
  FreeResult(r);
  Close(&c);
}

TEST(Query, ACommandWhileAResultIsPendingIsRefusedWith2014AndNothingIsSent) {
  fake::Server server([](Peer& peer) {
    fake::AcceptLogin(peer);
    peer.Read();
    fake::SendResult(peer, {"a"}, {{"1"}});
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c), nullptr);
  ASSERT_EQ(Query(&c, "select 1"), 0);
  // The pending result blocks other commands until it is stored; the refusal happens in the client
  // before anything is written.
  EXPECT_EQ(Query(&c, "select 2"), -1);
  EXPECT_EQ(c.Net.LastErrno, 2014);
  EXPECT_STREQ(c.Net.LastError, "Commands out of sync;  You can't run this command now");
  EXPECT_EQ(SelectDb(&c, "mysql"), -1);
  EXPECT_EQ(c.Net.LastErrno, 2014);
  ResultSet* r = StoreResult(&c);  // still possible
  ASSERT_NE(r, nullptr);
  FreeResult(r);
  Close(&c);
  EXPECT_EQ(Sent(server).size(), 3u);  // login, "select 1", quit
}

TEST(Query, AServerErrorInsteadOfRowsLeavesTheDescriptionsPendingUntilTheNextQuery) {
  fake::Server server([](Peer& peer) {
    fake::AcceptLogin(peer);
    peer.Read();
    peer.Send(1, fake::ResultHeader(1));
    peer.Send(2, fake::Field("t", "a"));
    peer.Send(3, fake::End());
    peer.Send(4, fake::Row({"1"}));
    peer.Send(5, fake::Error(1317, "Query execution was interrupted"));
    fake::ReplyTo(peer, fake::Ok(1));
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c), nullptr);
  ASSERT_EQ(Query(&c, "select a from t"), 0);
  EXPECT_EQ(StoreResult(&c), nullptr);
  EXPECT_EQ(c.Net.LastErrno, 1317);
  EXPECT_GE(c.Net.Socket, 0);  // a server error keeps the connection
  EXPECT_EQ(StoreResult(&c), nullptr);
  EXPECT_EQ(c.Net.LastErrno, 2014);
  // A new query is allowed after the error and drops the leftover descriptions, as the null
  // FieldList after it shows.
  ASSERT_EQ(Query(&c, "delete from t"), 0) << c.Net.LastError;
  EXPECT_EQ(c.AffectedRows, 1u);
  EXPECT_EQ(c.FieldList, nullptr);
  Close(&c);
}

TEST(Query, AServerErrorIsReportedAndTheConnectionStaysUsable) {
  fake::Server server([](Peer& peer) {
    fake::AcceptLogin(peer);
    fake::ReplyTo(peer, fake::Error(1049, "Unknown database 'nope'"));
    fake::ReplyTo(peer, fake::Error(1064, std::string(300, 'e')));
    // An error packet holding only its marker and two more bytes, with no message.
    fake::ReplyTo(peer, std::string("\xFF\x01\x02", 3));
    fake::ReplyTo(peer, fake::Ok());
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c), nullptr);
  EXPECT_EQ(SelectDb(&c, "nope"), -1);
  EXPECT_EQ(c.Net.LastErrno, 1049);
  EXPECT_STREQ(c.Net.LastError, "Unknown database 'nope'");
  // A failed SelectDb leaves the stored database name unset.
  EXPECT_EQ(c.Database, nullptr);
  EXPECT_EQ(Query(&c, "selec"), -1);
  EXPECT_EQ(c.Net.LastErrno, 1064);
  // The 300-character message is cut to its first 199 characters.
  EXPECT_EQ(std::string(c.Net.LastError), std::string(199, 'e'));
  EXPECT_EQ(Query(&c, "x"), -1);  // an error packet of 3 bytes
  // A packet too short for a message is reported with the client's own 2000, not with a code taken
  // from the packet.
  EXPECT_EQ(c.Net.LastErrno, 2000);
  EXPECT_STREQ(c.Net.LastError, "Unknown MySQL error");
  EXPECT_EQ(SelectDb(&c, "mysql"), 0);
  EXPECT_STREQ(c.Database, "mysql");
  EXPECT_EQ(c.Net.LastErrno, 0);  // every command clears the last error
  EXPECT_STREQ(c.Net.LastError, "");
  Close(&c);
  // Selecting a database goes out as command byte 0x02 and the name.
  EXPECT_EQ(Sent(server)[1], "\x02" "nope");
}

TEST(PacketLayer, AResultOfMoreThan255PacketsWrapsTheSequenceNumbers) {
  fake::Server server([](Peer& peer) {
    fake::AcceptLogin(peer);
    peer.Read();
    std::vector<std::vector<std::optional<std::string>>> rows;
    for (int i = 0; i < 600; ++i) rows.push_back({std::to_string(i)});
    fake::SendResult(peer, {"n"}, rows);  // sequence numbers 1 .. 255, 0, 1, ...
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c), nullptr);
  ASSERT_EQ(Query(&c, "select n from t"), 0);
  ResultSet* r = StoreResult(&c);
  ASSERT_NE(r, nullptr) << c.Net.LastError;
  // Header, description, end marker, 600 rows and the closing marker make 604 packets, so the
  // sequence numbers wrap twice while the client keeps accepting them.
  EXPECT_EQ(r->RowCount, 600u);
  DataSeek(r, 599);
  // Seeking to the last index gives the last row, so the rows stayed in order across the wraps.
  EXPECT_STREQ(FetchRow(r)[0], "599");
  FreeResult(r);
  Close(&c);
}

TEST(PacketLayer, AnErrorPacketOutOfSequenceIsStillReported) {
  fake::Server server([](Peer& peer) {
    fake::AcceptLogin(peer);
    peer.Read();
    // Sequence 7 where the client expects 1.
    peer.Send(7, fake::Error(1146, "Table 'mysql.nope' doesn't exist"));
    fake::ReplyTo(peer, fake::Ok());
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c), nullptr);
  EXPECT_EQ(Query(&c, "select * from nope"), -1);
  EXPECT_EQ(c.Net.LastErrno, 1146);
  EXPECT_STREQ(c.Net.LastError, "Table 'mysql.nope' doesn't exist");
  // The received number is kept, yet the error is still reported as the server's and the
  // connection stays open.
  EXPECT_EQ(c.Net.PacketNumber, 7);
  EXPECT_GE(c.Net.Socket, 0);
  EXPECT_EQ(Query(&c, "do 1"), 0) << c.Net.LastError;  // next command starts at 0 again
  Close(&c);
}

TEST(PacketLayer, StaleInputIsThrownAwayBeforeACommand) {
  fake::Server server([](Peer& peer) {
    peer.Send(0, fake::Greeting());
    if (!peer.Read()) return;
    // The login reply with junk behind it, in one piece.
    peer.SendRaw(fake::Frame(2, fake::Ok()) + fake::Frame(9, "junk that nobody asked for"));
    fake::ReplyTo(peer, fake::Ok(5));
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c), nullptr);
  // Had the junk not been thrown away first, it would be taken as the reply to the delete; 5
  // affected rows shows the OK was read instead.
  ASSERT_EQ(Query(&c, "delete from t"), 0) << c.Net.LastError;
  EXPECT_EQ(c.AffectedRows, 5u);
  // With nothing waiting, draining returns at once.
  DrainInput(c.Net);
  EXPECT_EQ(c.Net.PacketNumber, 0);
  Close(&c);
}

// Replies that cannot be read: each one closes the connection with 2013,
// whether it arrives as the first reply (Query) or among the rows.
TEST(PacketLayer, BrokenAndMalformedRepliesFailWith2013) {
  struct Case {
    const char* name;
    std::string raw;     // what the server sends after the query
    bool duringStore;    // the failure shows in StoreResult rather than Query
  };
  // One description at sequence 2, and headers at sequence 1 announcing one or two columns, shared
  // by the cases below.
  const std::string field = fake::Frame(2, fake::Field("t", "a"));
  const std::string header1 = fake::Frame(1, fake::ResultHeader(1));
  const std::string header2 = fake::Frame(1, fake::ResultHeader(2));
  // Failures up to the descriptions' end marker show in Query, which reads the descriptions;
  // failures among the rows show only in StoreResult.
  const Case cases[] = {
      {"a packet of length 0", fake::Frame(1, ""), false},
      {"a packet out of sequence", fake::Frame(5, fake::Ok()), false},
      {"a packet cut short", std::string("\x64\x00\x00\x01" "0123456789", 14), false},
      {"a header cut short", std::string("\x05\x00", 2), false},
      {"an OK packet without its numbers", fake::Frame(1, std::string(1, '\0')), false},
      {"a NULL column count", fake::Frame(1, "\xFB"), false},
      {"a column count beyond any row", fake::Frame(1, "\xFD\x00\x00\x10"), false},
      {"the header and then nothing", header1, false},
      {"a description of four values",
       header1 + fake::Frame(2, fake::CodedString("t") + fake::CodedString("a") +
                                    fake::CodedString(std::string(3, '\0')) + fake::CodedString("x")),
       false},
      {"a description with a NULL name",
       header1 + fake::Frame(2, fake::CodedString("t") + "\xFB" +
                                    fake::CodedString(std::string(3, '\0')) + fake::CodedString("x") +
                                    fake::CodedString(std::string(3, '\0'))),
       false},
      {"a description whose width has two bytes",
       header1 + fake::Frame(2, fake::CodedString("t") + fake::CodedString("a") +
                                    fake::CodedString(std::string(2, '\0')) + fake::CodedString("x") +
                                    fake::CodedString(std::string(3, '\0'))),
       false},
      {"a description value running past its packet",
       header1 + fake::Frame(2, fake::CodedString("t") + "\x40" "a"), false},
      {"more descriptions than columns",
       header1 + field + fake::Frame(3, fake::Field("t", "b")) + fake::Frame(4, fake::End()), false},
      {"fewer descriptions than columns", header2 + field + fake::Frame(3, fake::End()), false},
      {"a row with fewer values than columns",
       header2 + field + fake::Frame(3, fake::Field("t", "b")) + fake::Frame(4, fake::End()) +
           fake::Frame(5, fake::Row({"1"})),
       true},
      {"a row value running past its packet",
       header1 + field + fake::Frame(3, fake::End()) + fake::Frame(4, "\x09" "short"), true},
      {"a row value with a length beyond any packet",
       header1 + field + fake::Frame(3, fake::End()) + fake::Frame(4, "\xFE\xFF\xFF\xFF\xFF\x00\x00\x00\x00x"),
       true},
      {"the rows stop without an end marker",
       header1 + field + fake::Frame(3, fake::End()) + fake::Frame(4, fake::Row({"1"})), true},
      {"a row packet out of sequence",
       header1 + field + fake::Frame(3, fake::End()) + fake::Frame(9, fake::Row({"1"})), true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case gets a fresh server that does the classic login and then sends raw; duringStore
    // tells the helper where the 2013 must appear.
    fake::ExpectQueryLost([](Peer& peer) { fake::AcceptLogin(peer); }, k.raw, k.duringStore);
  }
}

TEST(Reconnect, AfterTheServerClosesInTheMiddleOfAResultTheNextCommandReconnectsAndSelectsTheDatabase) {
  fake::Server server([](Peer& peer) {
    if (peer.Index() == 0) {
      // Greeting takes protocol 10, scramble, capabilities, server version and thread id; the
      // second greeting differs in scramble, version and id, so the checks after reconnecting tell
      // the two apart.
      peer.Send(0, fake::Greeting(10, "ABCDefgh", 0x0004, "first", 1));
      if (!peer.Read()) return;
      peer.Send(2, fake::Ok());
      fake::ReplyTo(peer, fake::Ok());  // select mysql
      peer.Read();
      peer.Send(1, fake::ResultHeader(1));
      peer.Send(2, fake::Field("user", "Host"));
      peer.Send(3, fake::End());
      peer.Send(4, fake::Row({"localhost"}));
      // Returning after one row ends the stream with no end marker, so the client loses the
      // connection in the middle of the result.
      return;  // and the connection goes
    }
    peer.Send(0, fake::Greeting(10, "zyxwVUTS", 0x0004, "second", 2));
    if (!peer.Read()) return;
    peer.Send(2, fake::Ok());
    fake::ReplyTo(peer, fake::Ok());  // the stored database again
    peer.Read();
    fake::SendResult(peer, {"Host"}, {{"localhost"}, {"%"}});
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(RealConnect(&c, "127.0.0.1", "dov", "pw", server.Port(), nullptr, 0), nullptr);
  ASSERT_EQ(SelectDb(&c, "mysql"), 0);
  ASSERT_EQ(Query(&c, "select Host from user"), 0);
  EXPECT_EQ(StoreResult(&c), nullptr);
  EXPECT_EQ(c.Net.LastErrno, 2013);
  EXPECT_EQ(c.Net.Socket, -1);

  // The closed socket makes this Query open a new connection, log in again, select the stored
  // database and only then send the statement.
  ASSERT_EQ(Query(&c, "select Host from user"), 0) << c.Net.LastError;
  EXPECT_EQ(c.ThreadId, 2u);
  EXPECT_STREQ(c.ServerVersion, "second");
  EXPECT_STREQ(c.Database, "mysql");
  EXPECT_STREQ(c.User, "dov");
  ResultSet* r = StoreResult(&c);
  ASSERT_NE(r, nullptr) << c.Net.LastError;
  EXPECT_EQ(r->RowCount, 2u);
  FreeResult(r);
  Close(&c);

  EXPECT_EQ(server.Connections(), 2);
  const std::vector<std::string> sent = Sent(server);
  // Login, select and query on the first connection; login, select, query and quit on the second.
  ASSERT_EQ(sent.size(), 7u);
  // The second login uses the stored user and password, scrambled anew.
  char scrambled[16];
  ScramblePassword(scrambled, "zyxwVUTS", "pw", false);
  // The second login carries the stored user "dov" with its zero and the first 8 bytes of "pw"
  // scrambled with the second greeting's scramble, not the first one.
  EXPECT_EQ(sent[3], std::string("\x05\x00\x00\x00\x10" "dov\0", 9) + std::string(scrambled, 8));
  EXPECT_EQ(sent[4], "\x02" "mysql");
  EXPECT_EQ(sent[5], "\x03" "select Host from user");
  EXPECT_EQ(sent[6], "\x01");
}

TEST(Reconnect, WhenTheConnectionCannotBeReopenedTheCommandFailsWith2006) {
  fake::Server server([](Peer& peer) {
    if (peer.Index() == 0) {
      fake::AcceptLogin(peer);
      peer.Read();
      return;  // gone before answering
    }
    // Every later connection gets an error in place of a greeting.
    peer.Send(0, fake::Error(1040, "Too many connections"));
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c), nullptr);
  EXPECT_EQ(Query(&c, "select 1"), -1);
  // The first failure is the lost connection itself.
  EXPECT_EQ(c.Net.LastErrno, 2013);
  EXPECT_EQ(Query(&c, "select 1"), -1);
  // The reconnect attempt fails, and the command reports 2006 rather than the server's 1040.
  EXPECT_EQ(c.Net.LastErrno, 2006);
  EXPECT_STREQ(c.Net.LastError, "MySQL server has gone away");
  // Close on a lost connection sends nothing and only frees.
  Close(&c);
  EXPECT_EQ(server.Connections(), 2);
  // The refused reconnect sends no login, so only the first login and one "select 1" arrive; Close
  // adds no quit.
  EXPECT_EQ(Sent(server).size(), 2u);  // the login and "select 1"
}

TEST(Reconnect, AWriteThatFailsReopensTheConnectionAndSendsTheCommandAgain) {
  std::atomic<bool> reset{false};
  fake::Server server([&](Peer& peer) {
    if (peer.Index() == 0) {
      fake::AcceptLogin(peer);
      fake::ReplyTo(peer, fake::Ok());  // select mysql
      peer.Reset();
      reset = true;
      return;
    }
    fake::AcceptLogin(peer);
    fake::ReplyTo(peer, fake::Ok());  // select mysql again
    fake::ReplyTo(peer, fake::Ok(4));
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c), nullptr);
  ASSERT_EQ(SelectDb(&c, "mysql"), 0);
  while (!reset) std::this_thread::yield();
  ASSERT_EQ(Query(&c, "delete from t"), 0) << c.Net.LastError;
  EXPECT_EQ(c.AffectedRows, 4u);
  Close(&c);
  EXPECT_EQ(server.Connections(), 2);
  const std::vector<std::string> sent = Sent(server);
  // Login and select on each connection, the delete once, on the second, then the quit.
  ASSERT_EQ(sent.size(), 6u);
  EXPECT_EQ(sent[3], "\x02" "mysql");
  EXPECT_EQ(sent[4], "\x03" "delete from t");
}

TEST(Reconnect, AConnectionTheServerClosedWhileIdleIsReopenedBeforeTheCommand) {
  // One send per command cannot see a closed peer (the kernel takes the
  // bytes); the stale input check before it does.
  std::atomic<bool> closed{false};
  fake::Server server([&](Peer& peer) {
    if (peer.Index() == 0) {
      fake::AcceptLogin(peer);
      // An unread error at sequence 0 and then the end of the stream; nothing here answers a
      // command.
      peer.SendRaw(fake::Frame(0, fake::Error(1927, "Connection was killed")));
      peer.Close();
      closed = true;
      return;
    }
    fake::AcceptLogin(peer);
    fake::ReplyTo(peer, fake::Ok(2));
    peer.WaitForClose();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c), nullptr);
  while (!closed) std::this_thread::yield();
  // The end of the stream reaches the client (behind the unread error).
  pollfd end{c.Net.Socket, POLLRDHUP, 0};
  // Waits up to 5000 ms for the peer's close to reach the socket, so the query below meets a
  // connection already closed.
  ASSERT_EQ(poll(&end, 1, 5000), 1);
  // The check before the command finds the closed peer, reconnects, and sends the delete on the
  // new connection only.
  ASSERT_EQ(Query(&c, "delete from t"), 0) << c.Net.LastError;
  EXPECT_EQ(c.AffectedRows, 2u);
  Close(&c);
  EXPECT_EQ(server.Connections(), 2);
  EXPECT_EQ(Sent(server).size(), 4u);  // two logins, the statement once, quit
}

TEST(Reconnect, NotAllowedWhenAutoReconnectIsOff) {
  fake::Server server([](Peer& peer) {
    fake::AcceptLogin(peer);
    peer.Read();
  });
  ClientConnection c;
  ASSERT_NE(ConnectTo(server, &c), nullptr);
  // Cleared after connecting, so it holds for both commands below.
  c.AutoReconnect = false;
  EXPECT_EQ(Query(&c, "select 1"), -1);
  EXPECT_EQ(c.Net.LastErrno, 2013);
  EXPECT_EQ(Query(&c, "select 1"), -1);
  // Without reconnecting, the lost connection stays lost and the next command fails at once with
  // 2006.
  EXPECT_EQ(c.Net.LastErrno, 2006);
  Close(&c);
  // No second connection was attempted.
  EXPECT_EQ(server.Connections(), 1);
}

}  // namespace
}  // namespace protocol
