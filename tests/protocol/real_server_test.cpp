// The engine against the real sandbox MariaDB servers (see scripts/test):
// TCP and the Unix socket, selecting a database, reading the user table,
// server errors, affected rows, command order, quitting and reconnecting.
#include "protocol/protocol.h"

#include "tests/protocol/child_process.h"
#include "tests/protocol/single_value.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace protocol {
namespace {

using testsupport::Sandbox;

// Connects over TCP as the sandbox's login account; fails the test if not.
void ConnectTcp(const Sandbox& server, ClientConnection& c) {
  // Passes an empty password, port from the sandbox and no socket path; success is checked by
  // identity, because RealConnect returns the same connection pointer it was given.
  ASSERT_EQ(RealConnect(&c, server.Host.c_str(), server.User.c_str(), "",
                        static_cast<std::uint32_t>(server.Port), nullptr, 0),
            &c)
      << c.Net.LastErrno << " " << c.Net.LastError;
}

// Lists the result's column names in order; used to check the user table's layout and the columns
// of an empty result.
std::vector<std::string> FieldNames(ResultSet* r) {
  std::vector<std::string> names;
  // Rewinds the field cursor to the first column, so the names come out complete even if
  // FetchField was already called on this result.
  FieldSeek(r, 0);
  while (FieldInfo* f = FetchField(r)) names.push_back(f->Name);
  return names;
}

// Reads "select * from user order by user,host" and checks it against what
// the server's own client reports.
void ReadUserTable(const Sandbox& server, ClientConnection& c) {
  // Selecting the database must also record its name on the connection, which the next check reads
  // back from c.Database.
  ASSERT_EQ(SelectDb(&c, "mysql"), 0) << c.Net.LastError;
  EXPECT_STREQ(c.Database, "mysql");
  ASSERT_EQ(Query(&c, "select * from user order by user,host"), 0) << c.Net.LastError;
  ResultSet* r = StoreResult(&c);
  ASSERT_NE(r, nullptr) << c.Net.LastError;
  // After StoreResult has read a SELECT, AffectedRows is expected to hold the number of rows read
  // rather than a count from an earlier statement.
  EXPECT_EQ(c.AffectedRows, r->RowCount);

  const std::vector<std::string> names = FieldNames(r);
  // At least 17 columns are required before the loop below indexes names[0] to names[16].
  ASSERT_GE(names.size(), 17u);
  const char* expected[] = {"Host", "User", "Password", "Select_priv", "Insert_priv",
                            "Update_priv", "Delete_priv", "Create_priv", "Drop_priv",
                            "Reload_priv", "Shutdown_priv", "Process_priv", "File_priv",
                            "Grant_priv", "References_priv", "Index_priv", "Alter_priv"};
  for (int i = 0; i < 17; ++i) EXPECT_EQ(names[i], expected[i]);
  // Only the legacy server's table is expected to stop at these 17 columns; the other flavours may
  // append more.
  if (server.Flavour == "legacy") {
    EXPECT_EQ(names.size(), 17u);
  }

  // Builds the text "Host\tUser\tSelect_priv\n" for each row, the same tab- and newline-separated
  // form RunSql returns, so the two can be compared as single strings.
  std::string walked;
  while (char** row = FetchRow(r)) {
    ASSERT_NE(row[0], nullptr);
    ASSERT_NE(row[1], nullptr);
    // Index 3 is Select_priv in the expected column order; a NULL there is written as the text
    // NULL so that it matches RunSql's output.
    walked += std::string(row[0]) + "\t" + row[1] + "\t" + (row[3] != nullptr ? row[3] : "NULL") + "\n";
  }
  EXPECT_EQ(walked, testsupport::RunSql(server, "select Host, User, Select_priv from user order by user,host"));
  FreeResult(r);
}

TEST(RealServer, ReadsTheUserTableOverTcp) {
  // The same checks run against three flavours; SCOPED_TRACE labels each failure with the flavour
  // it came from.
  for (const Sandbox* server : {&testsupport::ModernServer(), &testsupport::LegacyServer(),
                                &testsupport::MariaDB11Server()}) {
    SCOPED_TRACE(server->Flavour);
    ClientConnection c;
    ConnectTcp(*server, c);
    EXPECT_EQ(c.ProtocolVersion, 10);
    EXPECT_NE(std::strstr(c.ServerVersion, "MariaDB"), nullptr) << c.ServerVersion;
    // Over TCP the host info is the host name the connection was given, followed by " via TCP/IP".
    EXPECT_EQ(std::string(c.HostInfo), server->Host + " via TCP/IP");
    ReadUserTable(*server, c);
    Close(&c);
  }
}

TEST(RealServer, ReadsTheUserTableOverTheUnixSocketNamedByMysqlUnixPort) {
  const Sandbox& server = testsupport::LegacyServer();
  // The default socket path is settled once per process: a child of its own.
  EXPECT_IN_FRESH_PROCESS([&]() -> std::string {
    // The variable must be set inside the child and before its first Connect. The lambda returns
    // an empty string on success and a message naming the failed step otherwise.
    setenv("MYSQL_UNIX_PORT", server.Socket.c_str(), 1);
    ClientConnection c;
    if (Connect(&c, "localhost", server.User.c_str(), "") == nullptr) {
      return std::string("connect: ") + c.Net.LastError;
    }
    if (std::strcmp(c.HostInfo, "Localhost via UNIX socket") != 0) return c.HostInfo;
    if (SelectDb(&c, "mysql") != 0) return std::string("select db: ") + c.Net.LastError;
    if (Query(&c, "select * from user order by user,host") != 0) return c.Net.LastError;
    ResultSet* r = StoreResult(&c);
    if (r == nullptr) return c.Net.LastError;
    std::string users;
    while (char** row = FetchRow(r)) users += std::string(row[1]) + "@" + row[0] + " ";
    FreeResult(r);
    // Checks the account the server actually matched, not only that the row exists in the table.
    if (Single(c, "select current_user()") != "dov@localhost") return "logged in as someone else";
    Close(&c);
    // The trailing space in the search text stops a longer name such as "dov@localhostX" from
    // counting as a match.
    return users.find("dov@localhost ") != std::string::npos ? "" : "users: " + users;
  });
}

TEST(RealServer, TheSocketPathArgumentConnectsToo) {
  const Sandbox& server = testsupport::ModernServer();
  ClientConnection c;
  // Port 0 and an explicit socket path, with the host written in mixed case; the SocketPath check
  // below confirms the socket given here was used.
  ASSERT_NE(RealConnect(&c, "LocalHost", server.User.c_str(), "", 0, server.Socket.c_str(), 0), nullptr)
      << c.Net.LastError;
  EXPECT_STREQ(c.SocketPath, server.Socket.c_str());
  ReadUserTable(server, c);
  Close(&c);
}

TEST(RealServer, ARefusedStatementReportsTheServersNumberAndTextAndTheConnectionGoesOn) {
  const Sandbox& server = testsupport::ModernServer();
  ClientConnection c;
  ConnectTcp(server, c);
  // A misspelled keyword: Query returns -1, and the server's error number and message are stored
  // on the connection.
  EXPECT_EQ(Query(&c, "selec * from user"), -1);
  EXPECT_EQ(c.Net.LastErrno, 1064);
  EXPECT_EQ(std::string(c.Net.LastError).rfind("You have an error in your SQL syntax", 0), 0u)
      << c.Net.LastError;
  EXPECT_EQ(SelectDb(&c, "no_such_database"), -1);
  EXPECT_EQ(c.Net.LastErrno, 1049);
  EXPECT_STREQ(c.Net.LastError, "Unknown database 'no_such_database'");
  // The connection still works after two refusals, and a successful command resets LastErrno to 0.
  EXPECT_EQ(Single(c, "select 6*7"), "42");
  EXPECT_EQ(c.Net.LastErrno, 0);
  Close(&c);
}

TEST(RealServer, ALoginTheServerRefusesGivesItsError) {
  // Which of its refusals the server picks depends on its settings; what
  // matters is that its own number and text arrive.
  const Sandbox& server = testsupport::ModernServer();
  ClientConnection c;
  EXPECT_EQ(RealConnect(&c, "localhost", "no_such_user", "", 0, server.Socket.c_str(), 0), nullptr);
  // Either of the two server error numbers is accepted; the text checked next depends on which one
  // arrived.
  EXPECT_TRUE(c.Net.LastErrno == 1045 || c.Net.LastErrno == 1251) << c.Net.LastErrno;
  EXPECT_NE(std::strstr(c.Net.LastError, c.Net.LastErrno == 1045 ? "Access denied" : "authentication"),
            nullptr)
      << c.Net.LastError;
  // A refused login leaves no open socket behind.
  EXPECT_EQ(c.Net.Socket, -1);
  Close(&c);
}

TEST(RealServer, AnAccountWithAnOldPasswordLogsInWithTheOldScramble) {
  // The server asks for the password again, scrambled the pre-4.1 way.
  for (const Sandbox* server : {&testsupport::ModernServer(), &testsupport::MariaDB11Server()}) {
    SCOPED_TRACE(server->Flavour);
    testsupport::RunSql(*server,
                        "SET GLOBAL secure_auth=0;"
                        "DROP USER IF EXISTS 'dov_oldpw'@'127.0.0.1';"
                        "CREATE USER 'dov_oldpw'@'127.0.0.1' IDENTIFIED VIA mysql_old_password "
                        "USING '428567f408994404';");
    ClientConnection c;
    EXPECT_EQ(RealConnect(&c, server->Host.c_str(), "dov_oldpw", "secret", server->Port, nullptr, 0), &c)
        << c.Net.LastErrno << " " << c.Net.LastError;
    // Single is run only when the login above produced an open socket, so a failed connect does
    // not add a second, misleading failure.
    if (c.Net.Socket >= 0) {
      EXPECT_EQ(Single(c, "select current_user()"), "dov_oldpw@127.0.0.1");
    }
    Close(&c);
    EXPECT_EQ(RealConnect(&c, server->Host.c_str(), "dov_oldpw", "wrong", server->Port, nullptr, 0),
              nullptr);
    EXPECT_EQ(c.Net.LastErrno, 1045);
    Close(&c);
    testsupport::RunSql(*server, "DROP USER 'dov_oldpw'@'127.0.0.1'; SET GLOBAL secure_auth=1;");
  }
}

// The servers speak the 4.1 protocol: logins with mysql_native_password
// over TCP and the socket, with the right password, a wrong one and none.
// A refusal arrives with the server's own number and text; the general log
// shows who logged in.
TEST(RealServer, NativePasswordLoginsOverTcpAndTheSocket) {
  // The password holds a semicolon, single quotes and a trailing backslash. The CREATE USER
  // literals escape each of these, so the stored password is exactly this string.
  const std::string password = "S3cret;with 'quotes' and \\";
  for (const Sandbox* server : {&testsupport::ModernServer(), &testsupport::LegacyServer(),
                                &testsupport::MariaDB11Server()}) {
    SCOPED_TRACE(server->Flavour);
    testsupport::RunSql(*server,
                        "DROP USER IF EXISTS 'dov_pw'@'127.0.0.1', 'dov_pw'@'localhost';"
                        "CREATE USER 'dov_pw'@'127.0.0.1' IDENTIFIED BY 'S3cret;with \\'quotes\\' and \\\\';"
                        "CREATE USER 'dov_pw'@'localhost' IDENTIFIED BY 'S3cret;with \\'quotes\\' and \\\\';");
    // Each way pairs how to reach the server with the account name that current_user() should
    // report for it.
    struct Way {
      const char* name;
      const char* host;
      std::uint32_t port;
      const char* socket;
      const char* account;
    } ways[] = {
        {"TCP", "127.0.0.1", static_cast<std::uint32_t>(server->Port), nullptr, "dov_pw@127.0.0.1"},
        {"socket", "localhost", 0, server->Socket.c_str(), "dov_pw@localhost"},
    };
    for (const Way& way : ways) {
      SCOPED_TRACE(way.name);
      const std::string quoted = std::string(way.account).replace(6, 1, "'@'");
      ClientConnection c;
      // Records the log's length before logging in, so the substr below inspects only entries
      // written by this login.
      const std::size_t logBefore = testsupport::GeneralLog(*server).size();
      ASSERT_EQ(RealConnect(&c, way.host, "dov_pw", password.c_str(), way.port, way.socket, 0), &c)
          << c.Net.LastErrno << " " << c.Net.LastError;
      EXPECT_NE(c.Capabilities & kProtocol41, 0u);
      EXPECT_NE(c.ServerCharset, 0);
      EXPECT_EQ(Single(c, "select current_user()"), way.account);
      Close(&c);
      const std::string log = testsupport::GeneralLog(*server).substr(logBefore);
      EXPECT_NE(log.find(std::string("Connect\t") + way.account), std::string::npos) << log;

      // "S3cret" is a prefix of the real password and must still be refused, with "using password:
      // YES" because a password was sent.
      EXPECT_EQ(RealConnect(&c, way.host, "dov_pw", "S3cret", way.port, way.socket, 0), nullptr);
      EXPECT_EQ(c.Net.LastErrno, 1045);
      EXPECT_EQ(std::string(c.Net.LastError),
                "Access denied for user '" + quoted + "' (using password: YES)");
      EXPECT_STREQ(c.Net.SqlState, "28000");
      EXPECT_EQ(c.Net.Socket, -1);
      Close(&c);

      // An empty password is reported as "using password: NO".
      EXPECT_EQ(RealConnect(&c, way.host, "dov_pw", "", way.port, way.socket, 0), nullptr);
      EXPECT_EQ(c.Net.LastErrno, 1045);
      EXPECT_EQ(std::string(c.Net.LastError),
                "Access denied for user '" + quoted + "' (using password: NO)");
      Close(&c);
    }
    testsupport::RunSql(*server, "DROP USER 'dov_pw'@'127.0.0.1', 'dov_pw'@'localhost'");
  }
}

TEST(RealServer, TheStatusFlagsTellTheEscapeMode) {
  for (const Sandbox* server : {&testsupport::ModernServer(), &testsupport::MariaDB11Server()}) {
    SCOPED_TRACE(server->Flavour);
    ClientConnection c;
    ConnectTcp(*server, c);
    EXPECT_FALSE(c.NoBackslashEscapes);
    ASSERT_EQ(Query(&c, "set session sql_mode = concat(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"), 0)
        << c.Net.LastError;
    EXPECT_TRUE(c.NoBackslashEscapes);
    // The ServerStatus word from the server's reply carries the bit tested here as well as setting
    // the connection's flag.
    EXPECT_NE(c.ServerStatus & 0x0200, 0);
    // The end of a result says so too.
    c.NoBackslashEscapes = false;
    EXPECT_EQ(Single(c, "select 'a\\b'"), "a\\b");  // the backslash as it stands
    EXPECT_TRUE(c.NoBackslashEscapes);
    ASSERT_EQ(Query(&c, "set session sql_mode = ''"), 0) << c.Net.LastError;
    EXPECT_FALSE(c.NoBackslashEscapes);
    // Inside this C++ literal, \b is a backspace character, which is what the server returns once
    // backslash escapes are active again.
    EXPECT_EQ(Single(c, "select 'a\\b'"), "a\b");  // an escape: \b is a backspace
    EXPECT_FALSE(c.NoBackslashEscapes);
    Close(&c);
  }
}

// MySQL 9 speaks the 4.1 protocol too, and asks for caching_sha2_password:
// its empty password logs in over TCP (with TLS, which the server offers)
// and over the socket.
TEST(RealServer, MySQL9LogsInWithCachingSha2Password) {
  const Sandbox& server = testsupport::MySQL9Server();
  // The same login is tried over TCP, with port and no socket, and over the socket, with port 0
  // and a socket path.
  for (const bool tcp : {true, false}) {
    SCOPED_TRACE(tcp ? "TCP" : "socket");
    ClientConnection c;
    ASSERT_EQ(RealConnect(&c, tcp ? "127.0.0.1" : "localhost", server.User.c_str(), "",
                          tcp ? static_cast<std::uint32_t>(server.Port) : 0,
                          tcp ? nullptr : server.Socket.c_str(), 0),
              &c)
        << c.Net.LastErrno << " " << c.Net.LastError;
    EXPECT_EQ(c.ProtocolVersion, 10);
    EXPECT_EQ(std::string(c.ServerVersion).rfind("9.", 0), 0u) << c.ServerVersion;
    EXPECT_NE(c.Capabilities & kProtocol41, 0u);
    // TLS is expected only on the TCP connection; the socket connection is expected to run without
    // it.
    EXPECT_EQ(UsesTls(c.Net), tcp);
    EXPECT_EQ(Single(c, "select current_user()"), tcp ? "dov@127.0.0.1" : "dov@localhost");
    Close(&c);
  }
}

TEST(RealServer, UpdatesReportAffectedRowsAndNoResult) {
  const Sandbox& server = testsupport::ModernServer();
  ClientConnection c;
  ConnectTcp(server, c);
  ASSERT_EQ(Query(&c, "create database if not exists dov_protocol_test"), 0) << c.Net.LastError;
  ASSERT_EQ(SelectDb(&c, "dov_protocol_test"), 0) << c.Net.LastError;
  ASSERT_EQ(Query(&c, "drop table if exists t"), 0);
  ASSERT_EQ(Query(&c, "create table t (id int primary key auto_increment, v varchar(20))"), 0)
      << c.Net.LastError;
  ASSERT_EQ(Query(&c, "insert into t (v) values ('a'), ('b'), ('c'), (NULL), ('')"), 0);
  EXPECT_EQ(c.AffectedRows, 5u);
  // For a multi-row insert into a new table, InsertId is the first generated id, here 1.
  EXPECT_EQ(c.InsertId, 1u);
  ASSERT_NE(c.Info, nullptr);
  EXPECT_EQ(std::string(c.Info).rfind("Records: 5", 0), 0u) << c.Info;

  ASSERT_EQ(Query(&c, "update t set v='x' where id <= 3"), 0) << c.Net.LastError;
  EXPECT_EQ(c.AffectedRows, 3u);
  EXPECT_EQ(StoreResult(&c), nullptr);  // an UPDATE has no result
  EXPECT_EQ(c.Net.LastErrno, 0);
  ASSERT_EQ(Query(&c, "update t set v='x' where id <= 3"), 0);
  // The repeated update matches the same three rows but changes none, because AffectedRows counts
  // only rows whose values changed.
  EXPECT_EQ(c.AffectedRows, 0u);  // nothing changed

  // NULL is a missing text, the empty string an empty one.
  ASSERT_EQ(Query(&c, "select v from t where id >= 4 order by id"), 0);
  ResultSet* r = StoreResult(&c);
  ASSERT_NE(r, nullptr);
  // Row id 4 holds SQL NULL and comes back as a null pointer; row id 5 holds '' and comes back as
  // an empty string.
  EXPECT_EQ(FetchRow(r)[0], nullptr);
  EXPECT_STREQ(FetchRow(r)[0], "");
  FreeResult(r);

  // A SELECT that matches nothing: columns, no rows.
  ASSERT_EQ(Query(&c, "select * from t where id > 100"), 0);
  r = StoreResult(&c);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->RowCount, 0u);
  EXPECT_EQ(c.AffectedRows, 0u);
  EXPECT_EQ(FieldNames(r), (std::vector<std::string>{"id", "v"}));
  FreeResult(r);

