/*
 * Turns account edits into SQL text for two kinds of server: on the classic path rows of table
 * `user` are read, inserted, updated and deleted directly, and on the other paths account
 * statements are built from the difference between two records. Each builder makes its own
 * Literals from the caller's escape mode, so every value in a statement is quoted the same way.
 * ChangeAccountSql, CreateUserSql and DropAccountSql all take the account's name from AccountName.
 * UnsendableValue is the separate check that reports the first text field that cannot become a
 * literal.
 */
#include "app/account_sql.h"

#include "app/framed.h"
#include "platform/limits.h"

#include <algorithm>

namespace app {
namespace {

// The UPDATE's column names, in Privilege order.
constexpr const char* kAssignments[PrivilegeCount] = {
    "Select_Priv=",  "Insert_Priv=",     "Update_Priv=", "Delete_Priv=", "Create_Priv=",
    "Drop_Priv=",    "Reload_Priv=",     "Shutdown_Priv=", "Process_Priv=", "File_Priv=",
    "Grant_Priv=",   "References_Priv=", "Index_Priv=",  "Alter_Priv=",
};

// The privileges as GRANT and REVOKE name them, in Privilege order.
constexpr const char* kPrivilegeNames[PrivilegeCount] = {
    "select", "insert", "update",       "delete",     "create", "drop",  "reload",
    "shutdown", "process", "file", "grant option", "references", "index", "alter",
};

// The literals of one statement.
class Literals {
 public:
  // Binds one escape mode so that every value of the statement under construction is quoted by
  // EscapeString in that same mode.
  explicit Literals(EscapeMode mode) : mode_(mode) {}
  std::string operator()(std::string_view value) const {
    return clsMySQL::EscapeString(value, mode_);
  }
  // Privilege flags go through YesNo and then through the same escaping as the text fields, never
  // spliced in bare.
  std::string Flag(bool flag) const { return (*this)(YesNo(flag)); }

