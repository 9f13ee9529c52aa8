// The accounts in memory: a copy of the server's table `user`, loaded at
// start-up and after every save, in the server's user-then-host order.
#pragma once

#include "app/user_record.h"

#include <array>
#include <memory>
#include <string>

namespace clsMySQL {
class MySQLData;
}

namespace app {

// Capacity of the table: 999 users, not 1000.
inline constexpr int MaxUsers = 999;

// Slots 1 to UserCount hold a record each; slot 0 and the slots above
// UserCount hold none. Slot numbers are how the dialogs name a user.
extern std::array<std::unique_ptr<UserRecord>, MaxUsers + 1> Users;
extern int UserCount;

// The rows of the last statement that returned rows, or null.
extern std::unique_ptr<clsMySQL::MySQLData> CurrentData;

// Sends the list's query for the session's server (ListUsersSql with
// Accounts.Path) and refills the table from its rows (the first 999).
// Server errors raise the session's exceptions.
void LoadUsers();

// Replaces CurrentData by the rows of the statement just executed.
void TakeResult();

// Releases every record, last to first; UserCount becomes 0.
void ReleaseUsers();

// The slot of the first account that Host and User name (SameAccount: on
// the classic table exactly, case mattering; on the others the host without
// regard to ASCII case), or 0 when the table holds none.
int FindUser(const std::string& host, const std::string& user);

}  // namespace app
