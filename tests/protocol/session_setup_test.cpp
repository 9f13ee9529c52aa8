// The step after every login: the character set named by version, the
// server's escape mode read from @@sql_mode, failures that fail the login,
// and a reconnection that does it all again. Against the scripted fake
// server.
#include "protocol/messages.h"
#include "protocol/protocol.h"

#include "tests/protocol/fake_client.h"
#include "tests/protocol/fake_server.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace protocol {
namespace {

using fake::Peer;

// A protocol-10 greeting of server Version, with the character set number
// behind the capability word.
std::string GreetingOf(const std::string& version, std::uint8_t charset = 8,
                       std::uint32_t threadId = 42) {
  // The character set byte goes straight after the greeting's capability word; the scramble and
  // capability value are fixed, so only the version, the set number and the thread id vary.
  return fake::Greeting(10, "ABCDefgh", 0x0004, version, threadId) +
         std::string(1, static_cast<char>(charset));
}

// Answers the login, SET NAMES and the question for @@sql_mode (Mode, or
// NULL).
void AcceptLoginAndSetUp(Peer& peer, const std::string& version,
                         const std::optional<std::string>& mode, std::uint32_t threadId = 42) {
  peer.Send(0, GreetingOf(version, 8, threadId));
  // If the client sent no login, nothing more is answered, and the set-up statements are never
  // replied to.
  if (!peer.Read()) return;
  peer.Send(2, fake::Ok());
  // The OK uses sequence number 2, the reply to the login packet at 1; the set-up statements are
  // then answered with Mode as the @@sql_mode value.
  fake::AnswerSessionSetUp(peer, mode);
}

using fake::ConnectTo;

// Versions from 5.5.3 up get utf8mb4, 4.1.0 up to 5.5.2 get utf8, and anything below 4.1 (or
// unparseable, as "fake" gives 0) gets no set-up statements at all.
TEST(SessionSetup, TheCharacterSetFollowsTheServersVersion) {
  struct Case {
    const char* Version;
    std::vector<std::string> Sent;
  } cases[] = {
      {"5.5.3", {"SET NAMES utf8mb4", "SELECT @@sql_mode"}},
      {"5.5.5-10.11.6-MariaDB-log", {"SET NAMES utf8mb4", "SELECT @@sql_mode"}},
      {"9.7.0", {"SET NAMES utf8mb4", "SELECT @@sql_mode"}},
      {"5.5.2-m2", {"SET NAMES utf8", "SELECT @@sql_mode"}},
      {"5.1.73", {"SET NAMES utf8", "SELECT @@sql_mode"}},
      {"4.1.0-alpha", {"SET NAMES utf8", "SELECT @@sql_mode"}},
      {"4.0.27-log", {}},
      {"3.23.58", {}},
      {"fake", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Version);
    // An empty Sent list marks a server too old for set-up, which gets only the greeting and the
    // login OK.
    const bool setUp = !c.Sent.empty();
    const std::string version = c.Version;
    fake::Server server([&](Peer& peer) {
      if (setUp) {
        AcceptLoginAndSetUp(peer, version, "STRICT_TRANS_TABLES");
      } else {
        peer.Send(0, GreetingOf(version));
        if (peer.Read()) peer.Send(2, fake::Ok());
      }
      peer.WaitForClose();
    });
    ClientConnection conn;
    // An ASSERT failing here stops the whole test, not just this case; LastError says why the
    // login failed.
    ASSERT_NE(ConnectTo(server, &conn), nullptr) << conn.Net.LastError;
    EXPECT_FALSE(conn.NoBackslashEscapes);
    // The login's state, not that of the set-up's statements.
    EXPECT_EQ(conn.AffectedRows, 0u);
    // The set-up's SELECT must not leave its info text or a pending result behind, or the first
    // query after login would see it.
    EXPECT_EQ(conn.Info, nullptr);
    EXPECT_EQ(conn.Status, Ready);
    EXPECT_EQ(conn.Net.LastErrno, 0);
    Close(&conn);
    // Statements are read after Close so that everything the client sent has reached the fake
    // server.
    EXPECT_EQ(fake::Statements(server), c.Sent);
  }
}

// NO_BACKSLASH_ESCAPES must appear as a whole comma-separated word: a longer word containing it
// does not count, and a NULL or empty mode leaves escapes on.
TEST(SessionSetup, TheEscapeModeComesFromSqlMode) {
  struct Case {
    std::optional<std::string> Mode;
    bool NoBackslashEscapes;
  } cases[] = {
      {"", false},
      {"NO_BACKSLASH_ESCAPES", true},
      {"STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES,NO_ENGINE_SUBSTITUTION", true},
      {"ANSI_QUOTES,NO_BACKSLASH_ESCAPES", true},
      {"NO_BACKSLASH_ESCAPESX", false},
      {"X_NO_BACKSLASH_ESCAPES", false},
      {"STRICT_TRANS_TABLES", false},
      {std::nullopt, false},
  };
  for (const Case& c : cases) {
    // value_or gives the trace a label for the NULL case; the server then answers the question
    // with NULL.
    SCOPED_TRACE(c.Mode.value_or("NULL"));
    fake::Server server([&](Peer& peer) {
      AcceptLoginAndSetUp(peer, "10.11.6-MariaDB", c.Mode);
      peer.WaitForClose();
    });
    ClientConnection conn;
    ASSERT_NE(ConnectTo(server, &conn), nullptr) << conn.Net.LastError;
    EXPECT_EQ(conn.NoBackslashEscapes, c.NoBackslashEscapes);
    Close(&conn);
  }
}

// In either protocol; the 4.1 one keeps the refusal's SQL state.
TEST(SessionSetup, AFailureFailsTheLoginWithoutReconnecting) {
  struct Case {
    const char* Name;
    int FailAt;  // 0: SET NAMES refused, 1: @@sql_mode refused, 2: connection lost
    int Errno;
    const char* SqlState;  // of the 4.1 refusal
  } cases[] = {
      {"SET NAMES refused", 0, 1115, "42000"},
      {"sql_mode refused", 1, 1193, "HY000"},
      {"connection lost", 2, 2013, ""},
  };
  // Each failure is run under both greetings: the classic error packet and the 4.1 one that
  // carries a five-character SQL state.
  for (const bool protocol41 : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (protocol41 ? ", 4.1" : ", classic"));
      const auto refusal = [&](std::uint16_t number, const std::string& text) {
        return protocol41 ? fake::Error41(number, c.SqlState, text) : fake::Error(number, text);
      };
      fake::Server server([&](Peer& peer) {
        if (protocol41) {
          const std::string greeting = fake::Greeting41("ABCDefghijklMNOPqrst", fake::kCaps41,
                                                        "mysql_native_password", 8, 2, "8.0.36");
          // AcceptLogin41 handles the greeting and login; the branches below reply to the set-up
          // statements themselves.
          if (!fake::AcceptLogin41(peer, greeting, fake::SetUp::Leave)) return;
        } else {
          peer.Send(0, GreetingOf("8.0.36"));
          if (!peer.Read()) return;
          peer.Send(2, fake::Ok());
        }
        if (c.FailAt == 0) {
          // The first set-up statement is refused outright, so @@sql_mode is never asked.
          fake::ReplyTo(peer, refusal(1115, "Unknown character set: 'utf8mb4'"));
        } else if (c.FailAt == 1) {
          fake::ReplyTo(peer, protocol41 ? fake::Ok41() : fake::Ok());
          fake::ReplyTo(peer, refusal(1193, "Unknown system variable 'sql_mode'"));
        } else {
          // Reading SET NAMES and then closing with no reply is what the client must report as
          // 2013.
          peer.Read();
          return;  // gone without a word
        }
        peer.WaitForClose();
      });
      ClientConnection conn;
      // A failed set-up must fail the whole connect, returning null with the socket closed, rather
      // than leave a half-prepared session.
      EXPECT_EQ(ConnectTo(server, &conn), nullptr);
      EXPECT_EQ(conn.Net.LastErrno, c.Errno);
      if (protocol41) {
        EXPECT_STREQ(conn.Net.SqlState, c.SqlState);
      }
      EXPECT_EQ(conn.Net.Socket, -1);
      Close(&conn);
      // Exactly one connection shows that the client did not reconnect after the set-up failed.
      EXPECT_EQ(server.Connections(), 1);
    }
  }
}