 private:
  EscapeMode mode_;
};

// The message for a value of the field named Field that cannot be written.
std::string LiteralRefusal(const char* field, clsMySQL::LiteralProblem problem) {
  const std::string name = Framed(field);
  // A value of None, or any value outside these cases, leaves the switch and yields an empty
  // message.
  switch (problem) {
    case clsMySQL::LiteralProblem::HoldsNul:
      return name + " holds a NUL byte, which no statement can carry";
    case clsMySQL::LiteralProblem::NotAscii:
      return name + " is not plain ASCII: this server's character set could misread it";
    case clsMySQL::LiteralProblem::TooLong:
      return name + " is longer than " + std::to_string(platform::kMaxValueBytes) + " bytes";
    case clsMySQL::LiteralProblem::None:
      break;
  }
  return {};
}

// The select list of the account statements' list: Host, User, the
// privileges, whether a password is set and whether the account is a role.
SqlLines AccountColumns(AccountPath path) {
  SqlLines lines = {"select Host, User,"};
  std::string privileges;
  // Each column gets a trailing comma, because the password-set expression follows on the next
  // line; columns A and B give "A, B,".
  for (const char* column : PrivilegeColumns) {
    if (!privileges.empty()) privileges += ' ';
    privileges += column;
    privileges += ',';
  }
  lines.push_back(privileges);
  if (path == AccountPath::MariaDB) {
    lines.push_back("if(Password <> '' or authentication_string <> '', 'Y', 'N') as " +
                    std::string(kPasswordSetColumn) + ",");
    lines.push_back(std::string("if(is_role = 'Y', 'Y', 'N') as ") + kIsRoleColumn);
  } else {
    lines.push_back("if(authentication_string <> '', 'Y', 'N') as " +
                    std::string(kPasswordSetColumn) + ",");
    // SQL binds "and" tighter than "or", so this reads as (locked and no authentication_string) or
    // named in role_edges.
    lines.push_back("if(account_locked = 'Y' and authentication_string = '' or exists (");
    lines.push_back("select * from role_edges where role_edges.FROM_USER = user.User");
    lines.push_back("and role_edges.FROM_HOST = user.Host), 'Y', 'N') as " +
                    std::string(kIsRoleColumn));
  }
  lines.push_back("from user");
  return lines;
}

// The privileges among Which (in Privilege order) as GRANT and REVOKE list
// them, Grant as "grant option".
std::string PrivilegeList(const std::vector<int>& which) {
  std::string list;
  // Keeps the order of Which; ChangeAccountSql passes ascending indices, so {0, 2} gives "select,
  // update".
  for (int p : which) {
    if (!list.empty()) list += ", ";
    list += kPrivilegeNames[p];
  }
  return list;
}

}  // namespace

SqlLines UserTableTypeSql() {
  return {"select TABLE_TYPE as Type from information_schema.TABLES",
          "where TABLE_SCHEMA = 'mysql' and TABLE_NAME = 'user'"};
}

SqlLines CurrentUserSql() { return {"select current_user() as Account"}; }

SqlLines UserColumnsSql() {
  return {"select COLUMN_NAME as Name, CHARACTER_MAXIMUM_LENGTH as Length",
          "from information_schema.COLUMNS",
          "where TABLE_SCHEMA = 'mysql' and TABLE_NAME = 'user'", "order by ORDINAL_POSITION"};
}

SqlLines ColumnTakesSql(NameColumn column, std::string_view value, EscapeMode mode) {
  const Literals lit(mode);
  return {"select count(*) from user where",
          (column == NameColumn::Host ? "host=" : "user=") + lit(value)};
}

SqlLines ListUsersSql(AccountPath path) {
  // Classic takes every column of the row as the table has them; the other paths select only the
  // named columns and flags, and both get the same order and limit.
  SqlLines lines = path == AccountPath::Classic ? SqlLines{"select * from user"} : AccountColumns(path);
  lines.push_back("order by user,host");
  lines.push_back("limit " + std::to_string(kListRowLimit));
  return lines;
}

SqlLines AccountCheckSql(const UserRecord& rec, AccountPath path, EscapeMode mode) {
  const Literals lit(mode);
  SqlLines lines = AccountColumns(path);
  // Appends the where clause after the "from user" that AccountColumns ends with.
  lines.push_back("where host=" + lit(rec.Host));
  lines.push_back("and user=" + lit(rec.User));
  return lines;
}

std::string AccountName(const UserRecord& rec, AccountPath path, EscapeMode mode) {
  const Literals lit(mode);
  // Only a MariaDB role is named by the bare user literal; MySQL roles and all users are named as
  // user@host.
  if (rec.IsRole && path == AccountPath::MariaDB) return lit(rec.User);
  return lit(rec.User) + "@" + lit(rec.Host);
}

std::vector<AccountStatement> ChangeAccountSql(const UserRecord& rec, const UserRecord& start,
                                               AccountPath path, EscapeMode mode) {
  const Literals lit(mode);
  // Computed once, so every statement of the change names the account the same way.
  const std::string name = AccountName(rec, path, mode);
  std::vector<AccountStatement> out;
  // A role never gets a password statement; when one is produced it is the first entry of Out.
  if (!rec.IsRole && !SamePassword(rec, start)) {
    if (path == AccountPath::MariaDB) {
      out.push_back({AccountChange::Password, "SET PASSWORD",
                     {"set password for " + name, "= password(" + lit(rec.Password) + ")"}});
    } else {
      out.push_back({AccountChange::Password, "ALTER USER",
                     {"alter user " + name, "identified by " + lit(rec.Password)}});
    }
  }
  std::vector<int> on, off;
  // Each privilege whose flag differs goes to On or Off by its new value: Select switched on and
  // Insert switched off give on={Select}, off={Insert}.
  for (int p = 0; p < PrivilegeCount; ++p) {
    if (rec.Privs[p] != start.Privs[p]) (rec.Privs[p] ? on : off).push_back(p);
  }
  if (!on.empty()) {
    // GRANT OPTION is no privilege of the list but a clause of the grant.
    const bool grantOption = rec.Privs[Grant] && !start.Privs[Grant];
    // Grant is in On exactly when grantOption holds, so find always locates it; if Grant was the
    // only change, On empties and the line becomes "grant usage ... with grant option".
    if (grantOption) on.erase(std::find(on.begin(), on.end(), int{Grant}));
    SqlLines lines = {"grant " + (on.empty() ? std::string("usage") : PrivilegeList(on)),
                      "on *.* to " + name};
    if (grantOption) lines.push_back("with grant option");
    out.push_back({AccountChange::Grant, "GRANT", lines});
  }
  if (!off.empty()) {
    // A Grant switched off is named "grant option" through kPrivilegeNames, so the revoke removes
    // the grant option.
    out.push_back({AccountChange::Revoke, "REVOKE", {"revoke " + PrivilegeList(off), "on *.* from " + name}});
  }
  // Empty when Rec and Start agree on the password and every privilege.
  return out;
}

AccountStatement CreateUserSql(const UserRecord& rec, AccountPath path, EscapeMode mode) {
  const Literals lit(mode);
  // Only the account and its password; the privileges come from a separate ChangeAccountSql call.
  return {AccountChange::Create, "CREATE USER",
          {"create user " + AccountName(rec, path, mode), "identified by " + lit(rec.Password)}};
}

AccountStatement DropAccountSql(const UserRecord& rec, AccountPath path, EscapeMode mode) {
  const std::string name = AccountName(rec, path, mode);
  // The record's role flag alone picks DROP ROLE over DROP USER.
  if (rec.IsRole) return {AccountChange::Drop, "DROP ROLE", {"drop role " + name}};
  return {AccountChange::Drop, "DROP USER", {"drop user " + name}};
}

SqlLines ExistenceCheckSql(const UserRecord& rec, EscapeMode mode) {
  const Literals lit(mode);
  return {"select * from user where", "host=" + lit(rec.Host), "and user=" + lit(rec.User)};
}

SqlLines InsertUserSql(const UserRecord& rec, EscapeMode mode) {
  const Literals lit(mode);
  SqlLines lines;
  // No column list, so the values must follow the classic table's column order exactly.
  lines.push_back("insert into user values (");
  lines.push_back(lit(rec.Host) + ",");
  lines.push_back(lit(rec.User) + ",");
  // The server's password() builds the stored value from the literal, so no hash is computed here.
  lines.push_back("password(" + lit(rec.Password) + "),");
  // Every privilege but the last ends with a comma; Alter is the final index and closes the list
  // without one.
  for (int p = 0; p < PrivilegeCount - 1; ++p) lines.push_back(lit.Flag(rec.Privs[p]) + ",");
  lines.push_back(lit.Flag(rec.Privs[Alter]));
  lines.push_back(")");
  return lines;
}

SqlLines UpdateUserSql(const UserRecord& rec, const std::string& previousPassword,
                       EscapeMode mode) {
  const Literals lit(mode);
  SqlLines lines;
  lines.push_back("update user set");
  // An unchanged password, compared byte for byte, is left out, so the stored hash is not
  // rewritten; its comma is safe because privilege assignments always follow.
  if (rec.Password != previousPassword) {
    lines.push_back("password=password(" + lit(rec.Password) + "),");
  }
  // The assignment texts come from kAssignments, whose order must match Privilege.
  for (int p = 0; p < PrivilegeCount - 1; ++p) {
    lines.push_back(kAssignments[p] + lit.Flag(rec.Privs[p]) + ",");
  }
  lines.push_back(kAssignments[Alter] + lit.Flag(rec.Privs[Alter]));
  lines.push_back("where host=" + lit(rec.Host));
  lines.push_back("and user=" + lit(rec.User));
  return lines;
}

// Takes the names directly, so a row can be deleted by its host and user without a full record.
SqlLines DeleteUserSql(std::string_view host, std::string_view user, EscapeMode mode) {
  const Literals lit(mode);
  return {"delete from user where", "host = " + lit(host), "and user = " + lit(user)};
}

SqlLines FlushTablesSql() { return {"flush tables user"}; }

SqlLines FlushPrivilegesSql() { return {"flush privileges"}; }

std::string UnsendableValue(const UserRecord& rec, bool withPassword,
                            const clsMySQL::LiteralRules& rules) {
  // Fields are checked in kTextFields order and only the first problem is reported; without
  // WithPassword the scan stops at the Password field.
  for (const TextField& f : kTextFields) {
    if (f.Value == &UserRecord::Password && !withPassword) break;
    // The field is reached through its member pointer, so the same loop serves every text field.
    const clsMySQL::LiteralProblem problem = clsMySQL::CheckLiteral(rec.*f.Value, rules);
    if (problem != clsMySQL::LiteralProblem::None) return LiteralRefusal(f.Label, problem);
  }
  return {};
}

}  // namespace app
