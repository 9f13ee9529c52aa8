#include "app/delete_user.h"

namespace app {

// The delete dialog is not there yet: nothing is deleted.
bool DeleteUser(int) { return false; }

}  // namespace app
