// The session: the application's one handle on the database server.
#pragma once

#include "protocol/protocol.h"
#include "session/escape_string.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace clsMySQL {

class MySQLData;

// How Connection reads literals now: its escape mode, and whether its
// character set needs ASCII values.
LiteralRules LiteralsOf(const protocol::ClientConnection& connection);

// Lines joined into one statement as Execute sends them: each line followed
// by one blank. Nothing is cut: a literal always reaches the server whole.
std::string JoinLines(const std::vector<std::string>& lines);

// One connection to the server, the statement to send next as a list of
// lines, and the rule that turns a failed operation into an exception of the
// EMySQL family. Not copyable; used by one thread.
class MySQL {
 public:
  // Connects and logs in with Host, User and Password (texts of at most 255
  // characters, possibly empty), at Port (0: the default port) or, for the
  // local host, at SocketPath (empty: the default path), protecting what it
  // sends as Security says (TLS, the server's public key; kept for
  // reconnections). Null when the connection cannot be opened; nothing is
  // raised then, and Failure (when given) receives the reason in the form
  // of the exceptions' messages, for example "MySQL:1045 Access denied for
  // user ..." or "MySQL:2003:Can't connect to MySQL server on ...".
  static std::unique_ptr<MySQL> Create(const std::string& host, const std::string& user,
                                       const std::string& password, std::uint32_t port = 0,
                                       const std::string& socketPath = "",
                                       std::string* failure = nullptr,
                                       const protocol::SecurityOptions& security = {});

  // Tells the server to quit and closes the connection.
  virtual ~MySQL();
  MySQL(const MySQL&) = delete;
  MySQL& operator=(const MySQL&) = delete;

  // Makes database Name current. True on success; a failure raises.
  bool SelectDatabase(const std::string& name);

  // Sends the lines of SQL as one statement (JoinLines). False, with nothing
  // sent, when SQL is empty; a failure raises. A statement that holds a NUL
  // byte or is longer than platform::kMaxStatementBytes is not sent: it
  // raises EMySQL (the application's values never make one, see
  // CheckLiteral). SQL is left as it is.
  bool Execute();

  // The rows of the statement just executed, owned by the caller. Raises when
  // the statement returned no rows (the connection's error text is written
  // to standard output first, through platform::SafeText).
  std::unique_ptr<MySQLData> GetData();

  // The statement joined as Execute sends it.
  std::string JoinedStatement() const;

  // How the connection reads literals now: its escape mode, and whether its
  // character set needs ASCII values. Asked afresh for every statement, since
  // a reconnection may change it.
  LiteralRules Literals() const;

  // The connection's last error as an exception's message: "MySQL:%d:%s"
  // for the client's numbers 2000 to 2014, Format for every other number.
  std::string ErrorMessage(const char* format) const;

  // How the connection protects what it sends (the record points at it).
  protocol::SecurityOptions Security;
  // The engine's connection record. The application reads AffectedRows.
  protocol::ClientConnection Connection{};
  // The last error text inside Connection.
  const char* ErrorText = nullptr;
  // The statement to send next, one line per entry.
  std::vector<std::string> SQL;

 private:
  MySQL();
  // Throws the exception for the connection's last error; Format is used for
  // numbers outside the client range 2000 to 2014.
  [[noreturn]] void RaiseError(const char* format);
};

}  // namespace clsMySQL
