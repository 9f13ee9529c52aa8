// The ways in which a value once changed what a statement did, each played
// against the sandbox servers through the program's own dialogs: a host long
// enough to be cut, the server's character set set to gbk, a server in
// NO_BACKSLASH_ESCAPES with a reconnection in between, and a NUL byte in a
// user name. Each acts on exactly the one account meant, or is refused with
// a message that says why; every other account is left as it was.
#include "app/delete_user.h"
#include "app/edit_dialog.h"
#include "app/main_list.h"
#include "app/save_user.h"
#include "app/server_accounts.h"
#include "tests/app/edit_test_support.h"

#include <algorithm>
#include <sstream>

namespace app {
namespace {

using namespace edittest;
using clsMySQL::GlobalSetting;
using clsMySQL::Hex;
using testsupport::LegacyServer;
using testsupport::ModernServer;
using testsupport::RunSql;

const char* const kConfirm = "Yes  No";
const std::string kInjection = "' or 1=1 #";

class AccountSafety : public EditTest {
 protected:
  void TearDown() override {
    for (const auto& [host, user] : created_) {
      RunSql(ModernServer(), "set names utf8mb4; drop user if exists " + SqlText(user) + "@" +
                                 SqlText(host));
    }
    if (legacyTouched_) {
      RunSql(LegacyServer(), "delete from user where length(Host) > 60");
      RunSql(LegacyServer(),
             "alter table user modify Host char(60) character set latin1 collate latin1_bin "
             "not null default ''");
      testsupport::ResetLegacy(LegacyServer());
    }
    EditTest::TearDown();
  }

  // A session on Server that knows its account statements, as the
  // program's.
  void OpenOn(const testsupport::Sandbox& server) {
    Session = clsMySQL::Open(server);
    ASSERT_TRUE(Session);
    ASSERT_TRUE(Session->SelectDatabase("mysql"));
    LearnServerAccounts();
  }
  void CreateOnModern(const std::string& host, const std::string& user) {
    created_.emplace_back(host, user);
    RunSql(ModernServer(), "set names utf8mb4; create user " + SqlText(user) + "@" + SqlText(host));
  }
  // Every account, one line each, host and user in hex.
  static std::vector<std::string> ModernAccounts() {
    return Lines(RunSql(ModernServer(),
                        "select hex(Host), hex(User), Priv from mysql.global_priv order by 1, 2"));
  }
  static std::vector<std::string> LegacyAccounts() {
    return Lines(RunSql(LegacyServer(),
                        "select hex(Host), hex(User), Password, Select_priv, Insert_priv, "
                        "Alter_priv from mysql.user order by 1, 2"));
  }
  // Accounts without the lines of Host and User.
  static std::vector<std::string> Without(std::vector<std::string> accounts,
                                          const std::string& host, const std::string& user) {
    const std::string key = Hex(host) + "\t" + Hex(user) + "\t";
    const auto n = accounts.size();
    accounts.erase(std::remove_if(accounts.begin(), accounts.end(),
                                  [&](const std::string& l) { return l.rfind(key, 0) == 0; }),
                   accounts.end());
    EXPECT_EQ(accounts.size(), n - 1) << "the account was there once";
    return accounts;
  }
  // Loads the list and deletes User@Host on the modern server through the
  // dialog: that one account goes, every other stays as it was.
  void DeleteAloneOnModern(const std::string& host, const std::string& user) {
    const std::vector<std::string> expected = Without(ModernAccounts(), host, user);
    LoadUsers();
    TypeScript({{kConfirm, "y"}});
    ASSERT_TRUE(DeleteUser(Loaded(host, user)));
    EXPECT_EQ(ModernAccounts(), expected);
  }

