// The session class against the real sandbox servers: opening, selecting the
// database, how statements are joined and sent, errors becoming exceptions,
// lost connections, and walking results.
#include "platform/limits.h"
#include "session/clsMySQL.h"
#include "platform/safe_text.h"
#include "tests/protocol/child_process.h"
#include "tests/protocol/fake_server.h"
#include "tests/session/session_fixture.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>

#include <unistd.h>

namespace clsMySQL {
namespace {

using testsupport::LegacyServer;
using testsupport::ModernServer;
using testsupport::RunSql;

// The message and class of what Action raises; fails when nothing is raised.
template <class F>
std::pair<std::string, std::string> Raised(F action) {
  try {
    action();
  } catch (const Exception& e) {
    return {e.ClassName(), e.what()};
  }
  ADD_FAILURE() << "nothing raised";
  return {};
}

TEST(Session, OpensOverTcpAndOverTheUnixSocket) {
  for (const testsupport::Sandbox* server : {&ModernServer(), &LegacyServer()}) {
    SCOPED_TRACE(server->Flavour);
    auto session = Open(*server);
    ASSERT_TRUE(session) << "cannot open a session on the " << server->Flavour << " server";
    EXPECT_TRUE(session->SelectDatabase("mysql"));
    EXPECT_STREQ(session->Connection.Database, "mysql");
    EXPECT_EQ(session->ErrorText, session->Connection.Net.LastError);
    EXPECT_NE(Rows(*session, "select user from user where user='dov' limit 1"), "");
  }
  EXPECT_STREQ(Open(ModernServer())->Connection.HostInfo, "127.0.0.1 via TCP/IP");
  EXPECT_STREQ(Open(LegacyServer())->Connection.HostInfo, "Localhost via UNIX socket");
}

TEST(Session, HostWithoutServerGivesNoObjectAndRaisesNothing) {
  PointDefaultsAtSandboxes();
  EXPECT_EQ(MySQL::Create("127.0.0.2", "dov", ""), nullptr);          // refused
  EXPECT_EQ(MySQL::Create("no-such-host.invalid", "dov", ""), nullptr);  // unknown
  EXPECT_EQ(MySQL::Create("127.0.0.1", "nobody-here", "x"), nullptr);     // login refused
}

// Why a session cannot be opened, in the form of the exceptions' messages:
// a colon behind the client's own numbers, a blank behind the server's.
TEST(Session, AFailedOpeningSaysWhy) {
  PointDefaultsAtSandboxes();
  std::string failure;
  EXPECT_EQ(MySQL::Create("127.0.0.2", "dov", "", 0, "", &failure), nullptr);
  EXPECT_EQ(failure, "MySQL:2003:Can't connect to MySQL server on 127.0.0.2 (111)");
  EXPECT_EQ(MySQL::Create("127.0.0.1", "nobody-here", "x", 0, "", &failure), nullptr);
  EXPECT_EQ(failure, "MySQL:1045 Access denied for user 'nobody-here'@'127.0.0.1' (using password: YES)");
  EXPECT_EQ(MySQL::Create("localhost", "dov", "", 0, "/nonexistent/mysqld.sock", &failure), nullptr);
  EXPECT_EQ(failure, "MySQL:2002:Can't connect to local MySQL server");
}

TEST(Session, PortAndSocketPathComeBeforeTheDefaults) {
  PointDefaultsAtSandboxes();  // the default port is the modern server's
  const testsupport::Sandbox& legacy = LegacyServer();
  std::string failure;
  auto tcp = MySQL::Create("127.0.0.1", "dov", "", static_cast<std::uint32_t>(legacy.Port), "", &failure);
  ASSERT_TRUE(tcp) << failure;
  EXPECT_EQ(tcp->Connection.Port, static_cast<std::uint32_t>(legacy.Port));
  auto local = MySQL::Create("localhost", "dov", "", 0, ModernServer().Socket, &failure);
  ASSERT_TRUE(local) << failure;
  EXPECT_STREQ(local->Connection.SocketPath, ModernServer().Socket.c_str());
}

TEST(Session, ExecuteJoinsTheLinesEachFollowedByOneBlank) {
  auto session = Open(ModernServer());
  ASSERT_TRUE(session);
  EXPECT_FALSE(session->Execute()) << "an empty statement is not sent";

  session->SQL = {"select * from user", "order by user,host"};
  EXPECT_EQ(session->JoinedStatement(), "select * from user order by user,host ");
  EXPECT_EQ(JoinLines(session->SQL), session->JoinedStatement());

  // No line is ever cut: a long literal reaches the server whole.
  std::string line300 = "select '" + std::string(288, 'x') + "' as";
  ASSERT_EQ(line300.size(), 300u);
  session->SQL = {line300, "c"};
  EXPECT_EQ(session->JoinedStatement(), line300 + " c ");
  EXPECT_EQ(Rows(*session, line300 + " c"), std::string(288, 'x') + "\n");

  // What the server receives, as its general log shows it (the log drops
  // the final blank).
  session->SelectDatabase("mysql");
  std::string marker = "select 'join-marker-7q' as m";
  session->SQL = {marker, "from user", "limit 1"};
  EXPECT_TRUE(session->Execute());
  session->GetData();
  EXPECT_NE(testsupport::GeneralLog(ModernServer()).find(marker + " from user limit 1\n"),
            std::string::npos);
}

// What the engine cannot carry whole is not sent at all: a NUL byte would
// end the statement early, and a statement beyond the limit is refused.
TEST(Session, ExecuteRefusesAStatementItCannotSendWhole) {
  auto session = Open(ModernServer());
  ASSERT_TRUE(session);
  const std::string longest = "select '" + std::string(platform::kMaxStatementBytes - 11, 'x') + "'";
  const struct {
    const char* Name;
    std::vector<std::string> Lines;
    const char* Message;
  } cases[] = {
      {"NUL", {"select 'a", std::string("\0", 1) + "' -- b"},
       "statement not sent: it holds a NUL byte"},
      {"too long", {longest + "  "},
       "statement not sent: 65537 bytes, more than 65536"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::uint64_t before = std::stoull(Rows(*session, "show session status like 'Questions'").substr(10));
    session->SQL = c.Lines;
    auto [cls, msg] = Raised([&] { session->Execute(); });
    EXPECT_EQ(cls, "EMySQL");
    EXPECT_EQ(msg, c.Message);
    const std::uint64_t after = std::stoull(Rows(*session, "show session status like 'Questions'").substr(10));
    EXPECT_EQ(after, before + 1) << "only the status query itself was counted";
  }
  EXPECT_EQ(Rows(*session, longest).size(), platform::kMaxStatementBytes - 11 + 1)
      << "a statement up to the limit is sent";
}

TEST(Session, RefusedStatementRaisesItsNumberAndTextAndTheSessionGoesOn) {
  auto session = Open(ModernServer());
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->SelectDatabase("mysql"));
  session->SQL = {"select * from no_such_table"};
  auto [cls, msg] = Raised([&] { session->Execute(); });
  EXPECT_EQ(cls, "EMySQL");
  EXPECT_EQ(msg, "MySQL:1146 Table 'mysql.no_such_table' doesn't exist");
  EXPECT_EQ(session->SQL.size(), 1u) << "the statement list is left as it was";

  auto [cls2, msg2] = Raised([&] { session->SelectDatabase("no_such_db"); });
  EXPECT_EQ(cls2, "EMySQL");
  EXPECT_EQ(msg2, "MySQL:1049 Unknown database 'no_such_db'");

  EXPECT_EQ(Rows(*session, "select 1+1"), "2\n");
}

TEST(Session, GetDataAfterAStatementWithoutRowsRaisesUnknownError) {
  auto session = Open(ModernServer());
  ASSERT_TRUE(session);
  session->SQL = {"do 1"};
  EXPECT_TRUE(session->Execute());
  testing::internal::CaptureStdout();
  auto [cls, msg] = Raised([&] { session->GetData(); });
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(cls, "EMySQL");
  EXPECT_EQ(msg, "MySQL:0:Unknown Error:");
  EXPECT_EQ(out, "\n") << "the (empty) error text goes to standard output as one line";
}

TEST(Session, AffectedRowsHoldsTheNumberOfStoredRows) {
  auto session = Open(ModernServer());
  ASSERT_TRUE(session);
  session->SQL = {"select 1 union select 2 union select 3"};
  session->Execute();
  auto data = session->GetData();
  EXPECT_EQ(session->Connection.AffectedRows, 3u);
  session->SQL = {"select 1 from dual where false"};
  session->Execute();
  data = session->GetData();
  EXPECT_EQ(session->Connection.AffectedRows, 0u);
  EXPECT_TRUE(data->Eof());
}

// The server drops an idle connection: the next statement finds the socket
// dead when it writes, reopens the connection in the database that was
// current and goes on without an error.
TEST(Session, KilledIdleConnectionIsReopenedByTheNextStatement) {
  auto session = Open(ModernServer());
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->SelectDatabase("mysql"));
  std::uint32_t before = session->Connection.ThreadId;
  KillAndWait(ModernServer(), before);
  EXPECT_EQ(Rows(*session, "select database()"), "mysql\n");
  EXPECT_NE(session->Connection.ThreadId, before);
}

// The server drops the connection while a statement runs: that statement
// raises EServerLost, and the next one reconnects and goes on in the
// database that was current.
TEST(Session, ConnectionLostDuringAStatementRaisesServerLostThenReconnects) {
  auto session = Open(ModernServer());
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->SelectDatabase("mysql"));
  std::uint32_t id = session->Connection.ThreadId;
  std::thread killer([id] {
    usleep(300000);
    RunSql(ModernServer(), "kill " + std::to_string(id));
  });
  session->SQL = {"select sleep(20)"};
  auto [cls, msg] = Raised([&] { session->Execute(); });
  killer.join();
  EXPECT_EQ(cls, "EServerLost");
  EXPECT_EQ(msg, "MySQL:2013:Lost connection to MySQL server during query");
  EXPECT_EQ(Rows(*session, "select database()"), "mysql\n");
}

