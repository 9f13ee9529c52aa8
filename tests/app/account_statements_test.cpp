// The account statements against the current servers (MariaDB 10.11, 11.8
// and MySQL 9), through the program's own dialogs with typed keys: only
// what the operator changed is sent, everything else about an account stays
// (its method, TLS requirement, limits, object grants); passwords the
// server's own client then logs in with; new accounts, also one another
// client made meanwhile; deleting users and roles; the accounts the program
// keeps its hands off; values that reach the server exactly, and names its
// columns cannot hold refused before anything is changed; and statements
// the server refuses (no right, a password policy), shown with its text
// while the dialog stays open.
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
using testsupport::RunSql;
using testsupport::Sandbox;

// The last text the edit dialog and the confirmation window draw.
const char* const kDrawn = "Default user";
const char* const kConfirm = "Yes  No";
const char* const kPressAnyKey = "Press any key";

std::string Account(const std::string& user, const std::string& host) {
  return SqlText(user) + "@" + SqlText(host);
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

// What differs between the servers that take the account statements.
struct Flavour : testsupport::FlavourHead {
  AccountPath Path;
  // The method of an account made with IDENTIFIED BY.
  const char* Plugin;
  // Whether ed25519 accounts can be made (MariaDB).
  bool Ed25519;
  // The statement that sets a password, as the error box names it.
  const char* PasswordWhat;
  // The host of the role "create role dovtest_role" makes, and how GRANT
  // and DROP ROLE name it.
  const char* RoleHost;
  const char* RoleName;
  // The server's own accounts, at localhost.
  std::vector<std::string> SystemUsers;
  // The length of the User column; whether the Host column is ASCII.
  int UserLength;
  bool AsciiHost;
  // The password policy, on and off again.
  const char* PolicyOn;
  const char* PolicyOff;
};

const Flavour kFlavours[] = {
    {{"modern", testsupport::ModernServer}, AccountPath::MariaDB, "mysql_native_password", true,
     "SET PASSWORD", "", "'dovtest_role'", {"mariadb.sys"}, 128, false,
     "install soname 'simple_password_check'", "uninstall soname 'simple_password_check'"},
    {{"mariadb11", testsupport::MariaDB11Server}, AccountPath::MariaDB, "mysql_native_password", true,
     "SET PASSWORD", "", "'dovtest_role'", {"mariadb.sys"}, 128, false,
     "install soname 'simple_password_check'", "uninstall soname 'simple_password_check'"},
    {{"mysql9", testsupport::MySQL9Server}, AccountPath::MySQL, "caching_sha2_password", false,
     "ALTER USER", "%", "'dovtest_role'@'%'", {"mysql.infoschema", "mysql.session", "mysql.sys"}, 32,
     true, "install component 'file://component_validate_password'",
     "uninstall component 'file://component_validate_password'"},
};

class AccountStatements : public EditTest, public ::testing::WithParamInterface<Flavour> {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    OpenAccounts(Server());
  }
  void TearDown() override {
    Session.reset();
    if (policy_) RunSql(Server(), GetParam().PolicyOff);
    for (const std::string& account : created_) {
      RunSql(Server(), "set names utf8mb4; drop user if exists " + account);
    }
    EditTest::TearDown();
  }
  const Sandbox& Server() const { return GetParam().Server(); }
  AccountPath Path() const { return GetParam().Path; }
  std::string Sql(const std::string& sql) const { return RunSql(Server(), "set names utf8mb4; " + sql); }
  // Makes an account with the server's own client (SQL after CREATE USER
  // names it as Account, e.g. "identified by 'x'"), and more statements.
  void Make(const std::string& user, const std::string& host, const std::string& create = "",
            const std::string& more = "") {
    const std::string account = Account(user, host);
    created_.push_back(account);
    Sql("drop user if exists " + account + "; create user " + account + " " + create + ";" + more);
  }
  void Forget(const std::string& user, const std::string& host) {
    created_.push_back(Account(user, host));
  }
  // Switches the server's password policy on until the test ends.
  void PolicyOn() {
    Sql(GetParam().PolicyOn);
    policy_ = true;
  }
  std::string Grants(const std::string& user, const std::string& host) const {
    return Sql("show grants for " + Account(user, host));
  }
  std::string Plugin(const std::string& user, const std::string& host) const {
    return Sql("select plugin from mysql.user where user = " + SqlText(user) + " and host = " +
               SqlText(host));
  }
  // What a save must leave as it was: the stored password, the TLS
  // requirement and the limit of queries.
  std::string Kept(const std::string& user, const std::string& host) const {
    return Sql("select hex(authentication_string), ssl_type, max_questions from mysql.user where user = " +
               SqlText(user) + " and host = " + SqlText(host));
  }
  int AccountCount() const { return std::stoi(Sql("select count(*) from mysql.user")); }
  // The statements that carry a password as the general log shows them:
  // MariaDB's as sent; MySQL writes them out anew with <secret> in place of
  // the password.
  std::string PasswordSent(const std::string& account, const std::string& password) const {
    if (Path() == AccountPath::MySQL) return "ALTER USER " + account + " IDENTIFIED BY <secret>";
    return "set password for " + account + " = password('" + password + "')";
  }
  std::string CreateSent(const std::string& account, const std::string& password) const {
    if (Path() == AccountPath::MySQL) return "CREATE USER " + account + " IDENTIFIED BY <secret>";
    return "create user " + account + " identified by '" + password + "'";
  }
  // The statements since the mark, without the list's query that reloads
  // the table (checked to come last).
  std::vector<std::string> Sent() const {
    std::vector<std::string> sent = StatementsSinceMark();
    const std::string list = Joined(ListUsersSql(Path()));
    EXPECT_FALSE(sent.empty());
    if (!sent.empty() && sent.back() == list) sent.pop_back();
    for (const std::string& s : sent) EXPECT_EQ(s.find("flush"), std::string::npos) << s;
    return sent;
  }
  // The check of the account User@Host that every save starts with.
  std::string Check(const std::string& user, const std::string& host) const {
    return Joined(AccountCheckSql(Record(host, user), Path(), kMode));
  }
  // Edits the account User@Host with Keys (typed once the dialog shows)
  // and returns what was sent after the account's check (which must come
  // first), without the list's query that follows.
  std::vector<std::string> EditWith(const std::string& user, const std::string& host,
                                    const std::string& keys) {
    LoadUsers();
    const int slot = Loaded(host, user);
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
  bool policy_ = false;
};

// Switching privileges on and off sends one GRANT and one REVOKE of those
// alone and no password; the account's password, TLS requirement, limits
// and database grants are as they were. GRANT OPTION goes alone as GRANT
// USAGE ... WITH GRANT OPTION and comes off with REVOKE GRANT OPTION, alone
// or with other privileges.
TEST_P(AccountStatements, OnlyTheSwitchedPrivilegesAreSentAndNothingElseChanges) {
  Make("keep", "h", "identified by 'old' require ssl with max_queries_per_hour 10",
       "grant select, insert on *.* to 'keep'@'h'; grant all on dovtest_db.* to 'keep'@'h'");
  const std::vector<std::string> before = Lines(Grants("keep", "h"));
  ASSERT_EQ(before.size(), 2u);
  ASSERT_NE(before[0].find("GRANT SELECT, INSERT ON *.* TO `keep`@`h`"), std::string::npos);
  const std::string kept = Kept("keep", "h");
  ASSERT_NE(kept.find("\tANY\t10\n"), std::string::npos) << kept;

  // Select off, Update on.
  EXPECT_EQ(EditWith("keep", "h", FlagKeys("n-y")),
            (std::vector<std::string>{"grant update on *.* to 'keep'@'h'",
                                      "revoke select on *.* from 'keep'@'h'"}));
  std::vector<std::string> after = Lines(Grants("keep", "h"));
  ASSERT_EQ(after.size(), 2u);
  std::string expected = before[0];
  expected.replace(expected.find("SELECT, INSERT"), 14, "INSERT, UPDATE");
  EXPECT_EQ(after[0], expected);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(Kept("keep", "h"), kept);

  // Grant alone on, then off again together with Insert.
  EXPECT_EQ(EditWith("keep", "h", FlagKeys("----------y")),
            (std::vector<std::string>{"grant usage on *.* to 'keep'@'h' with grant option"}));
  EXPECT_NE(Grants("keep", "h").find("WITH GRANT OPTION"), std::string::npos);
  EXPECT_EQ(EditWith("keep", "h", FlagKeys("----------n")),
            (std::vector<std::string>{"revoke grant option on *.* from 'keep'@'h'"}));
  EXPECT_EQ(Grants("keep", "h").find("GRANT OPTION"), std::string::npos);
  EXPECT_EQ(EditWith("keep", "h", FlagKeys("----------y")),
            (std::vector<std::string>{"grant usage on *.* to 'keep'@'h' with grant option"}));
  EXPECT_EQ(EditWith("keep", "h", FlagKeys("-n--------n")),
            (std::vector<std::string>{"revoke insert, grant option on *.* from 'keep'@'h'"}));
  after = Lines(Grants("keep", "h"));
  EXPECT_NE(after[0].find("GRANT UPDATE ON *.*"), std::string::npos) << after[0];
  EXPECT_EQ(after[0].find("GRANT OPTION"), std::string::npos) << after[0];
  EXPECT_EQ(after[1], before[1]);

  // Saved at once: nothing at all is sent but the list.
  EXPECT_EQ(EditWith("keep", "h", kCtrlEnter), std::vector<std::string>{});
  EXPECT_EQ(Kept("keep", "h"), kept);
}

// A password typed over the eight asterisks is set with SET PASSWORD ...
// = PASSWORD() on MariaDB, ALTER USER ... IDENTIFIED BY on MySQL: the
// server's own client logs in with the new one and not with the old; the
// account keeps its method (ed25519 stays ed25519), its TLS requirement and
// its limits. Texts beyond ASCII and longer than the field are taken whole.
TEST_P(AccountStatements, AChangedPasswordIsTheOneThatLogsIn) {
  std::vector<std::pair<std::string, std::string>> accounts = {{"pwc", GetParam().Plugin}};
  Make("pwc", "%", "identified by 'old' require ssl with max_queries_per_hour 1000");
  const auto requirements = [&] { return Sql("select ssl_type, max_questions from mysql.user where user = 'pwc'"); };
  ASSERT_EQ(requirements(), "ANY\t1000\n");
  if (GetParam().Ed25519) {
    testsupport::EnsurePlugin(Server(), "ed25519", "install soname 'auth_ed25519'");
    Make("edc", "%", "identified via ed25519 using password('old')");
    accounts.emplace_back("edc", "ed25519");
  }
  const std::string forty = "forty-characters-of-password-0123456789!";
  ASSERT_EQ(forty.size(), 40u);
  std::map<std::string, std::string> current;
  for (const std::string& password : {std::string("p\u00e4ssw\u00f6rd"), forty}) {
    for (const auto& [user, plugin] : accounts) {
      SCOPED_TRACE(user + " " + password);
      if (current.count(user) == 0) current[user] = "old";
      LoadUsers();
      const int slot = Loaded("%", user);
      ASSERT_GT(slot, 0);
      EXPECT_EQ(Users[slot]->Password, kPasswordSet);
      EXPECT_EQ(EditWith(user, "%", Paste(password) + kCtrlEnter),
                std::vector<std::string>{PasswordSent("'" + user + "'@'%'", password)});
      EXPECT_EQ(LoginAs(Server(), user, password), user + "@%");
      EXPECT_EQ(LoginAs(Server(), user, current[user]), std::nullopt);
      current[user] = password;
      EXPECT_EQ(Plugin(user, "%"), plugin + "\n");
    }
    EXPECT_EQ(requirements(), "ANY\t1000\n");
  }
  // Emptied, the field sets the empty password.
  EXPECT_EQ(EditWith("pwc", "%", kBackspace + kCtrlEnter),
            std::vector<std::string>{PasswordSent("'pwc'@'%'", "")});
  EXPECT_EQ(LoginAs(Server(), "pwc", ""), "pwc@%");
  EXPECT_EQ(Plugin("pwc", "%"), std::string(GetParam().Plugin) + "\n");
  EXPECT_EQ(requirements(), "ANY\t1000\n");
  LoadUsers();
  EXPECT_EQ(Users[Loaded("%", "pwc")]->Password, "");
}

// The eight asterisks that stand for the server's password, typed as a new
// password, are that password; left as they stand, nothing is sent. No
// copy of the typed password stays once the dialog has closed.
TEST_P(AccountStatements, TheStandInsAsterisksTypedAreANewPassword) {
  Make("stars", "%", "identified by 'old'");
  const std::string stars(kPasswordSet);
  EXPECT_EQ(EditWith("stars", "%", kCtrlEnter), std::vector<std::string>{});
  EXPECT_EQ(LoginAs(Server(), "stars", "old"), "stars@%");
  EXPECT_EQ(EditWith("stars", "%", stars + kCtrlEnter),
            std::vector<std::string>{PasswordSent("'stars'@'%'", stars)});
  EXPECT_EQ(LoginAs(Server(), "stars", stars), "stars@%");
  EXPECT_EQ(LoginAs(Server(), "stars", "old"), std::nullopt);
  EXPECT_EQ(LastSaved.User, "stars");
  EXPECT_EQ(LastSaved.Password, "");
  EXPECT_EQ(EditBackup.Password, "");
}

// A new account: CREATE USER with its password, then one GRANT of its
// privileges. One another client made after the list was loaded is changed
// from what the server has: the flags that differ, no password when none
// was typed.
TEST_P(AccountStatements, NewAccountsAreCreatedOrTakenAsTheServerHasThem) {
  Forget("newbie", "127.0.0.1");
  Config.DefaultUser.Privs[Select] = true;
  EXPECT_EQ(AddWith("127.0.0.1" + kEnter + "newbie" + kEnter + "s3cret" + FlagKeys("-y")),
            (std::vector<std::string>{Check("newbie", "127.0.0.1"),
                                      CreateSent("'newbie'@'127.0.0.1'", "s3cret"),
                                      "grant select, insert on *.* to 'newbie'@'127.0.0.1'"}));
  EXPECT_NE(Grants("newbie", "127.0.0.1").find("GRANT SELECT, INSERT ON *.*"), std::string::npos);
  EXPECT_EQ(LoginAs(Server(), "newbie", "s3cret"), "newbie@127.0.0.1");
  EXPECT_EQ(Plugin("newbie", "127.0.0.1"), std::string(GetParam().Plugin) + "\n");

  // Another client makes "late" while the dialog is open.
  LoadUsers();
  const int slot = AddSlot();
  Forget("late", "h");
  MarkLog();
  TypeScript({{kDrawn, "h" + kEnter + "late" + kEnter + kEnter + kEnter + "y" + kCtrlEnter}});
  Sql("create user 'late'@'h' identified by 'theirs'; grant drop on *.* to 'late'@'h'");
  const std::string theirs = Kept("late", "h");
  EXPECT_TRUE(EditUser(slot, true));
  JoinTypist();
  EXPECT_EQ(Sent(), (std::vector<std::string>{Check("late", "h"),
                                              "grant select, insert on *.* to 'late'@'h'",
                                              "revoke drop on *.* from 'late'@'h'"}));
  EXPECT_NE(Grants("late", "h").find("GRANT SELECT, INSERT ON *.* TO `late`@`h`"), std::string::npos);
  EXPECT_EQ(Kept("late", "h"), theirs) << "the password another client set stays";
}

// An account another client dropped while the dialog was open is not made
// anew by a GRANT: the save is refused with the reason.
TEST_P(AccountStatements, AnAccountDroppedMeanwhileIsNotMadeAnew) {
  Make("gone", "h");
  LoadUsers();
  const int slot = Loaded("h", "gone");
  ASSERT_GT(slot, 0);
  Sql("drop user 'gone'@'h'");
  MarkLog();
  TypeScript({{kDrawn, FlagKeys("y")}, {"is no longer on the server", "x"}, {kPressAnyKey, kEsc, true}});
  EXPECT_TRUE(EditUser(slot, false));
  JoinTypist();
  EXPECT_EQ(snapshots_.size(), 3u);
  EXPECT_NE(TextAt(snapshots_[1], 1, 1, 80 * 25)
                .find("\u00bbgone@h\u00ab is no longer on the server: nothing was changed"),
            std::string::npos);
  EXPECT_EQ(Sent(), std::vector<std::string>{Check("gone", "h")});
  EXPECT_EQ(Sql("select count(*) from mysql.user where user = 'gone'"), "0\n");
}

// Quotes, a backslash, the wildcards, a double quote, a backtick and a
// semicolon, a name as long as the server's column and one beyond ASCII
// reach the server exactly; the accounts are deleted with DROP USER, alone.
TEST_P(AccountStatements, NamesReachTheServerExactly) {
  const struct {
    std::string User, Host;
  } names[] = {
      {"a'b\\c%_\"`;", "h'%_\\\"`;"},
      {std::string(static_cast<std::size_t>(GetParam().UserLength), 'u'), "hlong"},
      {"\u010den\u011bk", "127.0.0.1"},
  };
  for (const auto& n : names) {
    SCOPED_TRACE(Hex(n.User));
    Forget(n.User, n.Host);
    const std::vector<std::string> sent = AddWith(n.Host + kEnter + n.User + kEnter + "pw" + kCtrlEnter);
    ASSERT_EQ(sent.size(), 2u);
    const std::string name = AccountName(Record(n.Host, n.User), Path(), kMode);
    if (Path() == AccountPath::MySQL) {
      // MySQL's log writes the statement anew, with quotes of its own.
      EXPECT_EQ(sent[1].rfind("CREATE USER '", 0), 0u) << sent[1];
    } else {
      EXPECT_EQ(sent[1], CreateSent(name, "pw"));
    }
    EXPECT_EQ(Sql("select hex(User), hex(Host) from mysql.user where hex(User) = '" + Hex(n.User) + "'"),
              Hex(n.User) + "\t" + Hex(n.Host) + "\n");
    if (n.Host == "127.0.0.1") {
      EXPECT_EQ(LoginAs(Server(), n.User, "pw"), n.User + "@" + n.Host) << "the server's client logs in";
    }
    const int others = AccountCount();
    LoadUsers();
    MarkLog();
    TypeScript({{kConfirm, "y"}});
    EXPECT_TRUE(DeleteUser(Loaded(n.Host, n.User)));
    JoinTypist();
    EXPECT_EQ(StatementsSinceMark(), std::vector<std::string>{"drop user " + name});
    EXPECT_EQ(Sql("select count(*) from mysql.user where hex(User) = '" + Hex(n.User) + "'"), "0\n");
    EXPECT_EQ(AccountCount(), others - 1);
  }
}

// A new name the server's columns cannot hold is refused in the dialog,
// which stays open, and nothing is made: one longer than the User column
// before anything is sent; a character outside the column's character set
// (four bytes of UTF-8 in User or Host; on MySQL anything beyond ASCII in
// Host) once the server has refused to compare it, where CREATE USER would
// have stored '?' in its place.
TEST_P(AccountStatements, NamesTheServerCannotHoldAreRefusedInPlace) {
  const std::string tooLong(static_cast<std::size_t>(GetParam().UserLength) + 1, 'u');
  struct Case {
    std::string Host, User, Message;
    bool Sent;  // whether the server was asked
  };
  std::vector<Case> cases = {
      {"h", tooLong, "\u00bbUser\u00ab can hold at most " + std::to_string(GetParam().UserLength) +
                         " characters", false},
      {"h", "a\U0001F600", "\u00bbUser\u00ab holds a character the server's table cannot store", true},
      {"h\U0001F600", "u", "\u00bbHost\u00ab holds a character the server's table cannot store", true},
  };
  if (GetParam().AsciiHost) {
    cases.push_back({"\u010den\u011bk", "u",
                     "\u00bbHost\u00ab holds a character the server's table cannot store", true});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    const int before = AccountCount();
    LoadUsers();
    const int slot = AddSlot();
    MarkLog();
    TypeScript({{kDrawn, Paste(c.Host) + kEnter + Paste(c.User) + kEnter + "pw" + kCtrlEnter},
                {c.Message, "x"},
                {kPressAnyKey, kEsc, true}});
    EditUser(slot, true);
    JoinTypist();
    ASSERT_EQ(snapshots_.size(), 3u);
    EXPECT_NE(TextAt(snapshots_[2], 1, 1, 80 * 25).find(kDrawn), std::string::npos)
        << "the dialog stays open";
    snapshots_.clear();
    const std::vector<std::string> sent = StatementsSinceMark();
    if (c.Sent) {
      ASSERT_FALSE(sent.empty());
      EXPECT_EQ(sent.front(), Check(c.User, c.Host));
    }
    for (const std::string& st : sent) {
      EXPECT_TRUE(st.rfind("select ", 0) == 0) << st;
    }
    EXPECT_EQ(AccountCount(), before);
    EXPECT_EQ(Sql("select count(*) from mysql.user where user like '%?%' or host like '%?%'"), "0\n");
  }
  // The server itself refuses the name beyond its column.
  try {
    Sql("create user " + Account(tooLong, "h"));
    Sql("drop user " + Account(tooLong, "h"));
    ADD_FAILURE() << "the server took a name beyond its User column";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("ERROR 1470"), std::string::npos) << e.what();
  }
}

