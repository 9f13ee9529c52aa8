// Every statement with which the program changes accounts on the server:
// the existence check, INSERT, UPDATE and DELETE on table `user`, and the
// two statements that make the server reload its privilege tables.
//
// A statement is a list of lines, as the session's SQL list takes them
// (MySQL::Execute joins them, each followed by one blank). Every value of a
// record, the texts and the Y/N privilege values alike, enters a line only
// as the literal that EscapeString makes of it.
#pragma once

#include "app/user_record.h"

#include <string>
#include <vector>

namespace app {

using SqlLines = std::vector<std::string>;

// "select * from user where" / "host=" Lit(Host) / "and user=" Lit(User).
SqlLines ExistenceCheckSql(const UserRecord& rec);

// "insert into user values (" with the seventeen values in the column order
// of the classic table: Host, User, password(Password) and the fourteen
// privileges, then ")". Names no columns.
SqlLines InsertUserSql(const UserRecord& rec);

// "update user set" all fourteen privileges "where host=" ... "and user=" ...;
// with a "password=password(...)," line first when Password differs from
// PreviousPassword (compared exactly).
SqlLines UpdateUserSql(const UserRecord& rec, const std::string& previousPassword);

// "delete from user where" / "host = " Lit(Host) / "and user = " Lit(User).
SqlLines DeleteUserSql(const std::string& host, const std::string& user);

// "flush tables user", then "flush privileges": two statements of one line.
SqlLines FlushTablesSql();
SqlLines FlushPrivilegesSql();

}  // namespace app
