// Deleting an account after the operator confirmed it.
#pragma once

namespace app {

// Deletes the user of slot Index (1 to UserCount) on the server and from the
// table, after confirmation. True when deleted; the following users have
// then moved down one slot. Restores the screen beneath its window.
bool DeleteUser(int index);

}  // namespace app
