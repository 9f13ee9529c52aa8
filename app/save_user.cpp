#include "app/save_user.h"

#include "app/account_sql.h"
#include "app/edit_dialog.h"
#include "app/program.h"
#include "app/user_table.h"
#include "session/clsMySQL.h"

namespace app {
namespace {

// Sends one statement through the session.
void Run(SqlLines lines) {
  Session->SQL = std::move(lines);
  Session->Execute();
}

}  // namespace

void SaveUser(int index) {
  const UserRecord& rec = *Users[index];
  Run(ExistenceCheckSql(rec, SessionLiterals().Mode));
  TakeResult();
  // After the rows of a statement have been stored, AffectedRows is their
  // number. The escape mode is asked again: the connection may have been
  // reopened meanwhile.
  const EscapeMode mode = SessionLiterals().Mode;
  if (Session->Connection.AffectedRows == 0) {
    Run(InsertUserSql(rec, mode));
  } else {
    Run(UpdateUserSql(rec, EditBackup.Password, mode));
  }
  ReloadPrivileges();
}

void ReloadPrivileges() {
  Run(FlushTablesSql());
  Run(FlushPrivilegesSql());
}

}  // namespace app
