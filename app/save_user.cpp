#include "app/save_user.h"

#include "app/account_sql.h"
#include "app/edit_dialog.h"
#include "app/framed.h"
#include "app/program.h"
#include "app/refusal.h"
#include "app/server_accounts.h"
#include "app/user_table.h"
#include "session/clsMySQL.h"

#include <vector>

namespace app {
namespace {

// The server's answers when a text does not fit a column's character set:
// "Incorrect string value" (1366), "Illegal mix of collations" (1267) and
// MySQL's "Cannot convert string" (3854).
bool CannotHold(int number) { return number == 1366 || number == 1267 || number == 3854; }

// After such a refusal: the field whose value the table cannot hold, found
// by comparing each name column alone, as the message for the operator.
std::string UnstorableValue(const UserRecord& rec, const Refusal& refusal) {
  // The name columns, as the first two of kTextFields.
  for (const NameColumn column : {NameColumn::Host, NameColumn::User}) {
    const TextField& f = kTextFields[static_cast<std::size_t>(column)];
    if (SendRefusable(ColumnTakesSql(column, rec.*f.Value, SessionLiterals().Mode), CannotHold)) {
      return Framed(f.Label) + " holds a character the server's table cannot store";
    }
    Session->GetData();  // the count, not needed
  }
  return "The server's table cannot store these values: " + std::to_string(refusal.Number) + " " +
         refusal.Text;
}

std::string SaveRow(const UserRecord& rec) {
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

// What a statement carried out changed, brought into Record.
void CarriedOut(const AccountStatement& statement, const UserRecord& rec, UserRecord& record) {
  switch (statement.Change) {
    case AccountChange::Create:
    case AccountChange::Password:
      TakePassword(record, rec);
      break;
    case AccountChange::Grant:
    case AccountChange::Revoke:
      for (int p = 0; p < PrivilegeCount; ++p) {
        if (rec.Privs[p] == (statement.Change == AccountChange::Grant)) record.Privs[p] = rec.Privs[p];
      }
      break;
    case AccountChange::Drop:
      break;
  }
}

std::string SaveAccount(const UserRecord& rec, bool isNew) {
  const AccountPath path = Accounts.Path;
  // The account as the server has it, and as it is to be.
  UserRecord start = EditBackup;
  UserRecord target = rec;
  std::vector<std::string> done;
  // Sends Statement; the refusal's message, or empty when carried out.
  const auto send = [&](const AccountStatement& statement) -> std::string {
    if (auto refused = SendRefusable(statement.Lines, AnyRefusal)) {
      return RefusalMessage(statement.What, *refused, done);
    }
    done.push_back(statement.What);
    CarriedOut(statement, target, start);
    CarriedOut(statement, target, EditBackup);
    return {};
  };
  // The account as the server has it now.
  if (auto refused = SendRefusable(AccountCheckSql(rec, path, SessionLiterals().Mode), AnyRefusal)) {
    // A new name the server's columns cannot hold: CREATE USER would store
    // it with '?' in place of what it cannot hold.
    if (isNew && CannotHold(refused->Number)) return UnstorableValue(rec, *refused);
    return RefusalMessage("SELECT", *refused, done);
  }
  TakeResult();
  if (!isNew && CurrentData->Eof()) {
    // Another client dropped it meanwhile: a GRANT could make it anew.
    return Framed(rec.User + "@" + rec.Host) + " is no longer on the server: nothing was changed";
  }
  if (isNew) {
    if (CurrentData->Eof()) {
      const std::string refusal = send(CreateUserSql(target, path, SessionLiterals().Mode));
      if (!refusal.empty()) return refusal;
      start.Privs.fill(false);
    } else {
      // Another client made it meanwhile: from what the server has, with
      // the password only when one was typed.
      const UserRecord opened = start;
      start = RecordFromRow(*CurrentData);
      TakePassword(start, opened);
      target.IsRole = start.IsRole;
    }
  }
  // One statement at a time, each built in the escape mode of the moment
  // from what is still to do.
  for (;;) {
    const std::vector<AccountStatement> rest =
        ChangeAccountSql(target, start, path, SessionLiterals().Mode);
    if (rest.empty()) return {};
    const std::string refusal = send(rest.front());
    if (!refusal.empty()) return refusal;
  }
}

}  // namespace

std::string SaveUser(int index, bool isNew) {
  const UserRecord& rec = *Users[index];
  if (Accounts.Path == AccountPath::Classic) return SaveRow(rec);
  return SaveAccount(rec, isNew);
}

void ReloadPrivileges() {
  Send(FlushTablesSql());
  Send(FlushPrivilegesSql());
}

}  // namespace app
