/*
 * Works out, once per session, which account path the server's mysql.user calls for, and answers
 * questions about accounts from that finding. LearnServerAccounts resets the global Accounts and
 * Limits, then sends up to three queries in turn through Rows. Each query's result replaces the
 * one before it. The other functions only read Accounts, so they follow the classic path until
 * LearnServerAccounts has run. Host names are compared with SameLetters on the account paths and
 * exactly on the classic one.
 */
#include "app/server_accounts.h"

#include "app/account_sql.h"
#include "app/config.h"
#include "app/field_limits.h"
#include "app/framed.h"
#include "app/program.h"
#include "app/refusal.h"
#include "platform/limits.h"
#include "session/clsMySQL.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app {
namespace {

// The first version with information_schema.
constexpr std::uint32_t kFirstVersionWithSchema = 50002;

// Rows of a statement that returns them.
std::unique_ptr<clsMySQL::MySQLData> Rows(SqlLines lines) {
  // Send comes before GetData, so the rows returned are this statement's; when the caller
  // reassigns its pointer, the earlier result is released.
  Send(std::move(lines));
  return Session->GetData();
}

// A and B the same but for the case of ASCII letters, whatever the locale:
// as the server compares column names, and host names of accounts.
bool SameLetters(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    // Only A to Z are mapped, so bytes of UTF-8 sequences compare exactly: "LocalHost" matches
    // "localhost", but an accented capital never matches its small form.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  // The sizes are checked first, so std::equal never reads past B's end.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(x) == lower(y);
         });
}

// A length the server reports, within what the program takes; Fallback when
// there is none.
int LengthOr(std::optional<std::string_view> text, int fallback) {
  if (!text) return fallback;
  unsigned long long n = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), n);
  // The text must be all digits and nonzero: "64" gives 64, while "", "64x" or "0" keep Fallback.
  // A number too large for unsigned long long fails from_chars and falls back too.
  if (error != std::errc() || end != text->data() + text->size() || n == 0) return fallback;
  // A reported length above platform::kMaxValueBytes yields that bound instead.
  return static_cast<int>(std::min<unsigned long long>(n, platform::kMaxValueBytes));
}

// The columns of the classic table, in their order.
bool IsClassicTable(const std::vector<std::string>& names) {
  // Any extra column, even one at the end, makes the table not classic.
  if (names.size() != 3 + PrivilegeCount) return false;
  if (!SameLetters(names[0], "Host") || !SameLetters(names[1], "User") ||
      !SameLetters(names[2], "Password")) {
    return false;
  }
  for (int p = 0; p < PrivilegeCount; ++p) {
    if (!SameLetters(names[static_cast<std::size_t>(3 + p)], PrivilegeColumns[p])) return false;
  }
  return true;
}

}  // namespace

ServerAccounts Accounts;

void LearnServerAccounts() {
  Accounts = ServerAccounts{};
  Limits = FieldLimits{};
  // Both resets come first, so an old server ends with the classic path and default limits, not a
  // previous session's findings.
  if (protocol::VersionNumber(Session->Connection.ServerVersion) < kFirstVersionWithSchema) return;
  std::unique_ptr<clsMySQL::MySQLData> rows = Rows(UserTableTypeSql());
  // A view, or no row at all, counts as not a base table.
  const bool baseTable = !rows->Eof() && rows->ValueBytesByName("Type") == "BASE TABLE";

  rows = Rows(UserColumnsSql());
  std::vector<std::string> names;
  for (; !rows->Eof(); rows->Next()) {
    const std::string_view name = rows->ValueBytesByName("Name").value_or("");
    names.emplace_back(name);
    // The lengths are read whatever the table turns out to be, so the classic path also gets the
    // server's Host and User lengths.
    if (SameLetters(name, "Host")) Limits.Host = LengthOr(rows->ValueBytesByName("Length"), Limits.Host);
    if (SameLetters(name, "User")) Limits.User = LengthOr(rows->ValueBytesByName("Length"), Limits.User);
  }
  // On the classic path Accounts keeps its reset values, so OwnHost and OwnUser stay empty.
  if (baseTable && IsClassicTable(names)) return;
  const bool mariadb = std::any_of(names.begin(), names.end(),
                                   [](const std::string& n) { return SameLetters(n, "is_role"); });
  Accounts.Path = mariadb ? AccountPath::MariaDB : AccountPath::MySQL;

  rows = Rows(CurrentUserSql());
  // With no row or a NULL Account, account is empty, and so are both of its parts.
  const std::string account(rows->Eof() ? "" : rows->ValueBytesByName("Account").value_or(""));
  // The split is at the last '@': "dov@%" gives user "dov" and host "%". With no '@', the whole
  // text is the user and the host is empty.
  const std::size_t at = account.rfind('@');
  Accounts.OwnUser = account.substr(0, at);
  Accounts.OwnHost = at == std::string::npos ? "" : account.substr(at + 1);
}

bool IsSystemAccount(const UserRecord& rec) {
  // The host is compared exactly, so only the lower-case "localhost" matches.
  if (rec.Host != "localhost") return false;
  switch (Accounts.Path) {
    case AccountPath::MariaDB:
      return rec.User == "mariadb.sys";
    case AccountPath::MySQL:
      return rec.User == "mysql.sys" || rec.User == "mysql.session" || rec.User == "mysql.infoschema";
    case AccountPath::Classic:
      break;
  }
  return false;
}

std::string SystemAccountMessage(const UserRecord& rec, const char* what) {
  return Framed(rec.User + "@" + rec.Host) + " belongs to the server: it cannot be " + what;
}

bool SameAccount(const UserRecord& rec, const std::string& host, const std::string& user) {
  if (rec.User != user) return false;
  if (Accounts.Path == AccountPath::Classic) return rec.Host == host;
  return SameLetters(rec.Host, host);
}

bool IsOwnAccount(const UserRecord& rec) {
  if (Accounts.Path == AccountPath::Classic) {
    // No CURRENT_USER() was read on this path, so the comparison is with the configured host and
    // user name.
    return rec.Host == Config.Host && rec.User == Config.User;
  }
  return rec.Host == Accounts.OwnHost && rec.User == Accounts.OwnUser;
}

}  // namespace app
