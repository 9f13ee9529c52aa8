// Writing one account of the user table to the server.
#pragma once

#include <string>

namespace app {

// Writes the record of slot Index (1 to UserCount) to the server's table
// `user`: asks whether a row with its host and user name exists (the rows
// become CurrentData), then sends an INSERT or an UPDATE (with the password
// only when it differs from EditBackup's), then ReloadPrivileges. The table
// in memory is left as it is. Empty when saved. When the table's character
// set cannot hold the host or the user name (the server refuses the check,
// the INSERT or the UPDATE with 1366 or 1267), nothing is changed and the
// result is the message for the operator, naming the field. Any other
// failure raises the session's exception; statements sent before it stay in
// effect. Precondition: the record's values pass UnsendableValue with its
// password (the edit dialog checks).
std::string SaveUser(int index);

// Makes the server reload its privilege tables: "flush tables user", then
// "flush privileges".
void ReloadPrivileges();

}  // namespace app
