/*
 * Wraps one protocol connection as a session that sends statements built from lines and turns
 * failures into exceptions. Create connects and keeps the session only on success; Execute joins
 * SQL, checks it and sends it; GetData wraps the stored result. Each raising path ends in
 * RaiseError, which formats the connection's last error number and ErrorText and lets
 * RaiseForNumber pick the class.
 */
#include "session/mysql.h"

#include "session/exceptions.h"
#include "session/mysql_data.h"

#include "platform/limits.h"
#include "platform/safe_text.h"

#include <cstdio>
#include <unistd.h>

namespace clsMySQL {
namespace {

// Only %d and %s are replaced, wherever they occur; any other character, a lone % included, is
// copied. "MySQL:%d %s" with 1045 and "Access denied" gives "MySQL:1045 Access denied".
std::string Format(const char* format, int number, const char* text) {
  // The formats hold one %d and one %s, in this order.
  std::string out;
  for (const char* p = format; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == 'd') {
      out += std::to_string(number);
      ++p;
    } else if (p[0] == '%' && p[1] == 's') {
      out += text;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace

// ErrorText points into Connection's error buffer, so it shows the latest error text and lives
// exactly as long as the session.
MySQL::MySQL() : ErrorText(Connection.Net.LastError) {}

std::unique_ptr<MySQL> MySQL::Create(const std::string& host, const std::string& user,
                                     const std::string& password, std::uint32_t port,
                                     const std::string& socketPath, std::string* failure,
                                     const protocol::SecurityOptions& security) {
  std::unique_ptr<MySQL> session(new MySQL());
  session->Security = security;
  // An empty SocketPath is passed as null.
  if (protocol::RealConnect(&session->Connection, host.c_str(), user.c_str(), password.c_str(),
                            port, socketPath.empty() ? nullptr : socketPath.c_str(), 0,
                            &session->Security) == nullptr) {
    // The message is taken while the session still exists; returning null then destroys it, and
    // its destructor closes the connection.
    if (failure != nullptr) *failure = session->ErrorMessage("MySQL:%d %s");
    return nullptr;
  }
  return session;
}

MySQL::~MySQL() { protocol::Close(&Connection); }

bool MySQL::SelectDatabase(const std::string& name) {
  int result = protocol::SelectDb(&Connection, name.c_str());
  if (result == 0) return true;
  // A negative result raises; a positive one returns false without raising.
  if (result < 0) RaiseError("MySQL:%d %s");
  return false;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    // Every line, the last included, is followed by one blank: {"SELECT *", "FROM t"} becomes
    // "SELECT * FROM t ".
    text += ' ';
  }
  return text;
}

std::string MySQL::JoinedStatement() const { return JoinLines(SQL); }

LiteralRules LiteralsOf(const protocol::ClientConnection& connection) {
  LiteralRules rules;
  rules.Mode = connection.NoBackslashEscapes ? EscapeMode::QuotesOnly : EscapeMode::Backslash;
  rules.AsciiOnly = protocol::NeedsAsciiValues(connection);
  return rules;
}

LiteralRules MySQL::Literals() const { return LiteralsOf(Connection); }

bool MySQL::Execute() {
  if (SQL.empty()) return false;
  std::string text = JoinedStatement();
  // The engine takes the statement up to its terminator: a NUL byte would
  // cut it short.
  if (text.find('\0') != std::string::npos) {
    throw EMySQL("statement not sent: it holds a NUL byte");
  }
  if (text.size() > platform::kMaxStatementBytes) {
    throw EMySQL("statement not sent: " + std::to_string(text.size()) + " bytes, more than " +
                 std::to_string(platform::kMaxStatementBytes));
  }
  if (protocol::Query(&Connection, text.c_str()) == -1) RaiseError("MySQL:%d %s");
  return true;
}

std::unique_ptr<MySQLData> MySQL::GetData() {
  std::unique_ptr<MySQLData> data = MySQLData::Create(protocol::StoreResult(&Connection));
  if (data) return data;
  // The server's text may hold anything; the terminal gets none of its
  // control characters.
  std::string line = platform::SafeText(ErrorText) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  // RaiseError never returns, so no return statement follows it.
  RaiseError("MySQL:%d:Unknown Error:%s");
}

std::string MySQL::ErrorMessage(const char* format) const {
  const int number = static_cast<int>(Connection.Net.LastErrno);
  // Client numbers 2000 to 2014 always use "MySQL:%d:%s", whatever format the caller passed; 2003
  // gives "MySQL:2003:" followed by the text.
  if (number >= 2000 && number <= 2014) format = "MySQL:%d:%s";
  return Format(format, number, ErrorText);
}

void MySQL::RaiseError(const char* format) {
  RaiseForNumber(static_cast<int>(Connection.Net.LastErrno), ErrorMessage(format));
}

}  // namespace clsMySQL