// The servers keep host names in lower case and take them without regard
// to case: a new account typed with capitals in its host beside the same
// account in lower case is refused as a duplicate, and nothing is sent;
// another is kept in lower case and found again in the table loaded anew.
TEST_P(AccountStatements, HostNamesAreTakenWithoutRegardToCase) {
  Make("caps", "myhost", "identified by 'old'");
  Forget("caps", "otherhost");
  const std::string kept = Kept("caps", "myhost");
  LoadUsers();
  const int slot = AddSlot();
  MarkLog();
  const std::string duplicate = "This \u00bbHost\u00ab and \u00bbUser\u00ab already exists";
  TypeScript({{kDrawn, "MyHost" + kEnter + "caps" + kEnter + "new" + kCtrlEnter},
              {duplicate, "x"},
              {kPressAnyKey, kEsc, true}});
  EXPECT_FALSE(EditUser(slot, true));
  JoinTypist();
  EXPECT_EQ(snapshots_.size(), 3u);
  EXPECT_TRUE(StatementsSinceMark().empty());
  EXPECT_EQ(Kept("caps", "myhost"), kept);

  EXPECT_EQ(AddWith("OtherHost" + kEnter + "caps" + kEnter + "new" + kCtrlEnter).size(), 2u);
  EXPECT_EQ(Sql("select Host from mysql.user where User = 'caps' order by Host"), "myhost\notherhost\n");
  const int saved = FindUser(LastSaved.Host, LastSaved.User);
  ASSERT_GT(saved, 0);
  EXPECT_EQ(Users[saved]->Host, "otherhost");
}

