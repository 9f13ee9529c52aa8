// The user edit dialog: host, user name and password fields and the
// fourteen privilege flags of one account.
#pragma once

namespace app {

// Edits the record of slot Index (1 to UserCount); IsNew for a record that
// AddUser has just put into the last slot. True when the user was saved (the
// table has then been loaded again), false when the operator cancelled (the
// record is then as it was). Closes its window, restoring the screen beneath.
bool EditUser(int index, bool isNew);

}  // namespace app
