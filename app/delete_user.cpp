#include "app/delete_user.h"

#include "app/account_sql.h"
#include "app/config.h"
#include "app/program.h"
#include "app/refusal.h"
#include "app/save_user.h"
#include "app/server_accounts.h"
#include "app/user_table.h"
#include "screen/screen.h"
#include "session/clsMySQL.h"

namespace app {
namespace {

// The confirmation window: 68 by 5, centred; its interior is 67 by 4.
constexpr int kWindowWidth = 68;
constexpr int kWindowHeight = 5;
constexpr int kInteriorWidth = kWindowWidth - 1;
constexpr int kTextColumn = 2;
constexpr int kButtonColumn = 31;
constexpr int kButtonRow = 4;

constexpr const char* kOwnAccountMessage = "You should not delete your root account";

// A line of the window, cut with a mark where the interior ends.
std::string Fit(const std::string& text) { return screen::FitText(text, kInteriorWidth - kTextColumn + 1); }

// Reads keys until Y, N or Esc; extended keys are ignored.
char32_t ReadAnswer() {
  for (;;) {
    char32_t ch = screen::UpperCase(screen::GetKey().Char);
    if (ch == 'Y' || ch == 'N' || ch == screen::keys::Esc) return ch;
  }
}

// Closes the gap of slot Index: the following records move down one slot.
void RemoveSlot(int index) {
  for (int i = index; i < UserCount; ++i) Users[i] = std::move(Users[i + 1]);
  Users[UserCount].reset();
  --UserCount;
}

}  // namespace

bool DeleteUser(int index) {
  if (index < 1 || index > UserCount) return false;  // no user in that slot
  const ColorScheme& colors = Config.Colors;
  const UserRecord rec = *Users[index];
  if (IsOwnAccount(rec)) {
    ErrorBox(kOwnAccountMessage);
    return false;
  }
  const std::string refusal = IsSystemAccount(rec) ? SystemAccountMessage(rec, "deleted")
                                                   : UnsendableValue(rec, false, SessionLiterals());
  if (!refusal.empty()) {
    ErrorBox(refusal);
    return false;
  }
  screen::OpenPainted([=] {
    screen::OpenCenteredWindow(kWindowWidth, kWindowHeight, 0, colors.Error, "[delete user]");
    screen::WriteAt(kTextColumn, 1, Fit("User: " + rec.User), colors.ErrorHi);
    screen::WriteAt(kTextColumn, 2, Fit("Host: " + rec.Host), colors.ErrorHi);
    screen::CurrentAttr = colors.Error;
    screen::WriteHotkey(kButtonColumn, kButtonRow, "Y^es  N^o", colors.ErrorHi);
  });
  bool deleted = false;
  if (ReadAnswer() == 'Y') {
    if (Accounts.Path == AccountPath::Classic) {
      Send(DeleteUserSql(rec.Host, rec.User, SessionLiterals().Mode));
      ReloadPrivileges();
    } else {
      const AccountStatement drop = DropAccountSql(rec, Accounts.Path, SessionLiterals().Mode);
      if (auto refused = SendRefusable(drop.Lines, AnyRefusal)) {
        // The table is loaded again from the server: the list shows what
        // the server has, never a slot of before.
        screen::CloseWindow();
        ErrorBox(RefusalMessage(drop.What, *refused, {}));
        LoadUsers();
        return true;
      }
    }
    RemoveSlot(index);
    deleted = true;
  }
  screen::CloseWindow();
  return deleted;
}

}  // namespace app
