// Saving a record against the legacy sandbox server: the statements as the
// server's general log shows them, and the table `user` read back with the
// server's own client.
#include "app/save_user.h"

#include "app/account_sql.h"
#include "app/edit_dialog.h"
#include "tests/app/edit_test_support.h"

namespace app {
namespace {

using namespace edittest;
using testsupport::LegacyServer;
using testsupport::RunSql;

const char* const kColumns =
    "Host, User, Password, Select_priv, Insert_priv, Update_priv, Delete_priv, Create_priv, "
    "Drop_priv, Reload_priv, Shutdown_priv, Process_priv, File_priv, Grant_priv, "
    "References_priv, Index_priv, Alter_priv";

class SaveUserTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    OpenLegacy();
  }
  void TearDown() override {
    testsupport::ResetLegacy(LegacyServer());
    EditTest::TearDown();
  }
  // The row of User in mysql.user as the server's client prints it.
  static std::string Row(const std::string& user) {
    return RunSql(LegacyServer(),
                  std::string("select ") + kColumns + " from mysql.user where user = '" + user + "'");
  }
  static std::string Hash(const std::string& quotedPassword) {
    std::string h = RunSql(LegacyServer(), "select password(" + quotedPassword + ")");
    return h.substr(0, h.find('\n'));
  }
  static std::string Flags(const std::string& yn) {
    std::string s;
    for (char c : yn) s += std::string("\t") + c;
    return s;
  }
  // Loads the table from the server and gives the slot of User@Host.
  static int LoadAndFind(const std::string& host, const std::string& user) {
    LoadUsers();
    for (int i = 1; i <= UserCount; ++i) {
      if (Users[i]->Host == host && Users[i]->User == user) return i;
    }
    ADD_FAILURE() << user << "@" << host << " not loaded";
    return 0;
  }
  std::vector<std::string> Expected(const SqlLines& change) const {
    const UserRecord& rec = *Users[slot_];
    return {Joined(ExistenceCheckSql(rec, kMode)), Joined(change), "flush tables user", "flush privileges"};
  }
  int slot_ = 0;
};

TEST_F(SaveUserTest, NewUserIsCheckedInsertedAndThePrivilegesReloaded) {
  UserRecord rec = Record("%", "newbie", "secret");
  rec.Privs[Select] = rec.Privs[Alter] = true;
  FillTable({rec});
  EditBackup = Record("", "");
  slot_ = 1;
  SaveUser(1, true);
  EXPECT_EQ(StatementsSinceMark(), Expected(InsertUserSql(rec, kMode)));
  EXPECT_EQ(Row("newbie"), "%\tnewbie\t" + Hash("'secret'") + Flags("YNNNNNNNNNNNNY") + "\n");
  // The table in memory is left alone; the check's empty result is current.
  EXPECT_EQ(UserCount, 1);
  ASSERT_TRUE(CurrentData);
  EXPECT_TRUE(CurrentData->Eof());
}

TEST_F(SaveUserTest, ExistingUserWithOnlyPrivilegesToggledKeepsItsPassword) {
  RunSql(LegacyServer(),
         "insert into user (Host, User, Password, Select_priv) values ('h1', 'ed', password('old'), 'Y')");
  slot_ = LoadAndFind("h1", "ed");
  ASSERT_GT(slot_, 0);
  EditBackup = *Users[slot_];
  Users[slot_]->Privs[Select] = false;
  Users[slot_]->Privs[Insert] = true;
  MarkLog();
  SaveUser(slot_, false);
  std::vector<std::string> sent = StatementsSinceMark();
  EXPECT_EQ(sent, Expected(UpdateUserSql(*Users[slot_], EditBackup.Password, kMode)));
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[1].find("password"), std::string::npos);
  EXPECT_EQ(Row("ed"), "h1\ted\t" + Hash("'old'") + Flags("NYNNNNNNNNNNNN") + "\n");
}

TEST_F(SaveUserTest, BlankedPasswordRemovesThePassword) {
  RunSql(LegacyServer(),
         "insert into user (Host, User, Password) values ('h1', 'ed', password('old'))");
  slot_ = LoadAndFind("h1", "ed");
  ASSERT_GT(slot_, 0);
  EditBackup = *Users[slot_];
  Users[slot_]->Password = "";
  MarkLog();
  SaveUser(slot_, false);
  std::vector<std::string> sent = StatementsSinceMark();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[1].rfind("update user set password=password(''), Select_Priv='N', ", 0), 0u)
      << sent[1];
  EXPECT_EQ(Row("ed"), "h1\ted\t" + Flags("NNNNNNNNNNNNNN") + "\n");
}