// An idle connection dropped, and the account gone so that it cannot be
// reopened: the statement raises EServerGone, and so does the next.
TEST(Session, ConnectionThatCannotBeReopenedRaisesServerGone) {
  RunSql(ModernServer(),
         "drop user if exists 'leaving'@'127.0.0.1';"
         "create user 'leaving'@'127.0.0.1' identified via mysql_native_password using '';"
         "grant select on *.* to 'leaving'@'127.0.0.1'");
  PointDefaultsAtSandboxes();
  auto session = MySQL::Create("127.0.0.1", "leaving", "");
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->SelectDatabase("mysql"));
  RunSql(ModernServer(), "drop user 'leaving'@'127.0.0.1'");
  KillAndWait(ModernServer(), session->Connection.ThreadId);
  session->SQL = {"select 1"};
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto [cls, msg] = Raised([&] { session->Execute(); });
    EXPECT_EQ(cls, "EServerGone");
    EXPECT_EQ(msg, "MySQL:2006:MySQL server has gone away");
  }
}

TEST(Session, CommandWhileRowsArePendingIsOutOfSync) {
  auto session = Open(ModernServer());
  ASSERT_TRUE(session);
  session->SQL = {"select 1"};
  session->Execute();
  auto [cls, msg] = Raised([&] { session->Execute(); });
  EXPECT_EQ(cls, "EOutOfSync");
  EXPECT_EQ(msg, "MySQL:2014:Commands out of sync;  You can't run this command now");
  auto data = session->GetData();
  EXPECT_FALSE(data->Eof());
}