  ASSERT_EQ(Query(&c, "drop database dov_protocol_test"), 0);
  Close(&c);
}

TEST(RealServer, ASelectWithoutStoreResultRefusesTheNextCommandWith2014) {
  const Sandbox& server = testsupport::ModernServer();
  ClientConnection c;
  ConnectTcp(server, c);
  ASSERT_EQ(Query(&c, "select 1 as dov_first_select"), 0);
  // The first SELECT's result has not been read yet, so the library refuses the second statement
  // itself with 2014.
  EXPECT_EQ(Query(&c, "select 2 as dov_second_select"), -1);
  EXPECT_EQ(c.Net.LastErrno, 2014);
  // The pending result of the first statement can still be read after that refusal.
  ResultSet* r = StoreResult(&c);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(FetchRow(r)[0], "1");
  FreeResult(r);
  Close(&c);
  // The refused statement never reached the server.
  const std::string log = testsupport::GeneralLog(server);
  EXPECT_NE(log.find("dov_first_select"), std::string::npos);
  EXPECT_EQ(log.find("dov_second_select"), std::string::npos);
}

TEST(RealServer, LargeValuesAndManyRows) {
  const Sandbox& server = testsupport::ModernServer();
  ClientConnection c;
  ConnectTcp(server, c);
  // The server offers TLS: the packets are cut from what TLS decrypts.
  EXPECT_TRUE(UsesTls(c.Net));
  // One value of 100,000 bytes grows the buffer; 1,000 rows wrap the
  // sequence numbers several times.
  ASSERT_EQ(Query(&c, "select repeat('x', 100000), 'end'"), 0) << c.Net.LastError;
  ResultSet* r = StoreResult(&c);
  ASSERT_NE(r, nullptr) << c.Net.LastError;
  char** row = FetchRow(r);
  EXPECT_EQ(std::strlen(row[0]), 100000u);
  EXPECT_STREQ(row[1], "end");
  // MaxLength records the longest value seen in the column, here the 100,000-byte string.
  EXPECT_EQ(r->FieldList[0].MaxLength, 100000u);
  FreeResult(r);
  // The packet buffer limit has grown to hold the large row.
  EXPECT_GT(c.Net.MaxPacket, 100000);

  ASSERT_EQ(SelectDb(&c, "mysql"), 0);
  // The sequence table produces 1,000 row packets. Sequence numbers fit in one byte, so they pass
  // 255 at least three times during this result.
  ASSERT_EQ(Query(&c, "select seq, concat('row ', seq) from seq_1_to_1000"), 0) << c.Net.LastError;
  r = StoreResult(&c);
  ASSERT_NE(r, nullptr) << c.Net.LastError;
  EXPECT_EQ(r->RowCount, 1000u);
  // Row positions start at 0, so 999 is the last row, whose seq is 1000.
  DataSeek(r, 999);
  row = FetchRow(r);
  EXPECT_STREQ(row[0], "1000");
  EXPECT_STREQ(row[1], "row 1000");
  FreeResult(r);
  Close(&c);
}

