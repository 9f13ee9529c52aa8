// Client error texts and the connection defaults taken from the
// environment, which are settled once per process (hence the child
// processes).
#include "protocol/protocol.h"

#include "tests/protocol/child_process.h"
#include "tests/protocol/fake_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace protocol {
namespace {

TEST(ClientErrors, TextsOfTheTable) {
  NetBuffer net;
  SetClientError(net, 2014);
  EXPECT_EQ(net.LastErrno, 2014);
  EXPECT_STREQ(net.LastError, "Commands out of sync;  You can't run this command now");
  SetClientError(net, 2013);
  EXPECT_STREQ(net.LastError, "Lost connection to MySQL server during query");
  // The number is kept even when its text comes from 2000.
  SetClientError(net, 2999);  // outside the table: the text of 2000
  EXPECT_EQ(net.LastErrno, 2999);
  EXPECT_STREQ(net.LastError, "Unknown MySQL error");
  // 2007 takes two numbers into its text.
  SetClientError(net, 2007, 11, 10);
  EXPECT_STREQ(net.LastError, "Protocol mismatch. Server Version = 11 Client Version = 10");
  ClearError(net);
  EXPECT_EQ(net.LastErrno, 0);
  EXPECT_STREQ(net.LastError, "");
}

TEST(ClientErrors, FormattedTextsWithAVeryLongHostAreCutTo199Characters) {
  NetBuffer net;
  const std::string host(500, 'h');
  for (int number : {2003, 2005}) {
    // Filling with 'x' makes the length depend on a terminator written by SetClientError, not one
    // left in the buffer.
    std::memset(net.LastError, 'x', sizeof net.LastError);
    SetClientError(net, number, host.c_str(), 111);
    // 199 characters and the terminator.
    EXPECT_EQ(std::strlen(net.LastError), 199u);
  }
  SetClientError(net, 2003, "db1", 111);
  EXPECT_STREQ(net.LastError, "Can't connect to MySQL server on db1 (111)");
  // A negative number is written with its sign.
  SetClientError(net, 2005, "db1", -2);
  EXPECT_STREQ(net.LastError, "Unknown MySQL Server Host (db1) (-2)");
}

TEST(ClientErrors, TextsBeyondTheClassicRangeAndTheMethodName) {
  NetBuffer net;
  SetClientError(net, 2026);
  EXPECT_STREQ(net.LastError, "SSL connection error");
  SetClientError(net, 2061);
  EXPECT_STREQ(net.LastError, "Authentication requires secure connection");
  // The name is not terminated where it lies.
  SetPluginError(net, "parsec_and_more", 6);
  EXPECT_EQ(net.LastErrno, 2059);
  EXPECT_STREQ(net.LastError, "Authentication plugin 'parsec' cannot be loaded");
  const std::string name(500, 'n');
  SetPluginError(net, name.data(), name.size());
  // The cut falls inside the name, before the closing quote and the rest.
  EXPECT_EQ(std::string(net.LastError), ("Authentication plugin '" + name).substr(0, 199));
}

TEST(ClientErrors, ServerTextsAreCutTo199Characters) {
  NetBuffer net;
  const std::string text(300, 'e');
  // The length is passed, and the text is cut to 199 like the client's own.
  SetServerError(net, 1045, text.data(), text.size());
  EXPECT_EQ(net.LastErrno, 1045);
  EXPECT_EQ(std::string(net.LastError), text.substr(0, 199));
}

struct PortCase {
  const char* text;
  std::int32_t value;
};

// Leading blanks and a sign are taken, a trailing blank is not; "$" marks hexadecimal in either
// case, even after a minus; "0x" is not hexadecimal; anything beyond the int32 range, like
// 2147483648 or $80000000, gives 0 instead of wrapping.
TEST(ParsePort, DecimalHexadecimalAndEverythingElse) {
  const PortCase cases[] = {
      {"3307", 3307},   {"  3307", 3307}, {"+3307", 3307},          {"-1", -1},
      {"$CEB", 3307},   {"$ceb", 3307},   {"-$10", -16},            {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},         {"2147483648", 0},        {"$80000000", 0},
      {"word", 0},      {"33 07", 0},     {"3307 ", 0},             {"", 0},
      {"+", 0},         {"$", 0},         {"0x10", 0},              {"$G", 0},
  };
  for (const PortCase& c : cases) EXPECT_EQ(ParsePort(c.text), c.value) << '"' << c.text << '"';
}

// The user name in the first packet the fake server received.
std::string UserSentTo(const fake::Server& server) {
  auto received = server.Received();
  // A marker that cannot equal any expected name.
  if (received.empty()) return "<nothing received>";
  const std::string& auth = received[0].Payload;
  // The name is read from byte 5 of the payload up to its terminating zero.
  return std::string(auth.c_str() + 5);
}

struct LoginNameCase {
  // A null variable is unset, not empty; sent is the name the server must receive.
  const char* name;
  const char* user;
  const char* logname;
  const char* login;
  const char* sent;
};

class DefaultLoginName : public testing::TestWithParam<LoginNameCase> {};

TEST_P(DefaultLoginName, ComesFromUserThenLognameThenLogin) {
  const LoginNameCase c = GetParam();
  fake::Server server([](fake::Peer& peer) {
    fake::AcceptLogin(peer);
    peer.WaitForClose();
  });
  // The login name is cached once per process, so each case needs a process of its own; the rerun
  // test builds its own server there before the statement.
  EXPECT_IN_FRESH_PROCESS([&]() -> std::string {
    auto set = [](const char* name, const char* value) {
      if (value != nullptr) {
        // An empty value is set as such: the empty USER case must differ from an unset one.
        setenv(name, value, 1);
      } else {
        unsetenv(name);
      }
    };
    set("USER", c.user);
    set("LOGNAME", c.logname);
    set("LOGIN", c.login);
    ClientConnection conn;
    // An empty user argument makes the connection use the default login name.
    if (RealConnect(&conn, "127.0.0.1", "", "", server.Port(), nullptr, 0) == nullptr) {
      return std::string("connect failed: ") + conn.Net.LastError;
    }
    const std::string stored = conn.User;
    Close(&conn);
    // The connection keeps the empty argument; the default name shows only in what was sent.
    if (!stored.empty()) return "stored User is " + stored;
    const std::string sent = UserSentTo(server);
    // An empty result is success.
    return sent == c.sent ? "" : "sent " + sent;
  });
}

INSTANTIATE_TEST_SUITE_P(
    Environment, DefaultLoginName,
    testing::Values(LoginNameCase{"User", "alice", "bob", "carol", "alice"},
                    LoginNameCase{"EmptyUserTakesLogname", "", "bob", "carol", "bob"},
                    LoginNameCase{"Login", nullptr, nullptr, "carol", "carol"},
                    LoginNameCase{"NoneSet", nullptr, nullptr, nullptr, "ODCB"},
                    LoginNameCase{"CutTo16", "abcdefghijklmnopqrst", nullptr, nullptr,
                                  "abcdefghijklmnop"}),
    [](const testing::TestParamInfo<LoginNameCase>& p) { return std::string(p.param.name); });

TEST(Defaults, MysqlTcpPortSetsTheDefaultPortOfEveryLaterConnection) {
  fake::Server server([](fake::Peer& peer) {
    fake::AcceptLogin(peer);
    peer.WaitForClose();
  });
  EXPECT_IN_FRESH_PROCESS([&]() -> std::string {
    setenv("MYSQL_TCP_PORT", std::to_string(server.Port()).c_str(), 1);
    for (int i = 0; i < 2; ++i) {
      ClientConnection conn;
      // Port 0 asks for the default port.
      if (RealConnect(&conn, "127.0.0.1", "u", "", 0, nullptr, 0) == nullptr) {
        return std::string("connect failed: ") + conn.Net.LastError;
      }
      // The connection stores the port it used, not the 0 it was given.
      if (conn.Port != static_cast<std::uint32_t>(server.Port())) return "Port not stored";
      Close(&conn);
      // A change after the first connection has no effect.
      setenv("MYSQL_TCP_PORT", "1", 1);
    }
    // Two connections reached the server, so the second still used the first port.
    return server.Connections() == 2 ? "" : "connections: " + std::to_string(server.Connections());
  });
}

TEST(Defaults, AWordAsMysqlTcpPortMakesThePortZeroAndTheConnectFail) {
  EXPECT_IN_FRESH_PROCESS([]() -> std::string {
    setenv("MYSQL_TCP_PORT", "word", 1);
    ClientConnection conn;
    // "word" parses to port 0 (see ParsePort above), so the connect must fail with 2003.
    if (RealConnect(&conn, "127.0.0.1", "u", "", 0, nullptr, 0) != nullptr) return "connected";
    if (conn.Net.LastErrno != 2003) return "error " + std::to_string(conn.Net.LastErrno);
    // 44 characters reach the "("; the system's error number follows and is not compared.
    if (std::strncmp(conn.Net.LastError, "Can't connect to MySQL server on 127.0.0.1 (", 44) != 0) {
      return std::string("text ") + conn.Net.LastError;
    }
    Close(&conn);
    return "";
  });
}

TEST(Defaults, WithoutEnvironmentThePortIs3306) {
  EXPECT_IN_FRESH_PROCESS([]() -> std::string {
    unsetenv("MYSQL_TCP_PORT");
    // Settles the defaults without connecting.
    FirstTimeSetup();
    return DefaultPort() == 3306 ? "" : "default port " + std::to_string(DefaultPort());
  });
}

TEST(Defaults, MysqlUnixPortNamesTheLocalSocketAndThePathArgumentWins) {
  // The process id keeps the socket path apart from other runs.
  const std::string path = "/tmp/dov-proto-fake-" + std::to_string(getpid()) + ".sock";
  fake::Server server(
      [](fake::Peer& peer) {
        fake::AcceptLogin(peer);
        peer.WaitForClose();
      },
      path);
  EXPECT_IN_FRESH_PROCESS([&]() -> std::string {
    unsetenv("MYSQL_UNIX_PORT");
    FirstTimeSetup();
    if (std::strcmp(DefaultSocketPath(), "/run/mysqld/mysqld.sock") != 0) {
      return std::string("default path ") + DefaultSocketPath();
    }
    return "";
  });
  // A second fresh process, since the first one has settled the socket default already.
  EXPECT_IN_FRESH_PROCESS([&]() -> std::string {
    setenv("MYSQL_UNIX_PORT", path.c_str(), 1);
    unsetenv("MYSQL_HOST");
    ClientConnection conn;
    // No host at all, and no MYSQL_HOST: localhost, the local socket.
    if (RealConnect(&conn, nullptr, "u", "", 0, nullptr, 0) == nullptr) {
      return std::string("connect failed: ") + conn.Net.LastError;
    }
    std::string info = conn.HostInfo;
    std::string stored = conn.SocketPath != nullptr ? conn.SocketPath : "<none>";
    Close(&conn);
    if (info != "Localhost via UNIX socket") return "HostInfo " + info;
    if (stored != path) return "SocketPath " + stored;
    // A path argument is used instead of the default.
    if (RealConnect(&conn, "localhost", "u", "", 0, "/nonexistent/socket", 0) != nullptr) {
      return "connected to a path that does not exist";
    }
    // 2002 is the failure on the local socket, so the given path was used instead of the default
    // one.
    if (conn.Net.LastErrno != 2002) return "error " + std::to_string(conn.Net.LastErrno);
    Close(&conn);
    // Only the first connect reached the server.
    return server.Connections() == 1 ? "" : "connections: " + std::to_string(server.Connections());
  });
}

TEST(Defaults, MysqlHostAndMysqlPwdAreUsedWhenNoArgumentIsGiven) {
  fake::Server server([](fake::Peer& peer) {
    fake::AcceptLogin(peer);
    peer.WaitForClose();
  });
  EXPECT_IN_FRESH_PROCESS([&]() -> std::string {
    setenv("MYSQL_HOST", "127.0.0.1", 1);
    setenv("MYSQL_PWD", "secret", 1);
    ClientConnection conn;
    // A null password is replaced by MYSQL_PWD, a null host by MYSQL_HOST.
    if (RealConnect(&conn, nullptr, "u", nullptr, server.Port(), nullptr, 0) == nullptr) {
      return std::string("connect failed: ") + conn.Net.LastError;
    }
    std::string host = conn.Host, password = conn.Password;
    Close(&conn);
    if (host != "127.0.0.1") return "Host " + host;
    if (password != "secret") return "Password " + password;
    // "u", its terminator and 8 scrambled characters.
    const auto received = server.Received();
    if (received.empty() || received[0].Payload.size() != 5u + 2u + 8u) return "no scramble sent";
    // Empty texts are not absent ones: no password, and localhost.
    if (RealConnect(&conn, "", "u", "", server.Port(), "/nonexistent/socket", 0) != nullptr) {
      return "an empty host did not take the local branch";
    }
    Close(&conn);
    return "";
  });
}

}  // namespace
}  // namespace protocol