TEST(Result, WalkingRowsAndColumns) {
  auto session = Open(ModernServer());
  ASSERT_TRUE(session);
  session->SQL = {"select 'a1' as A, null as B, '' as C union all select 'a2', 'b2', 'c2'"};
  session->Execute();
  auto data = session->GetData();
  MySQLFields& fields = data->Fields();
  EXPECT_EQ(&fields, &data->Fields()) << "one lookup per result";
  EXPECT_EQ(fields.MaxIndex(), 2);
  ASSERT_FALSE(data->Eof());
  EXPECT_STREQ(data->ValueByName("A"), "a1");
  EXPECT_EQ(data->ValueByName("B"), nullptr) << "SQL NULL is no text";
  EXPECT_STREQ(data->ValueByName("C"), "") << "an empty string is an empty text";
  EXPECT_EQ(data->ValueByName("a"), nullptr) << "names are case-sensitive";
  EXPECT_EQ(data->ValueByName("missing"), nullptr);
  EXPECT_STREQ(data->Value(2), "");
  EXPECT_EQ(data->Value(3), nullptr) << "past the last column";
  EXPECT_EQ(fields.IndexOf("C"), 2);
  EXPECT_EQ(fields.IndexOf("C"), 2) << "answered again";
  EXPECT_EQ(fields.IndexOf("nope"), -1);
  EXPECT_TRUE(data->Next());
  EXPECT_STREQ(data->ValueByName("B"), "b2");
  EXPECT_FALSE(data->Next());
  EXPECT_TRUE(data->Eof());
  EXPECT_FALSE(data->Next()) << "stays past the end";
  EXPECT_EQ(data->Value(0), nullptr);
  EXPECT_TRUE(data->Seek(0));
  EXPECT_STREQ(data->ValueByName("A"), "a1");
  EXPECT_TRUE(data->Seek(1));
  EXPECT_STREQ(data->ValueByName("A"), "a2");
  EXPECT_FALSE(data->Seek(2));
  EXPECT_TRUE(data->Eof());
}

