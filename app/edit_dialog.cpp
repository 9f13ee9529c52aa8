#include "app/edit_dialog.h"

namespace app {

// The dialog is not there yet: nothing is edited.
bool EditUser(int, bool) { return false; }

}  // namespace app
