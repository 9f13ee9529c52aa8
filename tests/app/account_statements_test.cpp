// The account statements against a current server (the modern flavour,
// MariaDB 10.11), through the program's own dialogs with typed keys: only
// what the operator changed is sent, everything else about an account stays
// (its method, TLS requirement, limits, object grants); passwords the
// server's own client then logs in with; new accounts, also one another
// client made meanwhile; deleting users and roles; the accounts the program
// keeps its hands off; values that reach the server exactly; and statements
// the server refuses, shown with its text while the dialog stays open.
#include "app/account_sql.h"
#include "app/delete_user.h"
#include "app/edit_dialog.h"
#include "app/main_list.h"
#include "app/server_accounts.h"
#include "tests/app/edit_test_support.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace app {
namespace {

using namespace edittest;
using clsMySQL::Hex;
using testsupport::LoginAs;
using testsupport::ModernServer;
using testsupport::RunSql;

// The last text the edit dialog and the confirmation window draw.
const char* const kDrawn = "Default user";
const char* const kConfirm = "Yes  No";
const char* const kPressAnyKey = "Press any key";

std::string Account(const std::string& user, const std::string& host) {
  return Quoted(user) + "@" + Quoted(host);
}

// The keys that leave the Pass field and set the privileges from Select on:
// for each of the fourteen, in the order of the field cycle, "y", "n" or
// nothing, then Enter, and Ctrl-Enter at the end.
std::string FlagKeys(const std::string& flags) {
  std::string keys = kEnter;
  for (char f : flags) keys += (f == '-' ? std::string() : std::string(1, f)) + kEnter;
  keys.back() = '\n';  // the last Enter becomes Ctrl-Enter
  return keys;
}

class AccountStatements : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    OpenAccounts(ModernServer());
  }
  void TearDown() override {
    Session.reset();
    for (const std::string& account : created_) {
      RunSql(ModernServer(), "set names utf8mb4; drop user if exists " + account);
    }
    EditTest::TearDown();
  }
  // Makes an account with the server's own client (SQL after CREATE USER
  // names it as Account, e.g. "identified by 'x'"), and more statements.
  void Make(const std::string& user, const std::string& host, const std::string& create = "",
            const std::string& more = "") {
    const std::string account = Account(user, host);
    created_.push_back(account);
    RunSql(ModernServer(), "set names utf8mb4; drop user if exists " + account + "; create user " +
                               account + " " + create + ";" + more);
  }
  void Forget(const std::string& user, const std::string& host) {
    created_.push_back(Account(user, host));
  }
  static std::string Grants(const std::string& user, const std::string& host) {
    return RunSql(ModernServer(), "set names utf8mb4; show grants for " + Account(user, host));
  }
  static std::string Plugin(const std::string& user, const std::string& host) {
    return RunSql(ModernServer(), "set names utf8mb4; select plugin from mysql.user where user = " +
                                      Quoted(user) + " and host = " + Quoted(host));
  }
  static int Find(const std::string& host, const std::string& user) {
    for (int i = 1; i <= UserCount; ++i) {
      if (Users[i]->Host == host && Users[i]->User == user) return i;
    }
    ADD_FAILURE() << "not loaded: " << user << "@" << host;
    return 0;
  }
  static int AddSlot() {
    ++UserCount;
    Users[UserCount] = std::make_unique<UserRecord>(Config.DefaultUser);
    return UserCount;
  }
  // The statements since the mark, without the list's query that reloads
  // the table (checked to come last).
  std::vector<std::string> Sent() const {
    std::vector<std::string> sent = StatementsSinceMark();
    const std::string list = Joined(ListUsersSql(AccountPath::MariaDB));
    EXPECT_FALSE(sent.empty());
    if (!sent.empty() && sent.back() == list) sent.pop_back();
    for (const std::string& s : sent) EXPECT_EQ(s.find("flush"), std::string::npos) << s;
    return sent;
  }
  // The check of the account User@Host that every save starts with.
  static std::string Check(const std::string& user, const std::string& host) {
    return Joined(AccountCheckSql(Record(host, user), AccountPath::MariaDB, kMode));
  }
  // Edits the account User@Host with Keys (typed once the dialog shows)
  // and returns what was sent after the account's check (which must come
  // first), without the list's query that follows.
  std::vector<std::string> EditWith(const std::string& user, const std::string& host,
                                    const std::string& keys) {
    LoadUsers();
    const int slot = Find(host, user);
    if (slot == 0) return {};
    MarkLog();
    TypeScript({{kDrawn, keys}});
    EXPECT_TRUE(EditUser(slot, false));
    JoinTypist();
    std::vector<std::string> sent = Sent();
    if (sent.empty()) return sent;
    EXPECT_EQ(sent.front(), Check(user, host));
    sent.erase(sent.begin());
    return sent;
  }
  // Adds an account through the dialog (Keys typed from the Host field on)
  // and returns what was sent, without the list's query.
  std::vector<std::string> AddWith(const std::string& keys) {
    LoadUsers();
    const int slot = AddSlot();
    MarkLog();
    TypeScript({{kDrawn, keys}});
    EXPECT_TRUE(EditUser(slot, true));
    JoinTypist();
    return Sent();
  }

  // The lines of the error box on a screen, blanks at their ends removed.
  static std::vector<std::string> BoxLines(const std::vector<platform::Cell>& screen) {
    const auto cell = [&](int x, int y) { return TextAt(screen, x, y, 1); };
    for (int y = 1; y <= 25; ++y) {
      if (TextAt(screen, 1, y, 80).find("[Error]") == std::string::npos) continue;
      int x1 = 1, x2 = 80;
      while (x1 < 80 && cell(x1, y) != "\u2554") ++x1;
      while (x2 > 1 && cell(x2, y) != "\u2557") --x2;
      std::vector<std::string> lines;
      for (int row = y + 1; row <= 25 && cell(x1, row) != "\u255A"; ++row) {
        std::string line = TextAt(screen, x1 + 2, row, x2 - x1 - 2);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
      }
      return lines;
    }
    return {};
  }

  std::vector<std::string> created_;
};

