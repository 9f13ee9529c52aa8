#include "app/edit_dialog.h"

#include "app/account_sql.h"
#include "app/config.h"
#include "app/field_limits.h"
#include "app/framed.h"
#include "app/help.h"
#include "app/line_editor.h"
#include "app/program.h"
#include "app/save_user.h"
#include "app/server_accounts.h"
#include "app/user_table.h"
#include "platform/utf8.h"
#include "screen/screen.h"

#include <vector>

namespace app {

UserRecord EditBackup;
UserRecord LastSaved;

namespace {

// The dialog's window: 68 by 12, centred; its interior is 67 by 11.
constexpr int kWindowWidth = 68;
constexpr int kWindowHeight = 12;

// The text fields: label at column 2, value at column 7; their widths on
// screen (the classic table's column widths). Longer values scroll.
constexpr int kLabelColumn = 2;
constexpr int kValueColumn = 7;
constexpr int kHostRow = 1, kUserRow = 2, kPassRow = 3;
constexpr int kHostWidth = 60, kUserWidth = 16, kPassWidth = 16;

// The privilege flags in Privilege order: where their label "[ ] Name"
// starts; the value stands inside the brackets, one column further.
struct FlagPlace {
  const char* Label;
  int Column;
  int Row;
};
constexpr FlagPlace kFlags[PrivilegeCount] = {
    {"[ ] Select", 2, 5},      {"[ ] Insert", 2, 6},   {"[ ] Update", 2, 7},
    {"[ ] Delete", 2, 8},      {"[ ] Create", 2, 9},   {"[ ] Drop", 17, 5},
    {"[ ] Reload", 17, 6},     {"[ ] Shutdown", 17, 7}, {"[ ] Process", 17, 8},
    {"[ ] File", 17, 9},       {"[ ] Grant", 32, 5},   {"[ ] References", 32, 6},
    {"[ ] Index", 32, 7},      {"[ ] Alter", 32, 8},
};

// The actions on all privileges, F5 to F8 in this order.
constexpr const char* kSideLabels[] = {"All YES", "All NO", "Invert", "Default user"};
constexpr int kSideColumn = 55;
constexpr int kSideFirstRow = 5;

constexpr int kHelpRow = 11;

constexpr const char* kDuplicateMessage = "This »Host« and »User« already exists";
constexpr const char* kMissingMessage = "Please enter »Host« and »User«";
constexpr const char* kRoleLine = "Role: privileges only, no password";

// The first value the operator set that is longer than the server takes, as
// the message that names its field and the limit; empty when all fit. Host
// and User count only for a new user (an existing user's are the server's
// own), the password only when it was changed (an unchanged one is not
// sent).
std::string TooLong(const UserRecord& rec, bool isNew) {
  // For each of kTextFields.
  const struct {
    int Limit;
    bool Edited;
  } checks[] = {
      {Limits.Host, isNew},
      {Limits.User, isNew},
      {Limits.Password, !SamePassword(rec, EditBackup)},
  };
  static_assert(std::size(checks) == std::size(kTextFields));
  for (std::size_t i = 0; i < std::size(checks); ++i) {
    const TextField& f = kTextFields[i];
    const int limit = checks[i].Limit;
    const bool tooLong = platform::CharacterCount(rec.*f.Value) > static_cast<std::size_t>(limit);
    if (checks[i].Edited && tooLong) {
      return Framed(f.Label) + " can hold at most " + std::to_string(limit) + " characters";
    }
  }
  return {};
}

// Every privilege's Y or N at its place.
void DrawFlags(const UserRecord& rec) {
  for (int p = 0; p < PrivilegeCount; ++p) {
    screen::WriteAt(kFlags[p].Column + 1, kFlags[p].Row, YesNo(rec.Privs[p]), Config.Colors.EditWinHi);
  }
}

void DrawDialog(const UserRecord& rec) {
  const ColorScheme& colors = Config.Colors;
  screen::WriteAt(kLabelColumn, kHelpRow, DialogHelpLine(), colors.EditWinHi);
  screen::WriteAt(kLabelColumn, kHostRow, "Host", colors.EditWin);
  screen::WriteAt(kLabelColumn, kUserRow, "User", colors.EditWin);
  // A role has no password: its dialog edits the privileges only.
  screen::WriteAt(kLabelColumn, kPassRow, rec.IsRole ? kRoleLine : "Pass", colors.EditWin);
  for (const FlagPlace& f : kFlags) screen::WriteAt(f.Column, f.Row, f.Label, colors.EditWin);
  screen::WriteAt(kValueColumn, kHostRow, FieldImage(rec.Host, kHostWidth, false), colors.EditWinHi);
  screen::WriteAt(kValueColumn, kUserRow, FieldImage(rec.User, kUserWidth, false), colors.EditWinHi);
  if (!rec.IsRole) {
    screen::WriteAt(kValueColumn, kPassRow, FieldImage(rec.Password, kPassWidth, true),
                    colors.EditWinHi);
  }
  DrawFlags(rec);
  for (int i = 0; i < 4; ++i) {
    screen::WriteAt(kSideColumn, kSideFirstRow + i, kSideLabels[i], colors.EditWin);
  }
}

// The fields in the order of the cycle: Host and User (a new user only),
// Pass (not for a role), then the privileges; a privilege field is its
// Privilege, the text fields are negative.
constexpr int kHostField = -3, kUserField = -2, kPassField = -1;

std::vector<int> FieldsOf(const UserRecord& rec, bool isNew) {
  std::vector<int> fields;
  if (isNew) fields = {kHostField, kUserField};
  if (!rec.IsRole) fields.push_back(kPassField);
  for (int p = 0; p < PrivilegeCount; ++p) fields.push_back(p);
  return fields;
}

// F5 to F8: what becomes of the privileges.
bool AllPrivilegesKey(const screen::KeyEvent& key, UserRecord& rec) {
  namespace k = screen::keys;
  if (key.Is(k::F5)) {
    rec.Privs.fill(true);
  } else if (key.Is(k::F6)) {
    rec.Privs.fill(false);
  } else if (key.Is(k::F7)) {
    for (bool& p : rec.Privs) p = !p;
  } else if (key.Is(k::F8)) {
    rec.Privs = Config.DefaultUser.Privs;
  } else {
    return false;
  }
  return true;
}

// The dialog's own keys, pressed in any field: F1 (and "?" in a Y/N field,
// where it types nothing) shows the help; F5 to F8 set every privilege and
// show them at once. Value is the privilege Flag being edited, or null.
bool DialogKey(const screen::KeyEvent& key, UserRecord& rec, int flag, bool* value) {
  if (key.Is(screen::keys::F1) || (value != nullptr && key.Char == '?')) {
    ShowHelp();
    return true;
  }
  if (value != nullptr) rec.Privs[flag] = *value;  // as edited so far
  if (!AllPrivilegesKey(key, rec)) return false;
  if (value != nullptr) *value = rec.Privs[flag];
  DrawFlags(rec);
  return true;
}

// Edits one field of the cycle; the editors set the flags.
void EditField(UserRecord& rec, int field) {
  const ColorScheme& colors = Config.Colors;
  DialogKeys keys = [&rec, field](const screen::KeyEvent& key, bool* value) {
    return DialogKey(key, rec, field, value);
  };
  switch (field) {
    case kHostField:
      rec.Host = EditLine(kValueColumn, kHostRow, colors.Edit, colors.EditWinHi, kHostWidth, false,
                          rec.Host, keys);
      break;
    case kUserField:
      rec.User = EditLine(kValueColumn, kUserRow, colors.Edit, colors.EditWinHi, kUserWidth, false,
                          rec.User, keys);
      break;
    case kPassField:
      // The asterisks of a password the server keeps are no text of it.
      rec.Password = EditLine(kValueColumn, kPassRow, colors.Edit, colors.EditWinHi, kPassWidth,
                              true, rec.Password, keys, rec.PasswordKept, &rec.PasswordKept);
      break;
    default:
      rec.Privs[field] = EditFlag(kFlags[field].Column + 1, kFlags[field].Row, colors.Edit,
                                  colors.EditWinHi, rec.Privs[field], keys);
      break;
  }
}

// Goes through the fields from the first editable one, forwards and
// backwards as they are left and round at either end, until one is left
// with Esc or a save key.
void FieldCycle(UserRecord& rec, bool isNew) {
  const std::vector<int> fields = FieldsOf(rec, isNew);
  const int n = static_cast<int>(fields.size());
  int at = 0;
  for (;;) {
    EditField(rec, fields[static_cast<std::size_t>(at)]);
    if (LeaveRequested) return;
    at = BackRequested ? (at + n - 1) % n : (at + 1) % n;
  }
}

}  // namespace

bool EditFlag(int x, int y, std::uint8_t editAttr, std::uint8_t normalAttr, bool value,
              const DialogKeys& dialogKeys) {
  NoteFieldExit(FieldExit::None);
  screen::HideCursor();
  bool v = value;
  const screen::PaintOver over([&] { screen::WriteAt(x, y, YesNo(v), editAttr); });
  FieldExit exit = FieldExit::None;
  while (exit == FieldExit::None) {
    screen::WriteAt(x, y, YesNo(v), editAttr);
    const screen::KeyEvent key = screen::GetKey();
    const char32_t ch = screen::UpperCase(key.Char);
    exit = ExitOf(key);
    if (ch == 'Y') {
      v = true;
    } else if (ch == 'N') {
      v = false;
    } else if (ch == ' ') {
      v = !v;
    } else if (exit == FieldExit::None && dialogKeys) {
      dialogKeys(key, &v);
    }
  }
  if (exit == FieldExit::Cancel) v = value;
  screen::WriteAt(x, y, YesNo(v), normalAttr);
  NoteFieldExit(exit);
  return v;
}

std::string DialogHelpLine() {
  return std::string("Enter = next field, Esc = cancel, ") +
         (screen::CtrlEnterApart() ? "Ctrl-Enter" : "Ctrl-S") + " = save";
}

bool IsDuplicate(int index) {
  const UserRecord& rec = *Users[index];
  for (int i = 1; i <= UserCount; ++i) {
    if (i == index) continue;
    if (SameAccount(*Users[i], rec.Host, rec.User)) return true;
  }
  return false;
}

bool EditUser(int index, bool isNew) {
  if (index < 1 || index > UserCount) return false;  // no user in that slot
  UserRecord& rec = *Users[index];
  if (!isNew) {
    // An account of the server itself, or one no statement could name: say
    // why before anything is edited in vain.
    std::string refusal = IsSystemAccount(rec) ? SystemAccountMessage(rec, "edited")
                                               : UnsendableValue(rec, false, SessionLiterals());
    if (!refusal.empty()) {
      ErrorBox(refusal);
      return false;
    }
  }
  EditBackup = rec;
  // Drawn again at a new size with the values as they stand, from the
  // record in its slot; the field being edited puts its own value back
  // (EditLine, EditFlag).
  screen::OpenPainted([index] {
    screen::OpenCenteredWindow(kWindowWidth, kWindowHeight, 0, Config.Colors.EditWin, "");
    if (index <= UserCount && Users[index]) DrawDialog(*Users[index]);
  });
  // Whether the server refused a save: the table is loaded again when the
  // dialog closes, whichever way.
  bool refused = false;
  for (;;) {
    FieldCycle(rec, isNew);
    if (!SaveRequested) break;  // Esc
    // The account statements name an existing account by what the server
    // has: its names are checked neither for being empty (an anonymous
    // user, a MariaDB role) nor against the others (IsDuplicate).
    const bool namesNeeded = isNew || Accounts.Path == AccountPath::Classic;
    std::string refusal;
    if (namesNeeded && IsDuplicate(index)) {
      ErrorBox(kDuplicateMessage);
    } else if (namesNeeded && (rec.Host.empty() || rec.User.empty())) {
      ErrorBox(kMissingMessage);
    } else if (!(refusal = TooLong(rec, isNew)).empty() ||
               !(refusal = UnsendableValue(rec, true, SessionLiterals())).empty()) {
      ErrorBox(refusal);
    } else if (!(refusal = SaveUser(index, isNew)).empty()) {
      refused = true;
      ErrorBox(refusal);
    } else {
      break;
    }
    // The check failed, or the server refused: editing goes on at the first
    // editable field with the values as typed.
  }
  const bool saved = SaveRequested;
  if (saved || refused) {
    LastSaved = rec;
    LastSaved.Password.clear();  // only the names are looked for
    LoadUsers();
  } else {
    *Users[index] = EditBackup;
  }
  // A password typed and carried out is kept no longer than the dialog
  // that may still send it.
  EditBackup.Password.clear();
  screen::CloseWindow();
  return saved || refused;
}

}  // namespace app