TEST(RealServer, CloseTellsTheServerToQuit) {
  const Sandbox& server = testsupport::ModernServer();
  ClientConnection c;
  ConnectTcp(server, c);
  const std::string id = std::to_string(c.ThreadId);
  Close(&c);
  // Close resets the socket to -1 and clears the host info and database pointers.
  EXPECT_EQ(c.Net.Socket, -1);
  EXPECT_EQ(c.HostInfo, nullptr);
  EXPECT_EQ(c.Database, nullptr);
  // The general log names the thread's quit.
  bool quit = false;
  // The Quit entry may be written to the log after Close returns, so the log is read up to 50
  // times, 100 ms apart, about 5 seconds in all.
  for (int attempt = 0; attempt < 50 && !quit; ++attempt) {
    const std::string log = testsupport::GeneralLog(server);
    // The thread id may follow either a tab or a space in a log line, so both forms are searched.
    quit = log.find("\t" + id + " Quit") != std::string::npos ||
           log.find(" " + id + " Quit") != std::string::npos;
    if (!quit) usleep(100000);
  }
  EXPECT_TRUE(quit) << "no Quit for thread " << id;
}

TEST(RealServer, AConnectionTheServerDropsIsReopenedWithItsDatabase) {
  const Sandbox& server = testsupport::ModernServer();
  ClientConnection c;
  ConnectTcp(server, c);
  ASSERT_EQ(SelectDb(&c, "mysql"), 0);
  const std::uint32_t first = c.ThreadId;
  // The kill comes from a separate client, so this connection learns of it only when it next talks
  // to the server.
  testsupport::RunSql(server, "KILL " + std::to_string(first));
  // The command that runs into the dropped connection fails, or, when its
  // write already fails, reopens the connection and goes through.
  std::string value = Single(c, "select database()");
  // Single reports a failure as text that begins with "error: ". In that case the command must
  // have failed with 2013, and the next command is expected to reconnect.
  if (value.rfind("error: ", 0) == 0) {
    EXPECT_EQ(c.Net.LastErrno, 2013) << value;
    value = Single(c, "select database()");
  }
  EXPECT_EQ(value, "mysql");
  // A new thread id shows that the connection was reopened, while the database() value above shows
  // that "mysql" was selected again.
  EXPECT_NE(c.ThreadId, first);
  EXPECT_TRUE(UsesTls(c.Net));  // with TLS again, as the first connection had
  EXPECT_EQ(Single(c, "select user from user where user='dov' limit 1"), "dov");
  Close(&c);
}

}  // namespace
}  // namespace protocol