// Switching privileges on and off sends one GRANT and one REVOKE of those
// alone and no password; the account's password, TLS requirement, limits
// and database grants are as they were. GRANT OPTION goes alone as GRANT
// USAGE ... WITH GRANT OPTION and comes off with REVOKE GRANT OPTION.
TEST_F(AccountStatements, OnlyTheSwitchedPrivilegesAreSentAndNothingElseChanges) {
  Make("keep", "h", "identified by 'old' require ssl with max_queries_per_hour 10",
       "grant select, insert on *.* to 'keep'@'h'; grant all on dovtest_db.* to 'keep'@'h'");
  const std::vector<std::string> before = Lines(Grants("keep", "h"));
  ASSERT_EQ(before.size(), 2u);
  ASSERT_NE(before[0].find("GRANT SELECT, INSERT ON *.* TO `keep`@`h`"), std::string::npos);
  const std::string hash = RunSql(ModernServer(), "select Password from mysql.user where user = 'keep'");

  // Select off, Update on.
  EXPECT_EQ(EditWith("keep", "h", FlagKeys("n-y")),
            (std::vector<std::string>{"grant update on *.* to 'keep'@'h'",
                                      "revoke select on *.* from 'keep'@'h'"}));
  std::vector<std::string> after = Lines(Grants("keep", "h"));
  ASSERT_EQ(after.size(), 2u);
  std::string expected = before[0];
  expected.replace(expected.find("SELECT, INSERT"), 14, "INSERT, UPDATE");
  EXPECT_EQ(after[0], expected);
  EXPECT_NE(after[0].find("REQUIRE SSL WITH MAX_QUERIES_PER_HOUR 10"), std::string::npos) << after[0];
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(RunSql(ModernServer(), "select Password from mysql.user where user = 'keep'"), hash);

  // Grant alone on, then off again together with Insert.
  EXPECT_EQ(EditWith("keep", "h", FlagKeys("----------y")),
            (std::vector<std::string>{"grant usage on *.* to 'keep'@'h' with grant option"}));
  EXPECT_NE(Grants("keep", "h").find("WITH GRANT OPTION"), std::string::npos);
  EXPECT_EQ(EditWith("keep", "h", FlagKeys("-n--------n")),
            (std::vector<std::string>{"revoke insert, grant option on *.* from 'keep'@'h'"}));
  after = Lines(Grants("keep", "h"));
  EXPECT_NE(after[0].find("GRANT UPDATE ON *.*"), std::string::npos) << after[0];
  EXPECT_EQ(after[0].find("GRANT OPTION"), std::string::npos) << after[0];

  // Saved at once: nothing at all is sent but the list.
  EXPECT_EQ(EditWith("keep", "h", kCtrlEnter), std::vector<std::string>{});
  EXPECT_EQ(RunSql(ModernServer(), "select Password from mysql.user where user = 'keep'"), hash);
}