// Roles: their dialog has no password field and changes privileges only,
// naming the role as the server expects; Del drops them with DROP ROLE.
TEST_P(AccountStatements, RolesAreEditedAndDroppedAsRoles) {
  const std::string role = GetParam().RoleName;
  Sql("drop role if exists dovtest_role; create role dovtest_role");
  LoadUsers();
  const int slot = Loaded(GetParam().RoleHost, "dovtest_role");
  ASSERT_GT(slot, 0);
  EXPECT_TRUE(Users[slot]->IsRole);
  EXPECT_EQ(RowText(*Users[slot]).substr(18, 6), "[role]");
  MarkLog();
  // The first field is Select: "y" there, then save.
  TypeScript({{kDrawn, "y" + kCtrlEnter}});
  EXPECT_TRUE(EditUser(slot, false));
  JoinTypist();
  EXPECT_EQ(Sent(), (std::vector<std::string>{Check("dovtest_role", GetParam().RoleHost),
                                              "grant select on *.* to " + role}));
  EXPECT_EQ(snapshots_.size(), 1u);
  EXPECT_EQ(TextAt(snapshots_[0], 8, 9, 34), "Role: privileges only, no password");
  EXPECT_NE(Sql("show grants for dovtest_role").find("GRANT SELECT ON *.* TO `dovtest_role`"),
            std::string::npos);
  LoadUsers();
  MarkLog();
  TypeScript({{kConfirm, "y"}});
  EXPECT_TRUE(DeleteUser(Loaded(GetParam().RoleHost, "dovtest_role")));
  JoinTypist();
  EXPECT_EQ(StatementsSinceMark(), std::vector<std::string>{"drop role " + role});
  EXPECT_EQ(Sql("select count(*) from mysql.user where user = 'dovtest_role'"), "0\n");
}

