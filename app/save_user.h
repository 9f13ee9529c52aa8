// Writing one account of the user table to the server.
#pragma once

namespace app {

// Writes the record of slot Index (1 to UserCount) to the server's table
// `user`: asks whether a row with its host and user name exists (the rows
// become CurrentData), then sends an INSERT or an UPDATE (with the password
// only when it differs from EditBackup's), then ReloadPrivileges. The table
// in memory is left as it is. Any failure raises the session's exception;
// statements sent before it stay in effect. Precondition: the record's
// values pass UnsendableValue with its password (the edit dialog checks).
void SaveUser(int index);

// Makes the server reload its privilege tables: "flush tables user", then
// "flush privileges".
void ReloadPrivileges();

}  // namespace app
