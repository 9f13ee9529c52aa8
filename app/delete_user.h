// Deleting an account after the operator confirmed it.
#pragma once

namespace app {

// Deletes the user of slot Index (1 to UserCount) on the server and from the
// table. The program's own login account (the configured Host and User,
// compared exactly) is refused with an ErrorBox, and so is a user whose host
// or name cannot enter a statement (UnsendableValue: a NUL byte, say), with
// the reason. Otherwise a "[delete user]"
// window asks for confirmation: Y (or y) sends the DELETE and the reload of
// the privileges and closes the gap in the table (the following users move
// down one slot, UserCount goes down by one); N, n or Esc sends nothing.
// True when deleted. Restores the screen beneath its window. Server errors
// raise the session's exceptions, with the window still on the screen.
// False at once for a slot that holds no user.
bool DeleteUser(int index);

}  // namespace app