// A password typed over the eight asterisks is set with SET PASSWORD ...
// = PASSWORD(): the server's own client logs in with the new one and not
// with the old; an ed25519 account stays ed25519. Texts beyond ASCII and
// longer than the field are taken whole.
TEST_F(AccountStatements, AChangedPasswordIsTheOneThatLogsIn) {
  RunSql(ModernServer(), "install soname 'auth_ed25519'");
  Make("pwc", "%", "identified by 'old'");
  Make("edc", "%", "identified via ed25519 using password('old')");
  const std::string forty = "forty-characters-of-password-0123456789!";
  ASSERT_EQ(forty.size(), 40u);
  const struct {
    std::string User, Password, Plugin;
  } cases[] = {
      {"pwc", "p\u00e4ssw\u00f6rd", "mysql_native_password"},
      {"edc", "p\u00e4ssw\u00f6rd", "ed25519"},
      {"pwc", forty, "mysql_native_password"},
      {"edc", forty, "ed25519"},
  };
  std::map<std::string, std::string> current = {{"pwc", "old"}, {"edc", "old"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.User + " " + c.Password);
    LoadUsers();
    const int slot = Find("%", c.User);
    ASSERT_GT(slot, 0);
    EXPECT_EQ(Users[slot]->Password, kPasswordSet);
    EXPECT_EQ(EditWith(c.User, "%", Paste(c.Password) + kCtrlEnter),
              std::vector<std::string>{"set password for '" + c.User + "'@'%' = password('" +
                                       c.Password + "')"});
    EXPECT_EQ(LoginAs(ModernServer(), c.User, c.Password), c.User + "@%");
    EXPECT_EQ(LoginAs(ModernServer(), c.User, current[c.User]), std::nullopt);
    current[c.User] = c.Password;
    EXPECT_EQ(Plugin(c.User, "%"), c.Plugin + "\n");
  }
  // Emptied, the field sets the empty password.
  EXPECT_EQ(EditWith("pwc", "%", kBackspace + kCtrlEnter),
            std::vector<std::string>{"set password for 'pwc'@'%' = password('')"});
  EXPECT_EQ(LoginAs(ModernServer(), "pwc", ""), "pwc@%");
  LoadUsers();
  EXPECT_EQ(Users[Find("%", "pwc")]->Password, "");
}

// A new account: CREATE USER with its password, then one GRANT of its
// privileges. One another client made after the list was loaded is changed
// from what the server has: the flags that differ, no password when none
// was typed.
TEST_F(AccountStatements, NewAccountsAreCreatedOrTakenAsTheServerHasThem) {
  Forget("newbie", "127.0.0.1");
  Config.DefaultUser.Privs[Select] = true;
  const std::string check =
      Joined(AccountCheckSql(Record("127.0.0.1", "newbie"), AccountPath::MariaDB, kMode));
  EXPECT_EQ(AddWith("127.0.0.1" + kEnter + "newbie" + kEnter + "s3cret" + FlagKeys("-y")),
            (std::vector<std::string>{check, "create user 'newbie'@'127.0.0.1' identified by 's3cret'",
                                      "grant select, insert on *.* to 'newbie'@'127.0.0.1'"}));
  EXPECT_NE(Grants("newbie", "127.0.0.1").find("GRANT SELECT, INSERT ON *.*"), std::string::npos);
  EXPECT_EQ(LoginAs(ModernServer(), "newbie", "s3cret"), "newbie@127.0.0.1");

  // Another client makes "late" while the dialog is open.
  LoadUsers();
  const int slot = AddSlot();
  Forget("late", "h");
  MarkLog();
  TypeScript({{kDrawn, "h" + kEnter + "late" + kEnter + kEnter + kEnter + "y" + kCtrlEnter}});
  RunSql(ModernServer(), "create user 'late'@'h' identified by 'theirs'; grant drop on *.* to 'late'@'h'");
  EXPECT_TRUE(EditUser(slot, true));
  JoinTypist();
  const std::string lateCheck = Joined(AccountCheckSql(Record("h", "late"), AccountPath::MariaDB, kMode));
  EXPECT_EQ(Sent(), (std::vector<std::string>{lateCheck, "grant select, insert on *.* to 'late'@'h'",
                                              "revoke drop on *.* from 'late'@'h'"}));
  EXPECT_NE(Grants("late", "h").find("GRANT SELECT, INSERT ON *.* TO `late`@`h` IDENTIFIED BY PASSWORD"),
            std::string::npos)
      << "the password another client set stays";
}

