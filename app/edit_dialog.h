// The user edit dialog: host, user name and password fields and the
// fourteen privilege flags of one account.
//
// A fixed cycle of fields: Enter, Tab and Down go to the next field and
// after the last one back to the first editable field; Shift-Tab and Up go
// to the field before, and from the first one round to the last. Esc in any
// field cancels; Ctrl-S, F2 and Ctrl-Enter in any field save. F5 sets every
// privilege, F6 clears every one, F7 inverts them, F8 gives them the values
// of the configured template (USERPRIV); the privileges show the change at
// once. F1 shows the help, and so does "?" in a Y/N field (in a text field
// it is typed: host names and passwords may hold it). Host and user name
// can be edited only for a new user.
// Before saving, the dialog refuses (with an ErrorBox, staying open) a
// duplicate account, an empty host or user name, and a value longer than
// the server takes (app/field_limits.h); nothing is ever cut. A value whose
// characters the server's table cannot hold is refused the same way, once
// the server has said so (SaveUser).
#pragma once

#include "app/line_editor.h"
#include "app/user_record.h"

#include <cstdint>
#include <string>

namespace app {

// The edited record as it was when the dialog opened: it gives the record
// back on cancel, and SaveUser compares the password with it. Its password
// is cleared when the dialog closes.
extern UserRecord EditBackup;

// The record as the dialog saved it last (what the main list looks for in
// the table loaded again), without its password.
extern UserRecord LastSaved;

// Edits the record of slot Index (1 to UserCount) in place; IsNew for a
// record that AddUser has just put into the last slot. A role's dialog has
// no password field. True when the table was loaded again: the user was
// saved (SaveUser), or the server refused a save (its message shown in an
// ErrorBox, the dialog staying open with the values as typed) and the
// dialog was then left either way. False when the operator cancelled
// without such a refusal (the record is then as it was and nothing was
// sent). Closes its window, restoring the screen beneath. Other server
// errors raise the session's exceptions, with the dialog still on the
// screen. False at once for a slot that holds no user, and, after an
// ErrorBox that says why, for a system account (IsSystemAccount) and for an
// existing user whose host or name cannot enter a statement
// (UnsendableValue). A save whose values cannot enter a statement is
// refused the same way, and editing goes on. The empty host or user name and
// a duplicate (IsDuplicate) are refused for a new account, and for an
// existing one on the classic path.
bool EditUser(int index, bool isNew);

// Edits one Y/N value at window-relative (X, Y): Y or y sets it, N or n
// clears it, the blank toggles it; the keys that leave a field end
// (FieldExit; Esc gives back Value), other keys go to DialogKeys with the
// value as edited so far. Shown in EditAttr while edited, in NormalAttr
// afterwards. Sets the flags like EditLine (app/line_editor.h).
bool EditFlag(int x, int y, std::uint8_t editAttr, std::uint8_t normalAttr, bool value,
              const DialogKeys& dialogKeys = {});

// The dialog's help line: "Enter = next field, Esc = cancel, Ctrl-Enter =
// save" where the terminal reports Ctrl-Enter apart from Enter, else the
// same with "Ctrl-S = save".
std::string DialogHelpLine();

// True when another slot of the table (1 to UserCount) holds a record with
// the same Host and User as slot Index (SameAccount: compared exactly on the
// classic table; on the others hosts that differ only in the case of ASCII
// letters are the same, as the server takes them).
bool IsDuplicate(int index);

}  // namespace app