TEST(Result, NoRowsMeansEofAtOnce) {
  auto session = Open(LegacyServer());
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->SelectDatabase("mysql"));
  session->SQL = {"select * from user where user='nobody-at-all'"};
  session->Execute();
  auto data = session->GetData();
  EXPECT_TRUE(data->Eof());
  EXPECT_FALSE(data->Next());
  EXPECT_EQ(data->ValueByName("Host"), nullptr);
  EXPECT_EQ(data->Fields().MaxIndex(), 16) << "the classic table's seventeen columns";
}

TEST(Result, LookupOutlivesFurtherStatements) {
  auto session = Open(ModernServer());
  ASSERT_TRUE(session);
  session->SQL = {"select 'kept' as K"};
  session->Execute();
  auto data = session->GetData();
  EXPECT_EQ(Rows(*session, "select 2"), "2\n");
  EXPECT_STREQ(data->ValueByName("K"), "kept");
}

// Values carry their length: a NUL byte inside a value is part of it.
TEST(Result, ValueBytesCarryTheirLength) {
  auto session = Open(ModernServer());
  ASSERT_TRUE(session);
  session->SQL = {"select concat('victim', char(0), 'x') as A, null as B, '' as C, 'z' as D"};
  session->Execute();
  auto data = session->GetData();
  EXPECT_EQ(data->ValueBytesByName("A"), std::optional<std::string_view>(std::string_view("victim\0x", 8)));
  EXPECT_STREQ(data->ValueByName("A"), "victim") << "the C text ends at the NUL";
  EXPECT_EQ(data->ValueBytesByName("B"), std::nullopt);
  EXPECT_EQ(data->ValueBytes(2), std::optional<std::string_view>(""));
  EXPECT_EQ(data->ValueBytes(3), std::optional<std::string_view>("z"));
  EXPECT_EQ(data->ValueBytes(4), std::nullopt) << "past the last column";
  EXPECT_EQ(data->ValueBytesByName("missing"), std::nullopt);
  EXPECT_FALSE(data->Next());
  EXPECT_EQ(data->ValueBytes(0), std::nullopt) << "no current row";
}

