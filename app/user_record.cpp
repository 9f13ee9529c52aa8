/*
 * Turns the current result row into a UserRecord, reading each column by name, so rows of the
 * classic table and of the account statements' list go through one reader.
 */
#include "app/user_record.h"

#include "session/mysql_data.h"

namespace app {

// The order must match the Privilege enum, since Privs[p] is filled from PrivilegeColumns[p].
const char* const PrivilegeColumns[PrivilegeCount] = {
    "Select_priv",  "Insert_priv",   "Update_priv",  "Delete_priv",     "Create_priv",
    "Drop_priv",    "Reload_priv",   "Shutdown_priv", "Process_priv",   "File_priv",
    "Grant_priv",   "References_priv", "Index_priv",  "Alter_priv",
};

UserRecord RecordFromRow(clsMySQL::MySQLData& data) {
  const auto column = [&data](const char* name) {
    return std::string(data.ValueBytesByName(name).value_or(std::string_view()));
  };
  UserRecord record;
  record.Host = column("Host");
  record.User = column("User");
  // Whether this column exists, not its value, picks the path: "N" leaves Password empty and
  // PasswordKept false, and the Password column is not read.
  if (const auto set = data.ValueBytesByName(kPasswordSetColumn)) {
    if (IsYes(*set)) {
      record.Password = kPasswordSet;
      record.PasswordKept = true;
    }
  } else {
    record.Password = column("Password");
  }
  record.IsRole = IsYes(column(kIsRoleColumn));
  for (int p = 0; p < PrivilegeCount; ++p) record.Privs[p] = IsYes(column(PrivilegeColumns[p]));
  return record;
}

}  // namespace app