// An account another client dropped while the dialog was open is not made
// anew by a GRANT: the save is refused with the reason.
TEST_F(AccountStatements, AnAccountDroppedMeanwhileIsNotMadeAnew) {
  Make("gone", "h");
  LoadUsers();
  const int slot = Find("h", "gone");
  ASSERT_GT(slot, 0);
  RunSql(ModernServer(), "drop user 'gone'@'h'");
  MarkLog();
  TypeScript({{kDrawn, FlagKeys("y")}, {"is no longer on the server", "x"}, {kPressAnyKey, kEsc, true}});
  EXPECT_TRUE(EditUser(slot, false));
  JoinTypist();
  EXPECT_EQ(snapshots_.size(), 3u);
  EXPECT_NE(TextAt(snapshots_[1], 1, 1, 80 * 25)
                .find("\u00bbgone@h\u00ab is no longer on the server: nothing was changed"),
            std::string::npos);
  EXPECT_EQ(Sent(), std::vector<std::string>{Check("gone", "h")});
  EXPECT_EQ(RunSql(ModernServer(), "select count(*) from mysql.user where user = 'gone'"), "0\n");
}

// Quotes, a backslash, the wildcards, a double quote, a backtick and a
// semicolon, a name of 70 characters and one beyond ASCII reach the server
// exactly; the accounts are deleted with DROP USER, alone.
TEST_F(AccountStatements, NamesReachTheServerExactly) {
  const struct {
    std::string User, Host;
  } names[] = {
      {"a'b\\c%_\"`;", "h'%_\\\"`;"},
      {std::string(70, 'u'), "h70"},
      {"\u010den\u011bk", "h"},
  };
  for (const auto& n : names) {
    SCOPED_TRACE(Hex(n.User));
    Forget(n.User, n.Host);
    const std::vector<std::string> sent = AddWith(n.Host + kEnter + n.User + kEnter + "pw" + kCtrlEnter);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], "create user " + AccountName(Record(n.Host, n.User), AccountPath::MariaDB, kMode) +
                           " identified by 'pw'");
    EXPECT_EQ(RunSql(ModernServer(), "select hex(User), hex(Host) from mysql.user where hex(User) = '" +
                                         Hex(n.User) + "'"),
              Hex(n.User) + "\t" + Hex(n.Host) + "\n");
    const std::string others = RunSql(ModernServer(), "select count(*) from mysql.global_priv");
    LoadUsers();
    TypeScript({{kConfirm, "y"}});
    EXPECT_TRUE(DeleteUser(Find(n.Host, n.User)));
    JoinTypist();
    EXPECT_EQ(RunSql(ModernServer(), "select count(*) from mysql.user where hex(User) = '" +
                                         Hex(n.User) + "'"),
              "0\n");
    EXPECT_EQ(std::stoi(RunSql(ModernServer(), "select count(*) from mysql.global_priv")),
              std::stoi(others) - 1);
  }
}

// Roles: their dialog has no password field and changes privileges only,
// naming the role bare; Del drops them with DROP ROLE.
TEST_F(AccountStatements, RolesAreEditedAndDroppedAsRoles) {
  RunSql(ModernServer(), "drop role if exists dovtest_role; create role dovtest_role");
  LoadUsers();
  const int slot = Find("", "dovtest_role");
  ASSERT_GT(slot, 0);
  EXPECT_TRUE(Users[slot]->IsRole);
  EXPECT_EQ(RowText(*Users[slot]).substr(18, 6), "[role]");
  MarkLog();
  // The first field is Select: "y" there, then save.
  TypeScript({{kDrawn, "y" + kCtrlEnter}});
  EXPECT_TRUE(EditUser(slot, false));
  JoinTypist();
  EXPECT_EQ(Sent(), (std::vector<std::string>{Check("dovtest_role", ""),
                                              "grant select on *.* to 'dovtest_role'"}));
  EXPECT_EQ(snapshots_.size(), 1u);
  EXPECT_EQ(TextAt(snapshots_[0], 8, 9, 34), "Role: privileges only, no password");
  LoadUsers();
  MarkLog();
  TypeScript({{kConfirm, "y"}});
  EXPECT_TRUE(DeleteUser(Find("", "dovtest_role")));
  JoinTypist();
  EXPECT_EQ(StatementsSinceMark(), std::vector<std::string>{"drop role 'dovtest_role'"});
  EXPECT_EQ(RunSql(ModernServer(), "select count(*) from mysql.user where user = 'dovtest_role'"), "0\n");
}