TEST_F(SaveUserTest, SixteenCharacterPasswordWithAQuoteIsStoredIntact) {
  const std::string password = "ab'cd\\ef\"gh ijkl";
  ASSERT_EQ(password.size(), 16u);
  RunSql(LegacyServer(), "insert into user (Host, User) values ('h1', 'ed')");
  slot_ = LoadAndFind("h1", "ed");
  ASSERT_GT(slot_, 0);
  EditBackup = *Users[slot_];
  Users[slot_]->Password = password;
  MarkLog();
  SaveUser(slot_, false);
  EXPECT_EQ(StatementsSinceMark(), Expected(UpdateUserSql(*Users[slot_], "", kMode)));
  EXPECT_EQ(Row("ed"), "h1\ted\t" + Hash("'ab\\'cd\\\\ef\"gh ijkl'") + Flags("NNNNNNNNNNNNNN") + "\n");
}

// Another client added the account after the table was loaded: the check
// finds it and the record is written with an UPDATE, password included.
TEST_F(SaveUserTest, NewRecordOfAnAccountOnTheServerIsUpdated) {
  RunSql(LegacyServer(),
         "insert into user (Host, User, Password, Drop_priv) values ('h2', 'late', password('x'), 'Y')");
  UserRecord rec = Record("h2", "late", "pw");
  rec.Privs[Grant] = true;
  FillTable({rec});
  EditBackup = Record("", "");
  slot_ = 1;
  SaveUser(1, true);
  std::vector<std::string> sent = StatementsSinceMark();
  EXPECT_EQ(sent, Expected(UpdateUserSql(rec, "", kMode)));
  EXPECT_EQ(Row("late"), "h2\tlate\t" + Hash("'pw'") + Flags("NNNNNNNNNNYNNN") + "\n");
}

// Texts beyond ASCII reach the classic latin1 table as the characters they
// are: a new user and password, and a name another client stored, which a
// save leaves byte for byte as it was.
TEST_F(SaveUserTest, TextsBeyondAsciiAreStoredAsTheirCharacters) {
  UserRecord rec = Record("h1", "j\u00fcrgen", "p\u00e4ssw\u00f6rd");
  FillTable({rec});
  EditBackup = Record("", "");
  slot_ = 1;
  EXPECT_EQ(SaveUser(1, true), "");
  EXPECT_EQ(RunSql(LegacyServer(), "select hex(User), Password = password('p\u00e4ssw\u00f6rd') "
                                   "from user where host = 'h1'"),
            "6AFC7267656E\t1\n");

  RunSql(LegacyServer(), "insert into user (Host, User) values ('h2', 'm\u00fcller')");
  slot_ = LoadAndFind("h2", "m\u00fcller");
  ASSERT_GT(slot_, 0);
  EditBackup = *Users[slot_];
  Users[slot_]->Privs[Select] = true;
  EXPECT_EQ(SaveUser(slot_, false), "");
  EXPECT_EQ(RunSql(LegacyServer(), "select hex(User), Select_priv from user where host = 'h2'"),
            "6DFC6C6C6572\tY\n");
}

// A name the latin1 table cannot hold: the server refuses the existence
// check, the field is named, and nothing else is sent.
TEST_F(SaveUserTest, ANameTheTableCannotHoldIsRefusedNamingItsField) {
  const struct {
    std::string Host, User, Field;
  } cases[] = {
      {"h", "\u010den\u011bk", "User"},
      {"h\u010d", "u", "Host"},
      {"h\u010d", "\u010den\u011bk", "Host"},
  };
  const std::string rows = RunSql(LegacyServer(), "select count(*) from user");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Field);
    const UserRecord rec = Record(c.Host, c.User, "pw");
    FillTable({rec});
    EditBackup = Record("", "");
    MarkLog();
    EXPECT_EQ(SaveUser(1, true),
              "\u00bb" + c.Field + "\u00ab holds a character the server's table cannot store");
    std::vector<std::string> sent = StatementsSinceMark();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], Joined(ExistenceCheckSql(rec, kMode)));
    for (const std::string& statement : sent) EXPECT_EQ(statement.rfind("select", 0), 0u) << statement;
    EXPECT_EQ(RunSql(LegacyServer(), "select count(*) from user"), rows);
  }
}

// The modern flavour's mysql.user is a view the server refuses to change:
// the refusal comes back as EMySQL with the server's number.
TEST_F(SaveUserTest, ModernServerRefusesTheInsert) {
  Session = clsMySQL::Open(testsupport::ModernServer());
  ASSERT_TRUE(Session);
  ASSERT_TRUE(Session->SelectDatabase("mysql"));
  FillTable({Record("%", "refused")});
  EditBackup = Record("", "");
  try {
    SaveUser(1, true);
    FAIL() << "the modern server took the INSERT";
  } catch (const clsMySQL::EMySQL& e) {
    EXPECT_STREQ(e.ClassName(), "EMySQL");
    EXPECT_EQ(std::string(e.what()).rfind("MySQL:1356 ", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace app
