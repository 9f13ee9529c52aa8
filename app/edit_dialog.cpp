#include "app/edit_dialog.h"

#include "app/account_sql.h"
#include "app/config.h"
#include "app/line_editor.h"
#include "app/program.h"
#include "app/save_user.h"
#include "app/user_table.h"
#include "screen/screen.h"

namespace app {

UserRecord EditBackup;

namespace {

// The dialog's window: 68 by 12, centred; its interior is 67 by 11.
constexpr int kWindowWidth = 68;
constexpr int kWindowHeight = 12;

// The text fields: label at column 2, value at column 7; widths of the
// server's Host, User and Password columns.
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

// Labels without behaviour.
constexpr const char* kSideLabels[] = {"All YES", "All NO", "Invert", "Default user"};
constexpr int kSideColumn = 55;
constexpr int kSideFirstRow = 5;

constexpr int kHelpRow = 11;
constexpr const char* kHelpLine = "Enter = next field, Esc = cancel, Ctrl-Enter = save";

constexpr const char* kDuplicateMessage = "This \xAFHost\xAE and \xAFUser\xAE already exists";
constexpr const char* kMissingMessage = "Please enter \xAFHost\xAE and \xAFUser\xAE";

constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kCtrlEnter = 10;
constexpr std::uint8_t kEsc = 27;

// What a field of Width cells shows of Text: at most Width characters, so
// that a long value stays inside its field.
std::string FieldText(const std::string& text, int width) {
  return text.substr(0, static_cast<std::size_t>(width));
}

// What EditLine makes of a masked start text that is left alone: cut or
// filled up to the field, then trimmed.
std::string UntouchedPassword(const std::string& password) {
  std::string s = FieldText(password, kPassWidth);
  s.resize(static_cast<std::size_t>(kPassWidth), ' ');
  return TrimField(s);
}

void DrawDialog(const UserRecord& rec) {
  const ColorScheme& colors = Config.Colors;
  screen::WriteAt(kLabelColumn, kHelpRow, kHelpLine, colors.EditWinHi);
  screen::WriteAt(kLabelColumn, kHostRow, "Host", colors.EditWin);
  screen::WriteAt(kLabelColumn, kUserRow, "User", colors.EditWin);
  screen::WriteAt(kLabelColumn, kPassRow, "Pass", colors.EditWin);
  for (const FlagPlace& f : kFlags) screen::WriteAt(f.Column, f.Row, f.Label, colors.EditWin);
  screen::WriteAt(kValueColumn, kHostRow, FieldText(rec.Host, kHostWidth), colors.EditWinHi);
  screen::WriteAt(kValueColumn, kUserRow, FieldText(rec.User, kUserWidth), colors.EditWinHi);
  screen::WriteAt(kValueColumn, kPassRow, MaskOf(FieldText(rec.Password, kPassWidth), kPassWidth),
                  colors.EditWinHi);
  for (int p = 0; p < PrivilegeCount; ++p) {
    screen::WriteAt(kFlags[p].Column + 1, kFlags[p].Row, YesNo(rec.Privs[p]), colors.EditWinHi);
  }
  for (int i = 0; i < 4; ++i) {
    screen::WriteAt(kSideColumn, kSideFirstRow + i, kSideLabels[i], colors.EditWin);
  }
}

// One pass through the fields, from the first editable one, each only while
// LeaveRequested is false.
void FieldCycle(UserRecord& rec, bool isNew) {
  const ColorScheme& colors = Config.Colors;
  if (isNew && !LeaveRequested) {
    rec.Host = EditLine(kValueColumn, kHostRow, colors.Edit, colors.EditWinHi, kHostWidth, false);
  }
  if (isNew && !LeaveRequested) {
    rec.User = EditLine(kValueColumn, kUserRow, colors.Edit, colors.EditWinHi, kUserWidth, false);
  }
  if (!LeaveRequested) {
    std::string password = EditLine(kValueColumn, kPassRow, colors.Edit, colors.EditWinHi,
                                     kPassWidth, true, rec.Password);
    // A stored password longer than the field (a server's 41-character hash)
    // comes back cut when the field is left alone; it is then kept whole, so
    // that saving does not replace it by the hash of its first 16 characters.
    if (password != UntouchedPassword(rec.Password)) rec.Password = password;
  }
  for (int p = 0; p < PrivilegeCount && !LeaveRequested; ++p) {
    rec.Privs[p] = EditFlag(kFlags[p].Column + 1, kFlags[p].Row, colors.Edit, colors.EditWinHi,
                            rec.Privs[p]);
  }
}

std::uint8_t Upper(std::uint8_t ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<std::uint8_t>(ch - 'a' + 'A') : ch;
}

}  // namespace

bool EditFlag(int x, int y, std::uint8_t editAttr, std::uint8_t normalAttr, bool value) {
  SaveRequested = false;
  LeaveRequested = false;
  screen::HideCursor();
  bool v = value;
  std::uint8_t ch = 0;
  for (;;) {
    screen::WriteAt(x, y, YesNo(v), editAttr);
    ch = screen::GetKey();
    if (ch == 0) {
      screen::GetKey();  // the extended code: such keys do nothing here
      continue;
    }
    ch = Upper(ch);
    if (ch == 'Y') {
      v = true;
    } else if (ch == 'N') {
      v = false;
    } else if (ch == ' ') {
      v = !v;
    } else if (ch == kEnter || ch == kCtrlEnter || ch == kEsc) {
      break;
    }
  }
  if (ch == kEsc) v = value;
  screen::WriteAt(x, y, YesNo(v), normalAttr);
  if (ch == kCtrlEnter) SaveRequested = true;
  if (ch == kCtrlEnter || ch == kEsc) LeaveRequested = true;
  return v;
}

bool IsDuplicate(int index) {
  const UserRecord& rec = *Users[index];
  for (int i = 1; i <= UserCount; ++i) {
    if (i == index) continue;
    if (Users[i]->Host == rec.Host && Users[i]->User == rec.User) return true;
  }
  return false;
}

bool EditUser(int index, bool isNew) {
  if (index < 1 || index > UserCount) return false;  // no user in that slot
  UserRecord& rec = *Users[index];
  if (!isNew) {
    // No statement could name this account: say why before anything is
    // edited in vain.
    const std::string refusal = UnsendableValue(rec, false, SessionLiterals());
    if (!refusal.empty()) {
      ErrorBox(refusal);
      return false;
    }
  }
  EditBackup = rec;
  screen::OpenCenteredWindow(kWindowWidth, kWindowHeight, 0, Config.Colors.EditWin, "");
  DrawDialog(rec);
  LeaveRequested = false;
  for (;;) {
    do {
      FieldCycle(rec, isNew);
    } while (!SaveRequested && !LeaveRequested);
    if (!SaveRequested) break;  // Esc
    LeaveRequested = false;
    std::string refusal;
    if (IsDuplicate(index)) {
      ErrorBox(kDuplicateMessage);
    } else if (rec.Host.empty() || rec.User.empty()) {
      ErrorBox(kMissingMessage);
    } else if (!(refusal = UnsendableValue(rec, true, SessionLiterals())).empty()) {
      ErrorBox(refusal);
    } else {
      break;
    }
    // The check failed: editing goes on at the first editable field.
  }
  bool saved = SaveRequested;
  if (saved) {
    SaveUser(index);
    LoadUsers();
  } else {
    *Users[index] = EditBackup;
  }
  screen::CloseWindow();
  return saved;
}

}  // namespace app