// The server's own account can be neither edited nor deleted, and the
// account the program is logged in with, reached through a wildcard host,
// is not deleted: each says why, and nothing is sent.
TEST_F(AccountStatements, SystemAndOwnAccountsAreLeftAlone) {
  LoadUsers();
  const int system = Find("localhost", "mariadb.sys");
  ASSERT_GT(system, 0);
  MarkLog();
  TypeScript({{"cannot be edited", "x"}});
  EXPECT_FALSE(EditUser(system, false));
  JoinTypist();
  TypeScript({{"cannot be deleted", "x"}});
  EXPECT_FALSE(DeleteUser(system));
  JoinTypist();
  ASSERT_EQ(snapshots_.size(), 2u);
  EXPECT_TRUE(StatementsSinceMark().empty());

  Make("wild", "%", "", "grant all on *.* to 'wild'@'%' with grant option");
  OpenAccounts(ModernServer(), "wild");
  LoadUsers();
  MarkLog();
  TypeScript({{"your root account", "x"}});
  EXPECT_FALSE(DeleteUser(Find("%", "wild")));
  JoinTypist();
  EXPECT_EQ(snapshots_.size(), 3u);
  EXPECT_TRUE(StatementsSinceMark().empty());
  EXPECT_EQ(RunSql(ModernServer(), "select count(*) from mysql.user where user = 'wild'"), "1\n");
}

// A login without the right to grant: the password goes through, the GRANT
// is refused. The error box gives the server's number and text, wrapped
// between words, and what was carried out; the dialog stays open with what
// was typed; left with Esc, the table is loaded again. A second save sends
// only what is still to do.
TEST_F(AccountStatements, ARefusedStatementIsShownAndTheDialogStaysOpen) {
  Make("weak", "%", "", "grant select, create user on *.* to 'weak'@'%'; grant update on mysql.* to 'weak'@'%'");
  Make("victim", "h", "identified by 'old'");
  OpenAccounts(ModernServer(), "weak");
  LoadUsers();
  const int slot = Find("h", "victim");
  ASSERT_GT(slot, 0);
  MarkLog();
  const std::string refused = "The server refused GRANT with error 1045";
  TypeScript({{kDrawn, "new" + FlagKeys("y")},
              {refused, "x"},
              {refused, kCtrlEnter, true},
              {refused, "x"},
              {refused, kEsc, true}});
  EXPECT_TRUE(EditUser(slot, false));
  JoinTypist();
  const std::string grant = "grant select on *.* to 'victim'@'h'";
  const std::string check = Check("victim", "h");
  EXPECT_EQ(Sent(), (std::vector<std::string>{check, "set password for 'victim'@'h' = password('new')",
                                              grant, check, grant}));
  EXPECT_EQ(RunSql(ModernServer(), "select Password = password('new') from mysql.user where user = 'victim'"),
            "1\n");
  ASSERT_EQ(snapshots_.size(), 5u);
  // The box: the message wrapped between words to lines of at most 75
  // characters, what was carried out on a line of its own.
  const std::string message =
      "The server refused GRANT with error 1045: Access denied for user 'weak'@'%' (using "
      "password: NO)";
  std::vector<std::string> lines = BoxLines(snapshots_[1]);
  ASSERT_EQ(lines.size(), 5u) << "two lines of message, what was done, a blank, the key";
  EXPECT_EQ(lines[0] + " " + lines[1], message);
  EXPECT_LE(platform::CharacterCount(lines[0]), 75u);
  EXPECT_EQ(lines[2], "Already carried out: SET PASSWORD.");
  // The second attempt sent the GRANT alone.
  lines = BoxLines(snapshots_[3]);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "Nothing was changed.");
  // The dialog was open under the box, with the password as typed.
  EXPECT_NE(TextAt(snapshots_[2], 1, 1, 80 * 25).find("Pass ***  "), std::string::npos);
  // The session goes on.
  EXPECT_EQ(clsMySQL::Rows(*Session, "select current_user()"), "weak@%\n");
}

}  // namespace
}  // namespace app