// The server's own accounts can be neither edited nor deleted, and the
// account the program is logged in with, reached through a wildcard host,
// is not deleted: each says why, and nothing is sent.
TEST_P(AccountStatements, SystemAndOwnAccountsAreLeftAlone) {
  LoadUsers();
  MarkLog();
  std::size_t shown = 0;
  for (const std::string& user : GetParam().SystemUsers) {
    SCOPED_TRACE(user);
    const int system = Loaded("localhost", user);
    ASSERT_GT(system, 0);
    EXPECT_NE(RowText(*Users[system]).find("localhost [system]"), std::string::npos);
    TypeScript({{"\u00bb" + user + "@localhost\u00ab belongs to the server: it cannot be edited", "x"}});
    EXPECT_FALSE(EditUser(system, false));
    JoinTypist();
    TypeScript({{"\u00bb" + user + "@localhost\u00ab belongs to the server: it cannot be deleted", "x"}});
    EXPECT_FALSE(DeleteUser(system));
    JoinTypist();
    EXPECT_EQ(snapshots_.size(), shown += 2);
  }
  EXPECT_TRUE(StatementsSinceMark().empty());

  Make("wild", "%", "", "grant all on *.* to 'wild'@'%' with grant option");
  OpenAccounts(Server(), "wild");
  LoadUsers();
  MarkLog();
  TypeScript({{"your root account", "x"}});
  EXPECT_FALSE(DeleteUser(Loaded("%", "wild")));
  JoinTypist();
  EXPECT_EQ(snapshots_.size(), shown + 1);
  EXPECT_TRUE(StatementsSinceMark().empty());
  EXPECT_EQ(Sql("select count(*) from mysql.user where user = 'wild'"), "1\n");
}

