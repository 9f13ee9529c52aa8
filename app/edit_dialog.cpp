#include "app/edit_dialog.h"

#include "app/config.h"
#include "app/field_limits.h"
#include "app/line_editor.h"
#include "app/program.h"
#include "app/save_user.h"
#include "app/user_table.h"
#include "platform/utf8.h"
#include "screen/screen.h"

namespace app {

UserRecord EditBackup;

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

// Labels without behaviour.
constexpr const char* kSideLabels[] = {"All YES", "All NO", "Invert", "Default user"};
constexpr int kSideColumn = 55;
constexpr int kSideFirstRow = 5;

constexpr int kHelpRow = 11;
constexpr const char* kHelpLine = "Enter = next field, Esc = cancel, Ctrl-Enter = save";

constexpr const char* kDuplicateMessage = "This »Host« and »User« already exists";
constexpr const char* kMissingMessage = "Please enter »Host« and »User«";

// The first value the operator set that is longer than the server takes, as
// the message that names its field and the limit; empty when all fit. Host
// and User count only for a new user (an existing user's are the server's
// own), the password only when it was changed (an unchanged one is not
// sent).
std::string TooLong(const UserRecord& rec, bool isNew) {
  const struct {
    const char* Label;
    const std::string& Value;
    int Limit;
    bool Edited;
  } fields[] = {
      {"Host", rec.Host, Limits.Host, isNew},
      {"User", rec.User, Limits.User, isNew},
      {"Pass", rec.Password, Limits.Password, rec.Password != EditBackup.Password},
  };
  for (const auto& f : fields) {
    if (f.Edited && platform::CharacterCount(f.Value) > static_cast<std::size_t>(f.Limit)) {
      return std::string("»") + f.Label + "« can hold at most " + std::to_string(f.Limit) +
             " characters";
    }
  }
  return {};
}

void DrawDialog(const UserRecord& rec) {
  const ColorScheme& colors = Config.Colors;
  screen::WriteAt(kLabelColumn, kHelpRow, kHelpLine, colors.EditWinHi);
  screen::WriteAt(kLabelColumn, kHostRow, "Host", colors.EditWin);
  screen::WriteAt(kLabelColumn, kUserRow, "User", colors.EditWin);
  screen::WriteAt(kLabelColumn, kPassRow, "Pass", colors.EditWin);
  for (const FlagPlace& f : kFlags) screen::WriteAt(f.Column, f.Row, f.Label, colors.EditWin);
  screen::WriteAt(kValueColumn, kHostRow, FieldImage(rec.Host, kHostWidth, false), colors.EditWinHi);
  screen::WriteAt(kValueColumn, kUserRow, FieldImage(rec.User, kUserWidth, false), colors.EditWinHi);
  screen::WriteAt(kValueColumn, kPassRow, FieldImage(rec.Password, kPassWidth, true), colors.EditWinHi);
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
    rec.Host = EditLine(kValueColumn, kHostRow, colors.Edit, colors.EditWinHi, kHostWidth, false,
                        rec.Host);
  }
  if (isNew && !LeaveRequested) {
    rec.User = EditLine(kValueColumn, kUserRow, colors.Edit, colors.EditWinHi, kUserWidth, false,
                        rec.User);
  }
  if (!LeaveRequested) {
    rec.Password = EditLine(kValueColumn, kPassRow, colors.Edit, colors.EditWinHi, kPassWidth, true,
                            rec.Password);
  }
  for (int p = 0; p < PrivilegeCount && !LeaveRequested; ++p) {
    rec.Privs[p] = EditFlag(kFlags[p].Column + 1, kFlags[p].Row, colors.Edit, colors.EditWinHi,
                            rec.Privs[p]);
  }
}

}  // namespace

bool EditFlag(int x, int y, std::uint8_t editAttr, std::uint8_t normalAttr, bool value) {
  SaveRequested = false;
  LeaveRequested = false;
  screen::HideCursor();
  bool v = value;
  char32_t ch = 0;
  for (;;) {
    screen::WriteAt(x, y, YesNo(v), editAttr);
    ch = screen::UpperCase(screen::GetKey().Char);  // extended keys (0) do nothing here
    if (ch == 'Y') {
      v = true;
    } else if (ch == 'N') {
      v = false;
    } else if (ch == ' ') {
      v = !v;
    } else if (ch == screen::keys::Enter || ch == screen::keys::CtrlEnter || ch == screen::keys::Esc) {
      break;
    }
  }
  if (ch == screen::keys::Esc) v = value;
  screen::WriteAt(x, y, YesNo(v), normalAttr);
  if (ch == screen::keys::CtrlEnter) SaveRequested = true;
  if (ch == screen::keys::CtrlEnter || ch == screen::keys::Esc) LeaveRequested = true;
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
    std::string tooLong;
    if (IsDuplicate(index)) {
      ErrorBox(kDuplicateMessage);
    } else if (rec.Host.empty() || rec.User.empty()) {
      ErrorBox(kMissingMessage);
    } else if (!(tooLong = TooLong(rec, isNew)).empty()) {
      ErrorBox(tooLong);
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
