#include "app/account_sql.h"

#include "app/user_table.h"
#include "session/clsMySQL.h"

namespace app {
namespace {

std::string Lit(const std::string& value) { return clsMySQL::EscapeString(value); }

std::string Flag(bool flag) { return Lit(YesNo(flag)); }

// The UPDATE's column names, in Privilege order.
constexpr const char* kAssignments[PrivilegeCount] = {
    "Select_Priv=",  "Insert_Priv=",     "Update_Priv=", "Delete_Priv=", "Create_Priv=",
    "Drop_Priv=",    "Reload_Priv=",     "Shutdown_Priv=", "Process_Priv=", "File_Priv=",
    "Grant_Priv=",   "References_Priv=", "Index_Priv=",  "Alter_Priv=",
};

}  // namespace

SqlLines ExistenceCheckSql(const UserRecord& rec) {
  return {"select * from user where", "host=" + Lit(rec.Host), "and user=" + Lit(rec.User)};
}

SqlLines InsertUserSql(const UserRecord& rec) {
  SqlLines lines;
  lines.push_back("insert into user values (");
  lines.push_back(Lit(rec.Host) + ",");
  lines.push_back(Lit(rec.User) + ",");
  lines.push_back("password(" + Lit(rec.Password) + "),");
  for (int p = 0; p < PrivilegeCount - 1; ++p) lines.push_back(Flag(rec.Privs[p]) + ",");
  lines.push_back(Flag(rec.Privs[Alter]));
  lines.push_back(")");
  return lines;
}

SqlLines UpdateUserSql(const UserRecord& rec, const std::string& previousPassword) {
  SqlLines lines;
  lines.push_back("update user set");
  if (rec.Password != previousPassword) {
    lines.push_back("password=password(" + Lit(rec.Password) + "),");
  }
  for (int p = 0; p < PrivilegeCount - 1; ++p) {
    lines.push_back(kAssignments[p] + Flag(rec.Privs[p]) + ",");
  }
  lines.push_back(kAssignments[Alter] + Flag(rec.Privs[Alter]));
  lines.push_back("where host=" + Lit(rec.Host));
  lines.push_back("and user=" + Lit(rec.User));
  return lines;
}

SqlLines DeleteUserSql(const std::string& host, const std::string& user) {
  return {"delete from user where", "host = " + Lit(host), "and user = " + Lit(user)};
}

SqlLines FlushTablesSql() { return {"flush tables user"}; }

SqlLines FlushPrivilegesSql() { return {"flush privileges"}; }

}  // namespace app