// A login without the right to grant: the password goes through, the GRANT
// is refused. The error box gives the server's number and text, wrapped
// between words, and what was carried out; the dialog stays open with what
// was typed; left with Esc, the table is loaded again. A second save sends
// only what is still to do.
TEST_P(AccountStatements, ARefusedStatementIsShownAndTheDialogStaysOpen) {
  Make("weak", "%", "", "grant select, create user on *.* to 'weak'@'%'; grant update on mysql.* to 'weak'@'%'");
  Make("victim", "%", "identified by 'old'");
  OpenAccounts(Server(), "weak");
  LoadUsers();
  const int slot = Loaded("%", "victim");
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
  const std::string grant = "grant select on *.* to 'victim'@'%'";
  const std::string check = Check("victim", "%");
  EXPECT_EQ(Sent(), (std::vector<std::string>{check, PasswordSent("'victim'@'%'", "new"), grant, check,
                                              grant}));
  EXPECT_EQ(LoginAs(Server(), "victim", "new"), "victim@%");
  EXPECT_EQ(Grants("victim", "%").find("SELECT"), std::string::npos);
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
  EXPECT_EQ(lines[2], "Already carried out: " + std::string(GetParam().PasswordWhat) + ".");
  // The second attempt sent the GRANT alone.
  lines = BoxLines(snapshots_[3]);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "Nothing was changed.");
  // The dialog was open under the box, with the password as typed.
  EXPECT_NE(TextAt(snapshots_[2], 1, 1, 80 * 25).find("Pass ***  "), std::string::npos);
  // The session goes on.
  EXPECT_EQ(clsMySQL::Rows(*Session, "select current_user()"), "weak@%\n");
}