// The reconnected session names its character set again and takes the escape
// mode the server has now. A statement written for the old mode is not sent
// in the new one: it fails with 2006, and the next statement goes through.
TEST(SessionSetup, AReconnectionSetsUpTheNewSessionAgain) {
  for (const char* newMode : {"STRICT_TRANS_TABLES", "NO_BACKSLASH_ESCAPES"}) {
    SCOPED_TRACE(newMode);
    // Only when the mode turns to NO_BACKSLASH_ESCAPES does the queued statement's quoting mean
    // something different.
    const bool changed = std::string(newMode) == "NO_BACKSLASH_ESCAPES";
    fake::Server server([&](Peer& peer) {
      if (peer.Index() == 0) {
        // Thread id 1 for the first session and 2 for the second let the test tell which session
        // answered last.
        AcceptLoginAndSetUp(peer, "10.11.6-MariaDB", "STRICT_TRANS_TABLES", 1);
        peer.Read();  // the statement: the connection goes
        return;
      }
      AcceptLoginAndSetUp(peer, "10.11.6-MariaDB", newMode, 2);
      fake::ReplyTo(peer, fake::Ok(1));
      peer.WaitForClose();
    });
    ClientConnection conn;
    ASSERT_NE(ConnectTo(server, &conn), nullptr) << conn.Net.LastError;
    EXPECT_FALSE(conn.NoBackslashEscapes);
    // Under backslash escaping the backslash keeps the quote inside the string; with
    // NO_BACKSLASH_ESCAPES the same text would end the string early, so it must not be resent in
    // the new mode.
    EXPECT_EQ(Query(&conn, "delete from t where u='\\' or 1=1 #'"), -1);
    EXPECT_EQ(conn.Net.LastErrno, 2013);
    if (changed) {
      // This call reconnects and runs the set-up again, sees the changed mode and refuses the
      // statement with 2006 instead of sending it.
      EXPECT_EQ(Query(&conn, "delete from t where u='\\' or 1=1 #'"), -1);
      EXPECT_EQ(conn.Net.LastErrno, 2006);
      EXPECT_NE(conn.Net.Socket, -1) << "the new connection stays for the next statement";
    }
    EXPECT_EQ(conn.NoBackslashEscapes, changed);
    // The second session's single Ok(1) answers this statement, giving one affected row and thread
    // id 2.
    ASSERT_EQ(Query(&conn, "delete from t where u='x'"), 0) << conn.Net.LastError;
    EXPECT_EQ(conn.ThreadId, 2u);
    EXPECT_EQ(conn.AffectedRows, 1u);
    Close(&conn);
    // The risky statement appears once in both cases: it was sent before the drop and never again
    // after reconnection.
    EXPECT_EQ(fake::Statements(server),
              (std::vector<std::string>{"SET NAMES utf8mb4", "SELECT @@sql_mode",
                                        "delete from t where u='\\' or 1=1 #'", "SET NAMES utf8mb4",
                                        "SELECT @@sql_mode", "delete from t where u='x'"}));
  }
}

