// Plays arbitrary bytes as the server's side of a whole session: greeting
// (classic or 4.1), the SSL request and a TLS handshake that fails, the
// login's exchange with every authentication method (replies, switch
// requests, more data, public keys, salts), the session's set-up, the reply to selecting a database, a
// statement's result header, descriptions and rows (with or without EOF
// packets), and whatever a reconnection reads. The client walks every result
// it stores, so that a text that is not terminated or lies outside its memory
// shows up under AddressSanitizer. The first result is then loaded as the
// account list is, and every statement the program would build from its
// records is read back as the server would read it: each value exactly one
// literal, or the record refused.
//
// Input: byte 0 chooses the login (bit 0: a password, bit 1: a user name,
// bit 2: TCP instead of the local socket, bit 3: TLS required (else
// disabled: the scripted server speaks no TLS, and a handshake with it only
// fails), bit 4: ask the server for its public key, bit 5: a public key file
// that is not there); then the server's chunks, each a 2-byte little-endian
// length and its bytes (see scripted_peer.h).
#include "fuzz/scripted_peer.h"
#include "platform/safe_text.h"
#include "platform/utf8.h"
#include "protocol/protocol.h"
#include "session/mysql_data.h"
#include "tests/support/statement_check.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void WalkResult(protocol::ResultSet* r) {
  using namespace protocol;
  FieldSeek(r, 0);
  std::uint32_t fields = 0;
  while (FieldInfo* f = FetchField(r)) {
    Check(f->Name != nullptr && f->Table != nullptr);
    (void)std::strlen(f->Name);
    (void)std::strlen(f->Table);
    ++fields;
  }
  Check(fields == r->FieldCount);

  DataSeek(r, 0);
  std::uint32_t rows = 0;
  while (char** row = FetchRow(r)) {
    for (std::uint32_t i = 0; i < r->FieldCount; ++i) {
      if (row[i] != nullptr) Check(std::strlen(row[i]) <= r->FieldList[i].MaxLength);
    }
    Check(row[r->FieldCount] != nullptr);
    ++rows;
  }
  Check(rows == r->RowCount);
  DataSeek(r, r->RowCount);
  Check(FetchRow(r) == nullptr);
}

// Text for the terminal: well-formed UTF-8 without a control character.
void CheckShown(const std::string& value) {
  const std::string shown = platform::SafeText(value);
  for (std::size_t pos = 0; pos < shown.size();) {
    const char32_t ch = platform::NextCodePoint(shown, pos);
    Check(!platform::IsEscapedByte(ch) && ch >= 0x20 && (ch < 0x7F || ch > 0x9F));
  }
}

// Every statement built from Rec in Mode, read as a server in that mode (and,
// when values must be ASCII, in gbk) would read it.
void CheckStatements(const app::UserRecord& rec, const std::string& previous,
                     clsMySQL::LiteralRules rules) {
  if (!app::UnsendableValue(rec, true, rules).empty()) return;
  app::UserRecord twin;
  std::string twinPrevious;
  sqltok::HarmlessTwin(rec, previous, twin, twinPrevious);
  const auto built = sqltok::EveryStatement(rec, previous, rules.Mode);
  const auto reference = sqltok::EveryStatement(twin, twinPrevious, rules.Mode);
  const auto escapes = rules.Mode == clsMySQL::EscapeMode::Backslash ? sqltok::Escapes::Backslash
                                                                      : sqltok::Escapes::QuotesOnly;
  for (std::size_t i = 0; i < built.size(); ++i) {
    Check(sqltok::Problem(built[i], reference[i], escapes, sqltok::Charset::Utf8).empty());
    if (rules.AsciiOnly) {
      Check(sqltok::Problem(built[i], reference[i], escapes, sqltok::Charset::Gbk).empty());
    }
  }
}

// The account list's load of Result (owned from here on) and the statements
// built from its first records, in the connection's rules and the other
// escape mode.
void LoadAccounts(protocol::ResultSet* result, const protocol::ClientConnection& c) {
  std::unique_ptr<clsMySQL::MySQLData> data = clsMySQL::MySQLData::Create(result);
  const clsMySQL::LiteralRules rules = clsMySQL::LiteralsOf(c);
  clsMySQL::LiteralRules other = rules;
  other.Mode = rules.Mode == clsMySQL::EscapeMode::Backslash ? clsMySQL::EscapeMode::QuotesOnly
                                                             : clsMySQL::EscapeMode::Backslash;
  for (int n = 0; n < 20 && !data->Eof(); ++n, data->Next()) {
    const app::UserRecord rec = app::RecordFromRow(*data);
    CheckShown(rec.Host);
    CheckShown(rec.User);
    for (const std::string& previous : {rec.Password, std::string("old")}) {
      CheckStatements(rec, previous, rules);
      CheckStatements(rec, previous, other);
    }
  }
}

void RunStatement(protocol::ClientConnection& c, const char* statement, bool accounts = false) {
  if (protocol::Query(&c, statement) != 0) return;
  protocol::ResultSet* r = protocol::StoreResult(&c);
  if (r == nullptr) return;
  WalkResult(r);
  if (accounts) {
    LoadAccounts(r, c);
    return;
  }
  protocol::FreeResult(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t options = data[0];
  scripted::Load(data + 1, size - 1);

  protocol::ClientConnection c;
  const char* user = (options & 2) != 0 ? "dov" : "";
  const char* password = (options & 1) != 0 ? "secret" : "";
  const bool tcp = (options & 4) != 0;
  protocol::SecurityOptions security;
  security.Tls = (options & 8) != 0 ? protocol::TlsMode::Required : protocol::TlsMode::Disabled;
  security.RequestServerKey = (options & 16) != 0;
  if ((options & 32) != 0) security.ServerKeyFile = "/nonexistent/dov-fuzz-public-key.pem";
  if (protocol::RealConnect(&c, tcp ? "127.0.0.1" : "localhost", user, password, 3306,
                            tcp ? nullptr : "/fuzz/mysqld.sock", 0, &security) != nullptr) {
    protocol::SelectDb(&c, "mysql");
    RunStatement(c, "select * from user order by user,host limit 1000", true);
    // A second statement: after a stored result, a refused one, or a lost
    // connection (which reconnects, reading on from the script).
    RunStatement(c, "select * from user where user='dov'");
    RunStatement(c, "flush privileges");
  }
  protocol::Close(&c);
  return 0;
}
