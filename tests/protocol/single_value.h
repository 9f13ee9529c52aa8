// Reading one value back over a connection of the tests: the statement's
// result must be a single row.
#pragma once

#include "protocol/protocol.h"

#include <cstdint>
#include <string>

namespace protocol {

// The single value of a one-row result (its last column, so that SHOW
// STATUS LIKE gives its value), "<NULL>" for NULL; or what went wrong, as
// "error: ...", "no result: ..." or "<no row>".
inline std::string Single(ClientConnection& c, const std::string& sql) {
  if (Query(&c, sql.c_str()) != 0) return std::string("error: ") + c.Net.LastError;
  ResultSet* r = StoreResult(&c);
  if (r == nullptr) return std::string("no result: ") + c.Net.LastError;
  char** row = FetchRow(r);
  const std::uint32_t last = r->FieldCount - 1;
  std::string value = row == nullptr ? "<no row>" : row[last] == nullptr ? "<NULL>" : row[last];
  FreeResult(r);
  return value;
}

}  // namespace protocol