  std::vector<std::pair<std::string, std::string>> created_;
  bool legacyTouched_ = false;
};

// A host long enough that a line cut at 255 bytes once removed its closing
// quote: the DELETE removes that one account.
TEST_F(AccountSafety, ALongHostIsDeletedAlone) {
  const std::string host(250, 'h');
  CreateOnModern(host, kInjection);
  OpenOn(ModernServer());
  DeleteAloneOnModern(host, kInjection);
}

// The same on the UPDATE, and with a host of quotes, each of which escapes to
// two bytes: the edited privileges and the typed password reach the one
// account, and so does the DELETE (the classic table, its Host widened for
// the long names).
TEST_F(AccountSafety, ALongHostIsUpdatedAndDeletedAlone) {
  legacyTouched_ = true;
  OpenLegacy();
  RunSql(LegacyServer(),
         "alter table user modify Host char(255) character set latin1 collate latin1_bin "
         "not null default ''");
  std::string quotes;
  for (int i = 0; i < 80; ++i) quotes += "h'";  // 160 bytes, 240 escaped
  const std::string hosts[] = {std::string(250, 'h'), quotes};
  for (const std::string& host : hosts) {
    RunSql(LegacyServer(), "insert into user (Host, User) values (" + SqlText(host) + ", " +
                               SqlText(kInjection) + ")");
  }
  RunSql(LegacyServer(), "insert into user (Host, User) values ('h', 'other')");
  const std::string hash = Lines(RunSql(LegacyServer(), "select password('newpw')"))[0];
  for (const std::string& host : hosts) {
    SCOPED_TRACE(host.substr(0, 2));
    const std::vector<std::string> before = LegacyAccounts();
    LoadUsers();
    const int slot = Loaded(host, kInjection);
    ASSERT_GT(slot, 0);
    EditBackup = *Users[slot];
    Users[slot]->Privs[Select] = true;
    Users[slot]->Password = "newpw";
    SaveUser(slot, false);
    std::vector<std::string> expected = Without(before, host, kInjection);
    expected.push_back(Hex(host) + "\t" + Hex(kInjection) + "\t" + hash + "\tY\tN\tN");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(LegacyAccounts(), expected);
  }
  const std::vector<std::string> expected = Without(LegacyAccounts(), quotes, kInjection);
  LoadUsers();
  TypeScript({{kConfirm, "y"}});
  ASSERT_TRUE(DeleteUser(Loaded(quotes, kInjection)));
  EXPECT_EQ(LegacyAccounts(), expected);
}

// The server's character sets set to gbk: a host whose gbk form ends in the
// byte of a backslash is named in the session's utf8mb4, and the DELETE
// removes that one account.
TEST_F(AccountSafety, AServerInGbkDeletesTheOneAccount) {
  const std::string host = "h\xE7\xB8\x97";  // U+7E17, BF 5C in gbk
  CreateOnModern(host, kInjection);
  GlobalSetting client(ModernServer(), "character_set_client", "gbk");
  GlobalSetting results(ModernServer(), "character_set_results", "gbk");
  GlobalSetting connection(ModernServer(), "collation_connection", "gbk_chinese_ci");
  GlobalSetting server(ModernServer(), "character_set_server", "gbk");
  OpenOn(ModernServer());
  DeleteAloneOnModern(host, kInjection);
}

// The server switched to NO_BACKSLASH_ESCAPES and the session's connection
// dropped while the list was on the screen: the DELETE built for the old
// mode is not sent on the reopened connection; built again, in the new
// mode, it removes the one account.
TEST_F(AccountSafety, NoBackslashEscapesWithAReconnectionInBetween) {
  CreateOnModern("h3", kInjection);
  CreateOnModern("h3", "a\\");
  OpenOn(ModernServer());
  ASSERT_EQ(Session->Literals().Mode, clsMySQL::EscapeMode::Backslash);
  LoadUsers();
  const std::vector<std::string> before = ModernAccounts();
  GlobalSetting mode(ModernServer(), "sql_mode", "NO_BACKSLASH_ESCAPES");
  clsMySQL::KillAndWait(ModernServer(), Session->Connection.ThreadId);

  TypeScript({{kConfirm, "yyyyy"}});
  int refused = 0;
  bool deleted = false;
  for (int attempt = 0; attempt < 3 && !deleted; ++attempt) {
    try {
      deleted = DeleteUser(Loaded("h3", kInjection));
    } catch (const clsMySQL::EConnection& e) {
      ++refused;  // 2013 from the dead connection, or 2006 for the new mode
      EXPECT_EQ(ModernAccounts(), before) << e.what();
    }
  }
  EXPECT_GE(refused, 1);
  ASSERT_TRUE(deleted);
  EXPECT_EQ(Session->Literals().Mode, clsMySQL::EscapeMode::QuotesOnly);
  std::vector<std::string> expected = Without(before, "h3", kInjection);
  EXPECT_EQ(ModernAccounts(), expected);
  ASSERT_TRUE(DeleteUser(Loaded("h3", "a\\")));
  EXPECT_EQ(ModernAccounts(), Without(expected, "h3", "a\\"));
}

// A user name holding a NUL byte beside the real account it starts like: the
// list holds both, the second with its NUL byte; deleting or editing it is
// refused with the reason, and nothing is sent.
TEST_F(AccountSafety, ANulByteInANameIsRefusedWithTheReason) {
  const std::string nulName("victim\0x", 8);
  const std::string why = "»User« holds a NUL byte, which no statement can carry";
  for (bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "edit" : "delete");
    TearDown();
    SetUp();
    OpenLegacy();
    RunSql(LegacyServer(),
           "insert into user (Host, User) values ('localhost', 'victim'),"
           " ('localhost', concat('victim', char(0), 'x'))");
    const std::vector<std::string> before = LegacyAccounts();
    LoadUsers();
    const int slot = Loaded("localhost", nulName);
    ASSERT_GT(slot, 0);
    EXPECT_EQ(RowText(*Users[Loaded("localhost", "victim")]).substr(0, 8), " victim ");
    // The row keeps the byte (the terminal shows it as a marked placeholder,
    // as it does every character that takes no cell of its own).
    EXPECT_EQ(RowText(*Users[slot]).substr(0, 10), " " + nulName + " ");
    MarkLog();
    TypeScript({{why, "x"}});
    EXPECT_FALSE(edit ? EditUser(slot, false) : DeleteUser(slot));
    JoinTypist();
    EXPECT_EQ(snapshots_.size(), 1u) << "the reason was shown";
    EXPECT_TRUE(StatementsSinceMark().empty());
    EXPECT_EQ(LegacyAccounts(), before);
    EXPECT_EQ(screen::WindowDepth(), 0);
    testsupport::ResetLegacy(LegacyServer());
  }
}

}  // namespace
}  // namespace app
