// Deleting an account after the operator confirmed it.
#pragma once

namespace app {

// Deletes the user of slot Index (1 to UserCount) on the server and from the
// table. The program's own login account (IsOwnAccount: the configured Host
// and User on the classic table, CURRENT_USER() on the others) is refused
// with an ErrorBox, and so are a system account (IsSystemAccount) and a user
// whose host or name cannot enter a statement (UnsendableValue: a NUL byte,
// say), with the reason. Otherwise a "[delete user]" window asks for
// confirmation: Y (or y) sends the DELETE and the reload of the privileges
// (the classic table) or DROP USER, DROP ROLE for a role (the others), and
// closes the gap in the table (the following users move down one slot,
// UserCount goes down by one); N, n or Esc sends nothing. True when the
// table changed: deleted, or, when the server refused the DROP (its message
// shown in an ErrorBox), loaded again. Restores the screen beneath its
// window. Other server errors raise the session's exceptions, with the
// window still on the screen. False at once for a slot that holds no user.
bool DeleteUser(int index);

}  // namespace app
