// What the session's server keeps about accounts, learned once per session
// right after login: which statements its accounts take, how long its Host
// and User columns are, and which account the session is logged in as.
#pragma once

#include "app/account_sql.h"
#include "app/user_record.h"

#include <string>

namespace app {

struct ServerAccounts {
  // Classic when mysql.user is a base table of exactly the seventeen columns
  // Host, User, Password and the fourteen privileges (in this order, names
  // compared without regard to case); else MariaDB when it has MariaDB's
  // is_role column; else MySQL.
  AccountPath Path = AccountPath::Classic;
  // The account the session is logged in as, as the server matched it
  // (CURRENT_USER(), split at its last '@'): a login through a wildcard host
  // names the wildcard. Empty on the classic path.
  std::string OwnHost;
  std::string OwnUser;
};

// What LearnServerAccounts found; the classic path until then.
extern ServerAccounts Accounts;

// Reads from information_schema what mysql.user is and the lengths of its
// Host and User columns, sets Accounts and Limits (app/field_limits.h; a
// column the server reports no length for keeps its default), and on the
// account paths asks for CURRENT_USER(). A server older than 5.0, which has
// no information_schema, is taken as the classic table with its limits.
// Precondition: Session is open and database `mysql` current. Server errors
// raise the session's exceptions.
void LearnServerAccounts();

// True for an account the server itself owns and needs, which the program
// neither edits nor deletes: MariaDB's mariadb.sys@localhost (it owns the
// mysql.user view), MySQL's mysql.sys, mysql.session and mysql.infoschema
// at localhost. None on the classic path.
bool IsSystemAccount(const UserRecord& rec);

// The message for a system account that cannot be What ("edited",
// "deleted").
std::string SystemAccountMessage(const UserRecord& rec, const char* what);

// True when Rec is the account Host and User name on the session's server:
// the user names compared exactly; the hosts exactly on the classic path,
// else without regard to the case of ASCII letters (CREATE USER keeps host
// names in lower case, and MySQL compares them so).
bool SameAccount(const UserRecord& rec, const std::string& host, const std::string& user);

// True for the account the program is logged in with: on the classic path
// the configured host and user name, else the one CURRENT_USER() named
// (compared exactly).
bool IsOwnAccount(const UserRecord& rec);

}  // namespace app
