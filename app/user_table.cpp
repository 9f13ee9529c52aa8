/*
 * Holds the account list as numbered slots filled from one query's rows. LoadUsers sends the
 * query, keeps its result in CurrentData, then refills the slots from 1.
 */
#include "app/user_table.h"

#include "app/account_sql.h"
#include "app/program.h"
#include "app/refusal.h"
#include "app/server_accounts.h"
#include "session/clsMySQL.h"

namespace app {

std::array<std::unique_ptr<UserRecord>, MaxUsers + 1> Users;
int UserCount = 0;
std::unique_ptr<clsMySQL::MySQLData> CurrentData;

void ReleaseUsers() {
  // Counting down frees slot UserCount at each step, so the count never names an empty slot.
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
  Send(ListUsersSql(Accounts.Path));
  TakeResult();
  ReleaseUsers();
  // Rows past the 999th are left unread in CurrentData.
  while (!CurrentData->Eof() && UserCount < MaxUsers) {
    ++UserCount;
    Users[UserCount] = std::make_unique<UserRecord>(RecordFromRow(*CurrentData));
    CurrentData->Next();
  }
}

int FindUser(const std::string& host, const std::string& user) {
  for (int i = 1; i <= UserCount; ++i) {
    if (Users[i] && SameAccount(*Users[i], host, user)) return i;
  }
  // Slot 0 never holds a record, so 0 can mean not found.
  return 0;
}

}  // namespace app