// Every session speaks utf8mb4 whatever the server's defaults, and knows
// the escape mode the server had when it logged in; a reconnected session
// names its character set and reads the mode again.
TEST(Session, EveryLoginNamesItsCharacterSetAndReadsTheEscapeMode) {
  const testsupport::Sandbox& server = ModernServer();
  GlobalSetting client(server, "character_set_client", "gbk");
  GlobalSetting results(server, "character_set_results", "gbk");
  GlobalSetting connection(server, "collation_connection", "gbk_chinese_ci");
  auto session = Open(server);
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->SelectDatabase("mysql"));
  const std::string utf8mb4 = "utf8mb4\tutf8mb4\tutf8mb4\n";
  const std::string charsets =
      "select @@character_set_client, @@character_set_connection, @@character_set_results";
  EXPECT_EQ(Rows(*session, charsets), utf8mb4);
  EXPECT_EQ(session->Literals().Mode, EscapeMode::Backslash);
  EXPECT_FALSE(session->Literals().AsciiOnly);

  // The server's mode changes and the connection is dropped: the statement
  // after reconnects into the new mode, and is not sent there, since it was
  // written for the old one; the next one goes through.
  GlobalSetting mode(server, "sql_mode", "NO_BACKSLASH_ESCAPES");
  const std::uint32_t before = session->Connection.ThreadId;
  KillAndWait(server, before);
  // (The dead connection may first show as a lost reply, 2013.)
  session->SQL = {"select database()"};
  auto [cls, msg] = Raised([&] { session->Execute(); });
  if (cls == "EServerLost") std::tie(cls, msg) = Raised([&] { session->Execute(); });
  EXPECT_EQ(cls, "EServerGone");
  EXPECT_EQ(msg, "MySQL:2006:MySQL server has gone away");
  EXPECT_EQ(Rows(*session, "select database()"), "mysql\n");
  ASSERT_NE(session->Connection.ThreadId, before);
  EXPECT_EQ(session->Literals().Mode, EscapeMode::QuotesOnly);
  EXPECT_EQ(Rows(*session, charsets), utf8mb4);
  EXPECT_EQ(Rows(*session, "select " + EscapeString("a\\'b", EscapeMode::QuotesOnly)),
            "a\\'b\n");

  // Both logins set the session up, as the server's log shows.
  const std::string log = testsupport::GeneralLog(server);
  for (std::uint32_t id : {before, session->Connection.ThreadId}) {
    const std::string tag = std::to_string(id) + " Query\t";
    EXPECT_NE(log.find(tag + "SET NAMES utf8mb4\n"), std::string::npos) << id;
    EXPECT_NE(log.find(tag + "SELECT @@sql_mode\n"), std::string::npos) << id;
  }
}

// The server's error text in place of rows goes to standard output as one
// line, with no control character of it left.
TEST(Session, GetDataWritesTheServersErrorTextFiltered) {
  fake::Server server([](fake::Peer& peer) {
    fake::AcceptLogin(peer);
    if (!peer.Read()) return;
    peer.Send(1, fake::ResultHeader(1));
    peer.Send(2, fake::Field("user", "Host"));
    peer.Send(3, fake::End());
    peer.Send(4, fake::Error(1105, "x\x1b]0;pwned\x07\x1b[2J\x9b" "31m\xc2\x9b" "32m\ny"));
    peer.WaitForClose();
  });
  EXPECT_IN_FRESH_PROCESS([&]() -> std::string {
    setenv("MYSQL_TCP_PORT", std::to_string(server.Port()).c_str(), 1);
    auto session = MySQL::Create("127.0.0.1", "u", "");
    if (!session) return "no session";
    session->SQL = {"select Host from user"};
    session->Execute();
    testing::internal::CaptureStdout();
    auto [cls, msg] = Raised([&] { session->GetData(); });
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string p = "\xEF\xBF\xBD";  // U+FFFD
    const std::string expected = "x" + p + "]0;pwned" + p + p + "[2J" + p + "31m" + p + "32m" + p + "y\n";
    if (out != expected) return "written: " + out;
    if (cls != "EMySQL") return "raised " + cls;
    return "";
  });
}

}  // namespace
}  // namespace clsMySQL
