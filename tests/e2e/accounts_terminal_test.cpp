// Accounts on current servers in a real terminal, on each flavour that
// takes the account statements: the list as the server has it with roles
// and system accounts marked, the password field that never shows a hash,
// passwords the server's own client logs in with, new and deleted
// accounts, and a statement the server refuses shown in a box while the
// dialog stays open and dov goes on.
#include "tests/e2e/main_list_fixture.h"

#include "platform/utf8.h"

#include <sys/stat.h>

#include <algorithm>
#include <sstream>

namespace mainlist {
namespace {

using testsupport::LoginAs;
using testsupport::Sandbox;

constexpr int kPassX = 13, kPassY = 9;  // the Pass field on an 80 x 25 screen

struct Flavour : testsupport::FlavourHead {
  // The role "create role zz_role" makes, as "user@host".
  const char* Role;
  // The server's own accounts, as "user@host".
  std::vector<std::string> SystemAccounts;
  // More roles, and the statements that make them: MySQL takes a locked
  // account without a password, and one granted to another, for roles.
  std::vector<std::string> MoreRoles;
  const char* MoreRolesSql;
  // The method of an account made with IDENTIFIED BY; whether ed25519
  // accounts can be made.
  const char* Plugin;
  bool Ed25519;
};

const Flavour kFlavours[] = {
    {{"modern", testsupport::ModernServer}, "zz_role@", {"mariadb.sys@localhost"}, {}, "",
     "mysql_native_password", true},
    {{"mariadb11", testsupport::MariaDB11Server}, "zz_role@", {"mariadb.sys@localhost"}, {}, "",
     "mysql_native_password", true},
    {{"mysql9", testsupport::MySQL9Server}, "zz_role@%",
     {"mysql.infoschema@localhost", "mysql.session@localhost", "mysql.sys@localhost"},
     {"zz_locked@h", "zz_member@h"},
     "create user 'zz_locked'@'h' account lock; create user 'zz_member'@'h' identified by 'y';"
     "grant 'zz_member'@'h' to 'zz_pw'@'%'",
     "caching_sha2_password", false},
};

class AccountsTerminal : public ::testing::TestWithParam<Flavour> {
 protected:
  const Sandbox& Server() const { return GetParam().Server(); }
  std::string Sql(const std::string& sql) const {
    return testsupport::RunSql(Server(), "set names utf8mb4; " + sql);
  }
  void SetUp() override { Sql(kCleanUp); }
  void TearDown() override {
    dov_.reset();
    Sql(kCleanUp);
  }
  // Starts dov on the server through its socket, as User (without a
  // password), and waits for the list.
  TmuxSession& Start(const std::string& user = "dov") {
    DovTerminalOptions o;
    if (user != "dov") o.WholeConfig = "MYHOST localhost\nMYUSER " + user + "\nMYPASSWORD\n";
    dov_ = std::make_unique<DovTerminal>(Server(), o);
    T().WaitStable();
    return T();
  }
  TmuxSession& T() { return dov_->Term(); }
  // The accounts as "user@host", in the server's user-then-host order.
  std::vector<std::string> Accounts() const {
    std::vector<std::string> out;
    std::istringstream rows(Sql("select concat(user, '@', host) from mysql.user order by user, host"));
    for (std::string line; std::getline(rows, line);) out.push_back(line);
    return out;
  }
  std::string Counter(int current) const {
    char text[16];
    std::snprintf(text, sizeof text, "%03d/%03d", current, static_cast<int>(Accounts().size()));
    return text;
  }
  // Moves the bar down to Account; its slot.
  int GoTo(const std::string& account) {
    const std::vector<std::string> all = Accounts();
    const int slot = static_cast<int>(std::find(all.begin(), all.end(), account) - all.begin()) + 1;
    EXPECT_LE(slot, static_cast<int>(all.size())) << account << " is not on the server";
    for (int i = 2; i <= slot; ++i) {
      T().SendKeys("Down");
      const std::string counter = Counter(i);
      EXPECT_TRUE(T().WaitFor([&](const std::string& c) { return Screen(c).Counter() == counter; },
                              5000, true))
          << T().Capture();
    }
    T().WaitStable();
    return slot;
  }
  bool Shows(const std::string& text, bool shown = true) {
    return T().WaitFor([&](const std::string& c) { return (c.find(text) != std::string::npos) == shown; });
  }
  void Key(const std::string& key) { SettledKey(T(), key); }
  void Type(const std::string& text) { SettledText(T(), text); }
  void Save() {
    T().WaitStable();
    T().SendBytes(kCtrlEnterKitty);
  }

