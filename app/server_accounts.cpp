#include "app/server_accounts.h"

#include "app/account_sql.h"
#include "app/field_limits.h"
#include "app/program.h"
#include "platform/limits.h"
#include "session/clsMySQL.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>

namespace app {
namespace {

// The first version with information_schema.
constexpr std::uint32_t kFirstVersionWithSchema = 50002;

// Rows of a statement that returns them.
std::unique_ptr<clsMySQL::MySQLData> Rows(SqlLines lines) {
  Session->SQL = std::move(lines);
  Session->Execute();
  return Session->GetData();
}

// Column names compare without regard to case, as the server compares them.
bool SameName(std::string_view a, const char* b) {
  return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

// A length the server reports, within what the program takes; Fallback when
// there is none.
int LengthOr(std::optional<std::string_view> text, int fallback) {
  if (!text) return fallback;
  unsigned long long n = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), n);
  if (error != std::errc() || end != text->data() + text->size() || n == 0) return fallback;
  return static_cast<int>(std::min<unsigned long long>(n, platform::kMaxValueBytes));
}

}  // namespace

void LearnServerAccounts() {
  Limits = FieldLimits{};
  if (protocol::VersionNumber(Session->Connection.ServerVersion) < kFirstVersionWithSchema) return;
  std::unique_ptr<clsMySQL::MySQLData> columns = Rows(UserColumnsSql());
  for (; !columns->Eof(); columns->Next()) {
    const std::string_view name = columns->ValueBytesByName("Name").value_or("");
    if (SameName(name, "Host")) Limits.Host = LengthOr(columns->ValueBytesByName("Length"), Limits.Host);
    if (SameName(name, "User")) Limits.User = LengthOr(columns->ValueBytesByName("Length"), Limits.User);
  }
}

}  // namespace app
