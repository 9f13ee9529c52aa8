// Writing one account of the user table to the server.
#pragma once

#include <string>

namespace app {

// Writes the record of slot Index (1 to UserCount) to the server, IsNew for
// a record the operator added; the table in memory is left as it is. Empty
// when saved; otherwise the message for the operator (ErrorBox), the
// server's table or account then being as the message says. Any failure
// not named below raises the session's exception; statements carried out
// before it stay in effect. Precondition: the record's values pass
// UnsendableValue with its password (the edit dialog checks).
//
// The classic table (Accounts.Path): asks whether a row with the record's
// host and user name exists (the rows become CurrentData), then sends an
// INSERT or an UPDATE (with the password only when it differs from
// EditBackup's), then ReloadPrivileges. When the table's character set
// cannot hold the host or the user name (the server refuses the check, the
// INSERT or the UPDATE with 1366 or 1267), nothing is changed and the
// message names the field.
//
// MariaDB and MySQL: first the account as the server has it (AccountCheckSql,
// whose rows become CurrentData; for a new account whose host or user name
// the server's columns cannot hold, the server refuses it, nothing is
// changed and the message names the field), then the account statements
// (ChangeAccountSql): for an existing account those that make EditBackup
// into the record (refused with a message when another client has dropped
// it meanwhile); for a new one, when the server does not have it yet,
// CREATE USER and the GRANT of its privileges, else those that make the
// server's account into the record (its password sent only when the
// operator typed one). No flush: they take effect at once.
// When the server refuses one (no right, a password policy, a name too
// long, ...), the statements after it are not sent, the message gives the
// server's number and text and what was already carried out, and EditBackup
// takes in what was carried out, so that a save after it sends only what
// is still to do.
std::string SaveUser(int index, bool isNew);

// Makes the server reload its privilege tables: "flush tables user", then
// "flush privileges".
void ReloadPrivileges();

}  // namespace app
