// Every statement the program sends about accounts, on both paths:
// - what it asks the server about its account table, once per session;
// - the classic seventeen-column table: the list's query, the existence
//   check, INSERT, UPDATE and DELETE on table `user`, and the two statements
//   that make the server reload its privilege tables;
// - current servers: the list's query on mysql.user and the account
//   statements (CREATE USER, SET PASSWORD or ALTER USER, GRANT, REVOKE, DROP
//   USER, DROP ROLE), which take effect at once;
// and the test whether a record's values can enter a statement at all.
//
// A statement is a list of lines, as the session's SQL list takes them
// (MySQL::Execute joins them, each followed by one blank, never cutting
// one). Every value of a record, the texts and the Y/N privilege values
// alike, enters a line only as the literal that EscapeString makes of it in
// the connection's escape mode (MySQL::Literals().Mode), asked for each
// statement.
#pragma once

#include "app/user_record.h"
#include "session/escape_string.h"

#include <string>
#include <string_view>
#include <vector>

namespace app {

using SqlLines = std::vector<std::string>;
using clsMySQL::EscapeMode;

// Rows the account list asks the server for (`LIMIT`). One more than the
// table holds, so that a server with more accounts than fit can be told from
// one that fits exactly.
inline constexpr int kListRowLimit = 1000;

// Which statements the session's server takes for its accounts, chosen once
// per session (app/server_accounts.h).
enum class AccountPath {
  Classic,  // mysql.user is the classic seventeen-column table: rows are written
  MariaDB,  // account statements; SET PASSWORD ... = PASSWORD(); roles by bare name
  MySQL,    // account statements; ALTER USER ... IDENTIFIED BY; roles as 'name'@'host'
};

// What the server's mysql.user is: column "Type" ("BASE TABLE", "VIEW"),
// one row, from information_schema.
SqlLines UserTableTypeSql();

// The columns of the server's mysql.user with their lengths in characters
// (NULL for a column that is not text), in table order: columns "Name" and
// "Length" from information_schema.
SqlLines UserColumnsSql();

// The two name columns of table `user`.
enum class NameColumn { Host, User };

// "select count(*) from user where" / "host=" Lit(Value) (or "user="): the
// comparison of the existence check for one column alone. A server refuses
// it (1267) exactly when the column's character set cannot hold Value.
SqlLines ColumnTakesSql(NameColumn column, std::string_view value, EscapeMode mode);

// The account the session is logged in as, as the server matched it:
// column "Account", "user@host".
SqlLines CurrentUserSql();

// Classic: "select * from user" / "order by user,host" / "limit 1000": one
// row more than the table holds (kListRowLimit). MariaDB and
// MySQL: the same order and limit for a select of Host, User, the fourteen
// privilege columns and, as "Y" or "N", whether a password is set
// (kPasswordSetColumn: a non-empty Password or authentication_string) and
// whether the account is a role (kIsRoleColumn: MariaDB's is_role; on MySQL
// a locked account without authentication_string, as CREATE ROLE makes
// one, or one named in mysql.role_edges). Never the stored hash.
SqlLines ListUsersSql(AccountPath path = AccountPath::Classic);

// MariaDB and MySQL: the list's select for the one account Rec names (host
// and user name), with its flags as the server has them now.
SqlLines AccountCheckSql(const UserRecord& rec, AccountPath path, EscapeMode mode);

// One account statement and what it changes.
enum class AccountChange { Create, Password, Grant, Revoke, Drop };
struct AccountStatement {
  AccountChange Change;
  const char* What;  // its name for the operator: "CREATE USER", "GRANT", ...
  SqlLines Lines;
};

// The account as statements name it: Lit(User) "@" Lit(Host); a MariaDB
// role by its bare Lit(User).
std::string AccountName(const UserRecord& rec, AccountPath path, EscapeMode mode);

// The statements that make the account Start (as the dialog opened it, or
// as the server has it) into Rec, in this order, each only when something
// changed:
// - the password, when Rec's differs from Start's (SamePassword; never for
//   a role):
//   MariaDB "set password for" name "= password(" Lit(Password) ")", which
//   keeps the account's authentication method; MySQL "alter user" name
//   "identified by" Lit(Password), which keeps it too;
// - "grant" the privileges switched on "on *.* to" name, with "with grant
//   option" when Grant is among them ("grant usage" when it is the only
//   one);
// - "revoke" the privileges switched off (Grant as "grant option") "on *.*
//   from" name.
// Nothing else about the account is touched.
std::vector<AccountStatement> ChangeAccountSql(const UserRecord& rec, const UserRecord& start,
                                               AccountPath path, EscapeMode mode);

// A new user: "create user" name "identified by" Lit(Password). Its
// privileges follow as ChangeAccountSql from none.
AccountStatement CreateUserSql(const UserRecord& rec, AccountPath path, EscapeMode mode);

// "drop user" name, or "drop role" name for a role.
AccountStatement DropAccountSql(const UserRecord& rec, AccountPath path, EscapeMode mode);

// "select * from user where" / "host=" Lit(Host) / "and user=" Lit(User).
SqlLines ExistenceCheckSql(const UserRecord& rec, EscapeMode mode);

// "insert into user values (" with the seventeen values in the column order
// of the classic table: Host, User, password(Password) and the fourteen
// privileges, then ")". Names no columns.
SqlLines InsertUserSql(const UserRecord& rec, EscapeMode mode);

// "update user set" all fourteen privileges "where host=" ... "and user=" ...;
// with a "password=password(...)," line first when Password differs from
// PreviousPassword (compared exactly).
SqlLines UpdateUserSql(const UserRecord& rec, const std::string& previousPassword,
                       EscapeMode mode);

// "delete from user where" / "host = " Lit(Host) / "and user = " Lit(User).
SqlLines DeleteUserSql(std::string_view host, std::string_view user, EscapeMode mode);

// "flush tables user", then "flush privileges": two statements of one line.
SqlLines FlushTablesSql();
SqlLines FlushPrivilegesSql();

// Why a value of Rec cannot enter a statement under Rules (see
// clsMySQL::CheckLiteral), as the message for the operator, naming the first
// such field by its label in the dialog: Host, User and, when WithPassword,
// Pass. Empty when all
// can. Every record passes this test before a statement is built from it.
std::string UnsendableValue(const UserRecord& rec, bool withPassword,
                            const clsMySQL::LiteralRules& rules);

}  // namespace app