  static constexpr const char* kCleanUp =
      "drop role if exists zz_role; drop user if exists 'zz_pw'@'%', 'zz_ed'@'%', 'zz_new'@'%', "
      "'zz_weak'@'%', 'zz_reader'@'%', 'zz_victim'@'h', 'zz_del'@'h', 'zz_locked'@'h', 'zz_member'@'h'";
  std::unique_ptr<DovTerminal> dov_;
};

// The list holds every account in the server's order, the counter counts
// them all; a role shows "[role]" in place of its host, the server's own
// accounts "[system]" after their host, each in its colour.
TEST_P(AccountsTerminal, TheListShowsRolesAndSystemAccounts) {
  Sql("create role zz_role; create user 'zz_pw'@'%' identified by 'x';" +
      std::string(GetParam().MoreRolesSql));
  std::vector<std::string> roles = GetParam().MoreRoles;
  roles.push_back(GetParam().Role);
  const std::vector<std::string>& system = GetParam().SystemAccounts;
  Start();
  const std::vector<std::string> accounts = Accounts();
  Screen s(T().WaitStable());
  EXPECT_EQ(s.Counter(), Counter(1));
  for (std::size_t i = 0; i < accounts.size() && i < 18; ++i) {
    const std::string& a = accounts[i];
    const std::string user = a.substr(0, a.rfind('@'));
    const std::string host = a.substr(a.rfind('@') + 1);
    const int y = 4 + static_cast<int>(i);
    std::string shown = host;
    int attr = kColors.Normal;
    if (std::find(roles.begin(), roles.end(), a) != roles.end()) {
      shown = "[role]";
      attr = 0x1A;
    } else if (std::find(system.begin(), system.end(), a) != system.end()) {
      shown = "localhost [system]";
      attr = kColors.NormalHi1;
    }
    EXPECT_EQ(s.Text(16, y, 48), RowText(user, shown, 48)) << a;
    // The bar covers the first row.
    if (i > 0) {
      EXPECT_EQ(s.WrongAttr(16, 63, y, attr), 0) << a;
    }
  }
  // Moved over and left again, a marked row gets its colour back.
  GoTo(GetParam().Role);
  Key("Up");
  T().WaitStable();
  const std::vector<std::string> all = Accounts();
  const int y = 3 + static_cast<int>(std::find(all.begin(), all.end(), GetParam().Role) - all.begin()) + 1;
  EXPECT_EQ(Screen(T().WaitStable()).WrongAttr(17, 63, y, 0x1A), 0);
}

// The password field starts with eight asterisks, never the hash; what is
// typed over them is the password the server's own client logs in with,
// and the account keeps its method (an ed25519 account stays ed25519). A
// new account with its password and a privilege.
TEST_P(AccountsTerminal, PasswordsAndNewAccounts) {
  std::vector<std::string> users = {"zz_pw"};
  Sql("create user 'zz_pw'@'%' identified by 'old'");
  if (GetParam().Ed25519) {
    testsupport::EnsurePlugin(Server(), "ed25519", "install soname 'auth_ed25519'");
    Sql("create user 'zz_ed'@'%' identified via ed25519 using password('old')");
    users.insert(users.begin(), "zz_ed");
  }
  Start();
  for (const std::string& user : users) {
    SCOPED_TRACE(user);
    const std::string account = user + "@%";
    GoTo(account);
    Key("Enter");
    ASSERT_TRUE(Shows(kHelpLine)) << T().Capture();
    EXPECT_EQ(Screen(T().WaitStable()).Text(kPassX, kPassY, 16), std::string(8, '*') + std::string(8, ' '));
    Type("n3w-p\u00e4ss");
    Save();
    ASSERT_TRUE(Shows(kHelpLine, false)) << T().Capture();
    EXPECT_EQ(LoginAs(Server(), user, "n3w-p\u00e4ss"), account);
    EXPECT_EQ(LoginAs(Server(), user, "old"), std::nullopt);
    Key("Home");
  }
  if (GetParam().Ed25519) {
    EXPECT_EQ(Sql("select plugin from mysql.user where user = 'zz_ed'"), "ed25519\n");
  }
  EXPECT_EQ(Sql("select plugin from mysql.user where user = 'zz_pw'"), std::string(GetParam().Plugin) + "\n");

  Key("IC");
  ASSERT_TRUE(Shows(kHelpLine)) << T().Capture();
  Type("%");
  Key("Enter");
  Type("zz_new");
  Key("Enter");
  Type("fresh");
  Key("Enter");
  Key("Space");  // Select
  Save();
  ASSERT_TRUE(Shows(kHelpLine, false)) << T().Capture();
  EXPECT_EQ(LoginAs(Server(), "zz_new", "fresh"), "zz_new@%");
  EXPECT_NE(Sql("show grants for 'zz_new'@'%'").find("GRANT SELECT ON *.* TO `zz_new`@`%`"),
            std::string::npos);
  // The bar on the new account.
  const std::vector<std::string> all = Accounts();
  const int slot = static_cast<int>(std::find(all.begin(), all.end(), "zz_new@%") - all.begin()) + 1;
  EXPECT_TRUE(T().WaitFor([&](const std::string& c) { return Screen(c).Counter() == Counter(slot); },
                          5000, true))
      << T().Capture();
}

// Del drops the account; the account dov is logged in with is refused.
TEST_P(AccountsTerminal, DeletingAndTheOwnAccount) {
  Sql("create user 'zz_del'@'h'");
  Start();
  GoTo("dov@localhost");
  Key("DC");
  ASSERT_TRUE(Shows("You should not delete your root account")) << T().Capture();
  Key("x");
  ASSERT_TRUE(Shows("[Error]", false));
  Key("Home");
  const int slot = GoTo("zz_del@h");
  Key("DC");
  ASSERT_TRUE(Shows("User: zz_del")) << T().Capture();
  Key("y");
  // The bar on the account after it, which now has its slot, or on the one
  // before it when it was the last.
  const std::string counter = Counter(std::min(slot, static_cast<int>(Accounts().size())));
  EXPECT_TRUE(T().WaitFor([&](const std::string& c) { return Screen(c).Counter() == counter; },
                          5000, true))
      << T().Capture();
  EXPECT_EQ(Sql("select count(*) from mysql.user where user = 'zz_del'"), "0\n");
}

// A login without the right to drop accounts: the DROP USER is refused,
// the box says so, and once it is closed the list, loaded again, still has
// the account, with the bar on it.
TEST_P(AccountsTerminal, ARefusedDropLeavesTheBarOnTheAccount) {
  Sql("create user 'zz_reader'@'%'; grant select on *.* to 'zz_reader'@'%'; create user 'zz_victim'@'h';"
      "create user 'zz_del'@'h'");
  Start("zz_reader");
  const int slot = GoTo("zz_del@h");
  Key("DC");
  ASSERT_TRUE(Shows("User: zz_del")) << T().Capture();
  Key("y");
  ASSERT_TRUE(Shows("The server refused DROP USER with error 1227")) << T().Capture();
  Key("x");
  ASSERT_TRUE(Shows("[Error]", false));
  Screen s(T().WaitStable());
  EXPECT_EQ(s.Counter(), Counter(slot)) << T().Capture();
  const int barRow = 3 + slot;  // the list starts on row 4 and has not scrolled
  EXPECT_EQ(s.Text(16, barRow, 19), " zz_del           h");
  EXPECT_EQ(s.WrongAttr(16, 63, barRow, kColors.Invers), 0) << T().Capture();
  EXPECT_EQ(Sql("select count(*) from mysql.user where user = 'zz_del'"), "1\n");
  Key("M-x");
  EXPECT_EQ(dov_->WaitExit(), 0);
}

// A login without the right to grant: the GRANT is refused, the box shows
// the server's number and text wrapped between words and that nothing was
// changed; the dialog stays open with what was typed; Esc closes it, the
// list is drawn again, and dov goes on to quit normally.
TEST_P(AccountsTerminal, ARefusedStatementIsShownAndDovGoesOn) {
  Sql("create user 'zz_weak'@'%'; grant select, create user on *.* to 'zz_weak'@'%';"
      "create user 'zz_victim'@'h'");
  Start("zz_weak");
  GoTo("zz_victim@h");
  Key("Enter");
  ASSERT_TRUE(Shows(kHelpLine)) << T().Capture();
  Key("Enter");
  Key("Space");  // Select
  Save();
  ASSERT_TRUE(Shows("[Error]")) << T().Capture();
  // The box's lines, found by its corners.
  Screen s(T().WaitStable());
  int y = 1;
  while (y <= 25 && s.Text(1, y, 80).find("[Error]") == std::string::npos) ++y;
  ASSERT_LE(y, 25);
  int x1 = 1, x2 = 80;
  while (x1 < 80 && s.Text(x1, y, 1) != Glyphs("\xC9")) ++x1;
  while (x2 > 1 && s.Text(x2, y, 1) != Glyphs("\xBB")) --x2;
  std::string message;
  for (int row = y + 1; row <= 25 && s.Text(x1, row, 1) != Glyphs("\xC8"); ++row) {
    std::string text = s.Text(x1 + 2, row, x2 - x1 - 2);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty() || text.find("Press any key") != std::string::npos) continue;
    EXPECT_LE(platform::CharacterCount(text), 75u) << text;
    message += (message.empty() ? "" : "|") + text;
  }
  EXPECT_EQ(message.rfind("The server refused GRANT with error ", 0), 0u) << message;
  EXPECT_NE(message.find("Access denied"), std::string::npos) << message;
  EXPECT_NE(message.find("|Nothing was changed."), std::string::npos) << message;
  Key("x");
  ASSERT_TRUE(Shows("[Error]", false));
  EXPECT_NE(T().Capture().find(kHelpLine), std::string::npos) << "the dialog stays open";
  EXPECT_EQ(Screen(T().WaitStable()).Text(9, 11, 1), "Y") << "with what was typed";
  Key("Escape");
  ASSERT_TRUE(Shows(kHelpLine, false));
  EXPECT_NE(T().Capture().find(" zz_victim        h"), std::string::npos) << T().Capture();
  EXPECT_EQ(Sql("show grants for 'zz_victim'@'h'"), "GRANT USAGE ON *.* TO `zz_victim`@`h`\n");
  Key("M-x");
  EXPECT_EQ(dov_->WaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Flavours, AccountsTerminal, ::testing::ValuesIn(kFlavours),
                         testsupport::FlavourTestName());

}  // namespace
}  // namespace mainlist