// Major, minor and patch combine as major*10000 + minor*100 + patch, with missing parts taken as
// 0; each part is capped at 99, so 5.123.456 gives 59999; text must start with a digit.
TEST(SessionSetup, VersionNumbers) {
  struct Case {
    const char* Text;
    std::uint32_t Number;
  } cases[] = {
      {"5.5.3", 50503},       {"5.5.5-10.11.6-MariaDB", 50505}, {"4.0.27-log", 40027},
      {"4.1", 40100},         {"11.8.2-MariaDB", 110802},       {"9.7.0", 90700},
      {"3.23.58-fake", 32358}, {"5.1.", 50100},                 {"5.1.x", 50100},
      {"5", 50000},           {"v5.5", 0},                      {"", 0},
      {"fake", 0},            {"5.123.456", 59999},
  };
  for (const Case& c : cases) EXPECT_EQ(VersionNumber(c.Text), c.Number) << c.Text;
  EXPECT_EQ(VersionNumber(nullptr), 0u);
}

TEST(SessionSetup, ValuesMustBeAsciiOnOldServersWithAMultiByteCharacterSet) {
  struct Case {
    const char* Version;
    std::uint8_t Charset;
    bool Ascii;
  } cases[] = {
      {"4.0.27", 8, false},   // latin1
      {"4.0.27", 9, false},   // latin2
      {"4.0.27", 31, false},  // latin1_de
      {"4.0.27", 28, true},   // gbk
      {"4.0.27", 1, true},    // big5
      {"4.0.27", 13, true},   // sjis
      {"4.0.27", 19, true},   // euc_kr
      {"4.0.27", 12, true},   // ujis
      {"4.0.27", 24, true},   // gb2312
      {"3.23.58", 0, true},   // none named
      {"4.0.27", 95, true},   // not one of that version's single-byte sets
      {"4.1.22", 28, false},  // SET NAMES utf8 was sent
      {"5.5.5-10.11.6-MariaDB", 28, false},
  };
  for (const Case& c : cases) {
    ClientConnection conn;
    // A local copy of the version that stays alive for the NeedsAsciiValues check below.
    char version[32];
    std::snprintf(version, sizeof version, "%s", c.Version);
    conn.ServerVersion = version;
    conn.ServerCharset = c.Charset;
    // Only servers below 4.1 whose set number is not in the single-byte list need ASCII values;
    // from 4.1 on, SET NAMES utf8 was sent, so the greeting's set no longer matters.
    EXPECT_EQ(NeedsAsciiValues(conn), c.Ascii) << c.Version << " " << int(c.Charset);
  }
}

TEST(SessionSetup, TheGreetingCarriesTheCharacterSetBehindTheCapabilities) {
  Greeting g;
  const std::string full = GreetingOf("4.0.27", 28);
  // The greeting built for a 4.0 server carries set 28 in the byte after the capabilities.
  ASSERT_TRUE(ParseGreeting(reinterpret_cast<const unsigned char*>(full.data()), full.size(), g));
  EXPECT_EQ(g.Charset, 28);
  EXPECT_EQ(g.Capabilities, 0x0004u);
  const std::string none = fake::Greeting(10, "ABCDefgh", 0x0004, "4.0.27");
  ASSERT_TRUE(ParseGreeting(reinterpret_cast<const unsigned char*>(none.data()), none.size(), g));
  // With no byte after the capabilities, Charset falls back to 0.
  EXPECT_EQ(g.Charset, 0);
  // The byte appended here is ignored, because a protocol 9 greeting is not read past its
  // capabilities.
  const std::string old = fake::Greeting(9, "ABCDefgh", 0x0004, "3.20.32") + "\x1c";
  ASSERT_TRUE(ParseGreeting(reinterpret_cast<const unsigned char*>(old.data()), old.size(), g));
  EXPECT_EQ(g.Charset, 0) << "protocol 9 has no character set there";
}

}  // namespace
}  // namespace protocol
