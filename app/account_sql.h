// Every statement the program sends about accounts: the list's query, the
// existence check, INSERT, UPDATE and DELETE on table `user`, and the two
// statements that make the server reload its privilege tables; and the test
// whether a record's values can enter a statement at all.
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

// "select * from user" / "order by user,host" / "limit 1000": one row more
// than the table holds (platform::kListRowLimit).
SqlLines ListUsersSql();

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