// Under a password policy (MariaDB's simple_password_check, MySQL's
// component_validate_password) a weak password is refused with 1819: the
// box says so, the dialog stays open, and a strong password typed over the
// weak one is saved; left with Esc instead, the account keeps its password.
// A new account with a weak password is not made.
TEST_P(AccountStatements, APasswordThePolicyRefusesCanBeMendedInTheDialog) {
  const std::string strong = "Str0ng-Enough!", stronger = "An0ther-Str0ng!";
  Make("pol", "%", "identified by '" + strong + "'");
  Forget("polnew", "%");
  PolicyOn();
  LoadUsers();
  const int slot = Loaded("%", "pol");
  ASSERT_GT(slot, 0);
  MarkLog();
  const std::string refused = "The server refused " + std::string(GetParam().PasswordWhat) + " with error 1819";
  TypeScript({{kDrawn, "weak" + kCtrlEnter}, {refused, "x"}, {refused, stronger + kCtrlEnter, true}});
  EXPECT_TRUE(EditUser(slot, false));
  JoinTypist();
  ASSERT_EQ(snapshots_.size(), 3u);
  std::vector<std::string> lines = BoxLines(snapshots_[1]);
  ASSERT_GE(lines.size(), 4u) << "the refusal, what was done, a blank, the key";
  std::string message;
  for (std::size_t i = 0; i + 3 < lines.size(); ++i) message += (i > 0 ? " " : "") + lines[i];
  EXPECT_EQ(message.rfind(refused + ": Your password does not satisfy the current policy requirements", 0), 0u)
      << message;
  EXPECT_EQ(lines[lines.size() - 3], "Nothing was changed.");
  const std::string check = Check("pol", "%");
  EXPECT_EQ(Sent(), (std::vector<std::string>{check, PasswordSent("'pol'@'%'", "weak"), check,
                                              PasswordSent("'pol'@'%'", stronger)}));
  EXPECT_EQ(LoginAs(Server(), "pol", stronger), "pol@%");
  EXPECT_EQ(LoginAs(Server(), "pol", strong), std::nullopt);

  const std::string notCreated = "The server refused CREATE USER with error 1819";
  LoadUsers();
  const int added = AddSlot();
  TypeScript({{kDrawn, "%" + kEnter + "polnew" + kEnter + "weak" + kCtrlEnter},
              {notCreated, "x"},
              {notCreated, kEsc, true}});
  EXPECT_TRUE(EditUser(added, true));
  JoinTypist();
  EXPECT_EQ(snapshots_.size(), 6u);
  EXPECT_EQ(Sql("select count(*) from mysql.user where user = 'polnew'"), "0\n");

  // Refused and left with Esc, the password stays as it was.
  LoadUsers();
  TypeScript({{kDrawn, "weak" + kCtrlEnter}, {refused, "x"}, {refused, kEsc, true}});
  EditUser(Loaded("%", "pol"), false);
  JoinTypist();
  EXPECT_EQ(snapshots_.size(), 9u);
  EXPECT_EQ(LoginAs(Server(), "pol", stronger), "pol@%");
}

INSTANTIATE_TEST_SUITE_P(Flavours, AccountStatements, ::testing::ValuesIn(kFlavours),
                         testsupport::FlavourTestName());

}  // namespace
}  // namespace app
