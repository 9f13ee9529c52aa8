#include "protocol/session_setup.h"

#include "protocol/commands.h"
#include "protocol/connection.h"
#include "protocol/result_set.h"

#include <cstring>
#include <string_view>

namespace protocol {
namespace {

// The sql_mode flag by which a backslash in a literal is an ordinary
// character.
constexpr std::string_view kNoBackslashEscapes = "NO_BACKSLASH_ESCAPES";

// True when the comma-separated list Modes names Mode.
bool NamesMode(std::string_view modes, std::string_view mode) {
  while (!modes.empty()) {
    const std::size_t comma = modes.find(',');
    if (modes.substr(0, comma) == mode) return true;
    if (comma == std::string_view::npos) break;
    modes.remove_prefix(comma + 1);
  }
  return false;
}

// Reads @@sql_mode. False when the statement fails.
bool ReadEscapeMode(ClientConnection* c) {
  if (Query(c, "SELECT @@sql_mode") != 0) return false;
  ResultSet* result = StoreResult(c);
  if (result == nullptr) return false;
  c->NoBackslashEscapes = false;
  char** row = FetchRow(result);
  if (row != nullptr && result->FieldCount > 0 && row[0] != nullptr) {
    const std::string_view modes(row[0], ValueLength(row, 0, result->FieldCount));
    c->NoBackslashEscapes = NamesMode(modes, kNoBackslashEscapes);
  }
  FreeResult(result);
  return true;
}

}  // namespace

std::uint32_t VersionNumber(const char* version) {
  const auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
  if (version == nullptr || !digit(*version)) return 0;
  std::uint32_t parts[3] = {0, 0, 0};
  const char* p = version;
  for (std::uint32_t& part : parts) {
    for (; digit(*p); ++p) {
      if (part < 1000) part = part * 10 + static_cast<std::uint32_t>(*p - '0');
    }
    if (p[0] != '.' || !digit(p[1])) break;
    ++p;
  }
  const auto upTo = [](std::uint32_t n, std::uint32_t most) { return n < most ? n : most; };
  return upTo(parts[0], 999) * 10000 + upTo(parts[1], 99) * 100 + upTo(parts[2], 99);
}

bool SetUpSession(ClientConnection* connection) {
  ClientConnection* c = connection;
  const std::uint32_t version = VersionNumber(c->ServerVersion);
  if (version < kFirstVersionWithCharsets) return true;

  const std::uint32_t affectedRows = c->AffectedRows;
  const std::uint32_t insertId = c->InsertId;
  // A failure here fails the login; reconnecting from inside it would only
  // start the same login again.
  const bool autoReconnect = c->AutoReconnect;
  c->AutoReconnect = false;
  const char* names =
      version >= kFirstVersionWithUtf8mb4 ? "SET NAMES utf8mb4" : "SET NAMES utf8";
  const bool done = Query(c, names) == 0 && ReadEscapeMode(c);
  c->AutoReconnect = autoReconnect;
  c->AffectedRows = affectedRows;
  c->InsertId = insertId;
  c->Info = nullptr;
  return done;
}

bool NeedsAsciiValues(const ClientConnection& connection) {
  if (VersionNumber(connection.ServerVersion) >= kFirstVersionWithCharsets) return false;
  // The character set numbers of the servers before 4.1: 1 to 31, of which
  // these are multi-byte.
  switch (connection.ServerCharset) {
    case 1:   // big5
    case 12:  // ujis
    case 13:  // sjis
    case 19:  // euc_kr
    case 24:  // gb2312
    case 28:  // gbk
      return true;
    default:
      return connection.ServerCharset < 2 || connection.ServerCharset > 31;
  }
}

}  // namespace protocol
