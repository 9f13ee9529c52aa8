// The longest values the server takes for an account, in characters.
#pragma once

namespace app {

// Host and User: the lengths of the server's Host and User columns; the
// password: the longest the program sends. The defaults are those of the
// classic table (char(60) and char(16)) and 255 for the password.
struct FieldLimits {
  int Host = 60;
  int User = 16;
  int Password = 255;
};

// The limits the edit dialog checks before saving (app/edit_dialog.h): the
// defaults until LearnServerAccounts (app/server_accounts.h) reads the
// lengths of the session's server's columns.
extern FieldLimits Limits;

}  // namespace app
