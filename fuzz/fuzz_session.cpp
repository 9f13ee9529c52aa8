// Plays arbitrary bytes as the server's side of a whole session: greeting
// (classic or 4.1), the login's exchange (replies, switch requests, more
// data), the reply to selecting a database, a statement's result header,
// descriptions and rows (with or without EOF packets), and whatever a
// reconnection reads. The
// client walks every result it stores, so that a text that is not
// terminated or lies outside its memory shows up under AddressSanitizer.
//
// Input: byte 0 chooses the login (bit 0: a password, bit 1: a user name,
// bit 2: TCP instead of the local socket); then the server's chunks, each a
// 2-byte little-endian length and its bytes (see scripted_peer.h).
#include "fuzz/scripted_peer.h"
#include "protocol/protocol.h"

#include <cstdint>
#include <cstring>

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

void RunStatement(protocol::ClientConnection& c, const char* statement) {
  if (protocol::Query(&c, statement) != 0) return;
  protocol::ResultSet* r = protocol::StoreResult(&c);
  if (r == nullptr) return;
  WalkResult(r);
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
  if (protocol::RealConnect(&c, tcp ? "127.0.0.1" : "localhost", user, password, 3306,
                            tcp ? nullptr : "/fuzz/mysqld.sock", 0) != nullptr) {
    protocol::SelectDb(&c, "mysql");
    RunStatement(c, "select * from user order by user,host");
    // A second statement: after a stored result, a refused one, or a lost
    // connection (which reconnects, reading on from the script).
    RunStatement(c, "select * from user where user='dov'");
    RunStatement(c, "flush privileges");
  }
  protocol::Close(&c);
  return 0;
}
