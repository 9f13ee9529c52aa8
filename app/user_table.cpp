#include "app/user_table.h"

#include "app/program.h"
#include "session/clsMySQL.h"

namespace app {

std::array<std::unique_ptr<UserRecord>, MaxUsers + 1> Users;
int UserCount = 0;
std::unique_ptr<clsMySQL::MySQLData> CurrentData;

const char* const PrivilegeColumns[PrivilegeCount] = {
    "Select_priv",  "Insert_priv",   "Update_priv",  "Delete_priv",     "Create_priv",
    "Drop_priv",    "Reload_priv",   "Shutdown_priv", "Process_priv",   "File_priv",
    "Grant_priv",   "References_priv", "Index_priv",  "Alter_priv",
};

namespace {

// A column of the current row as a text of at most 255 characters; a missing
// column or SQL NULL gives the empty text.
std::string Column(const char* name) {
  const char* value = CurrentData->ValueByName(name);
  if (value == nullptr) return {};
  return CutText(value);
}

}  // namespace

void ReleaseUsers() {
  while (UserCount > 0) {
    Users[UserCount].reset();
    --UserCount;
  }
}

void TakeResult() {
  CurrentData.reset();
  CurrentData = Session->GetData();
}

void LoadUsers() {
  Session->SQL.clear();
  Session->SQL.push_back("select * from user");
  Session->SQL.push_back("order by user,host");
  Session->Execute();
  TakeResult();
  ReleaseUsers();
  while (!CurrentData->Eof() && UserCount < MaxUsers) {
    ++UserCount;
    auto record = std::make_unique<UserRecord>();
    record->Host = Column("Host");
    record->User = Column("User");
    record->Password = Column("Password");
    for (int p = 0; p < PrivilegeCount; ++p) record->Privs[p] = IsYes(Column(PrivilegeColumns[p]));
    Users[UserCount] = std::move(record);
    CurrentData->Next();
  }
}

bool IsYes(const std::string& text) { return text == "Y"; }

std::string YesNo(bool flag) { return flag ? "Y" : "N"; }

int FindUser(const std::string& host, const std::string& user) {
  for (int i = 1; i <= UserCount; ++i) {
    if (Users[i] && Users[i]->Host == host && Users[i]->User == user) return i;
  }
  return 0;
}

}  // namespace app
