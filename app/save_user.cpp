#include "app/save_user.h"

#include "app/account_sql.h"
#include "app/edit_dialog.h"
#include "app/program.h"
#include "app/refusal.h"
#include "app/user_table.h"
#include "session/clsMySQL.h"

namespace app {
namespace {

// Sends one statement through the session.
void Run(SqlLines lines) {
  Session->SQL = std::move(lines);
  Session->Execute();
}

// The server's answers when a text does not fit a column's character set:
// "Incorrect string value" (1366) and "Illegal mix of collations" (1267).
bool CannotHold(int number) { return number == 1366 || number == 1267; }

// After such a refusal: the field whose value the table cannot hold, found
// by comparing each name column alone, as the message for the operator.
std::string UnstorableValue(const UserRecord& rec, const Refusal& refusal) {
  const struct {
    NameColumn Column;
    const char* Label;
    const std::string& Value;
  } fields[] = {{NameColumn::Host, "Host", rec.Host}, {NameColumn::User, "User", rec.User}};
  for (const auto& f : fields) {
    if (SendRefusable(ColumnTakesSql(f.Column, f.Value, SessionLiterals().Mode), CannotHold)) {
      return std::string("»") + f.Label + "« holds a character the server's table cannot store";
    }
    Session->GetData();  // the count, not needed
  }
  return "The server's table cannot store these values: " + std::to_string(refusal.Number) + " " +
         refusal.Text;
}

}  // namespace

std::string SaveUser(int index) {
  const UserRecord& rec = *Users[index];
  if (auto refused = SendRefusable(ExistenceCheckSql(rec, SessionLiterals().Mode), CannotHold)) {
    return UnstorableValue(rec, *refused);
  }
  TakeResult();
  // After the rows of a statement have been stored, AffectedRows is their
  // number. The escape mode is asked again: the connection may have been
  // reopened meanwhile.
  const EscapeMode mode = SessionLiterals().Mode;
  const SqlLines change = Session->Connection.AffectedRows == 0
                              ? InsertUserSql(rec, mode)
                              : UpdateUserSql(rec, EditBackup.Password, mode);
  if (auto refused = SendRefusable(change, CannotHold)) return UnstorableValue(rec, *refused);
  ReloadPrivileges();
  return {};
}

void ReloadPrivileges() {
  Run(FlushTablesSql());
  Run(FlushPrivilegesSql());
}

}  // namespace app
