// Deleting a user on the cell buffer against the legacy sandbox server: the
// refusal of the program's own account, the confirmation window and its
// keys, the statement the server receives, and the table closing up.
#include "app/delete_user.h"

#include "app/account_sql.h"
#include "tests/app/edit_test_support.h"

namespace app {
namespace {

using namespace edittest;
using testsupport::LegacyServer;
using testsupport::RunSql;

// The last text the confirmation window draws.
const char* const kConfirm = "Yes  No";

class DeleteUserTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    OpenLegacy();
    Config.Host = "localhost";
    Config.User = "dov";
  }
  void TearDown() override {
    testsupport::ResetLegacy(LegacyServer());
    EditTest::TearDown();
  }
  static std::string ServerCount(const std::string& where) {
    return RunSql(LegacyServer(), "select count(*) from user where " + where);
  }
  static std::vector<std::string> Deleted(const std::string& host, const std::string& user) {
    return {Joined(DeleteUserSql(host, user, kMode)), "flush tables user", "flush privileges"};
  }
};

TEST_F(DeleteUserTest, OwnAccountIsRefusedWithoutAWindowOrAStatement) {
  LoadUsers();
  MarkLog();
  int slot = FindUser("localhost", "dov");
  ASSERT_GT(slot, 0);
  int count = UserCount;
  std::vector<platform::Cell> before = ScreenCells();
  TypeScript({{"Press any key", "x"}});
  EXPECT_FALSE(DeleteUser(slot));
  JoinTypist();
  ASSERT_EQ(snapshots_.size(), 1u);
  const auto& shot = snapshots_[0];
  // ErrorBox: width 42 for the 39 characters, centred, title "[Error]".
  EXPECT_EQ(TextAt(shot, 19, 10, 1), "\u2554");
  EXPECT_EQ(TextAt(shot, 61, 10, 1), "\u2557");
  EXPECT_EQ(TextAt(shot, 37, 10, 7), "[Error]");
  EXPECT_EQ(TextAt(shot, 21, 11, 39), "You should not delete your root account");
  EXPECT_TRUE(StatementsSinceMark().empty());
  EXPECT_EQ(UserCount, count);
  EXPECT_EQ(screen::WindowDepth(), 0);
  EXPECT_EQ(ScreenCells(), before);
  EXPECT_EQ(ServerCount("host = 'localhost' and user = 'dov'"), "1\n");
}

// The same name at another host is not the program's account.
TEST_F(DeleteUserTest, SameNameAtAnotherHostIsDeleted) {
  LoadUsers();
  MarkLog();
  int slot = FindUser("127.0.0.1", "dov");
  ASSERT_GT(slot, 0);
  int count = UserCount;
  TypeScript({{kConfirm, "y"}});
  EXPECT_TRUE(DeleteUser(slot));
  EXPECT_EQ(StatementsSinceMark(), Deleted("127.0.0.1", "dov"));
  EXPECT_EQ(ServerCount("host = '127.0.0.1' and user = 'dov'"), "0\n");
  EXPECT_EQ(UserCount, count - 1);
  EXPECT_EQ(FindUser("127.0.0.1", "dov"), 0);
}

// Host and user name are compared exactly: a host that differs only in
// case is not protected, the confirmation window opens.
TEST_F(DeleteUserTest, HostDifferingOnlyInCaseIsNotProtected) {
  for (int slot : {1, 2}) {
    SCOPED_TRACE(slot);
    TearDown();
    SetUp();
    FillTable({Record("LocalHost", "dov"), Record("localhost", "DOV")});
    TypeScript({{kConfirm, "n"}});
    EXPECT_FALSE(DeleteUser(slot));
    JoinTypist();
    EXPECT_EQ(snapshots_.size(), 1u) << "no confirmation window";
    EXPECT_TRUE(StatementsSinceMark().empty());
    EXPECT_EQ(UserCount, 2);
  }
}

// The classic table compares host and user names case-sensitively: deleting
// the row that differs from the program's own account only in case leaves
// the account itself on the server.
TEST_F(DeleteUserTest, RowDifferingOnlyInCaseIsDeletedAloneOnTheServer) {
  RunSql(LegacyServer(),
         "insert into user (Host, User, Select_priv) values ('LOCALHOST', 'dov', 'Y')");
  LoadUsers();
  int slot = FindUser("LOCALHOST", "dov");
  ASSERT_GT(slot, 0);
  TypeScript({{kConfirm, "y"}});
  EXPECT_TRUE(DeleteUser(slot));
  JoinTypist();
  EXPECT_EQ(ServerCount("binary host = 'LOCALHOST' and binary user = 'dov'"), "0\n");
  EXPECT_EQ(ServerCount("binary host = 'localhost' and binary user = 'dov'"), "1\n");
  EXPECT_GT(FindUser("localhost", "dov"), 0);
}

TEST_F(DeleteUserTest, ConfirmationWindowLayoutAndColours) {
  FillTable({Record("db.example", "ann")});
  std::vector<platform::Cell> before = ScreenCells();
  TypeScript({{kConfirm, kEsc}});
  EXPECT_FALSE(DeleteUser(1));
  JoinTypist();
  ASSERT_EQ(snapshots_.size(), 1u);
  const auto& shot = snapshots_[0];
  // Width 68, height 5, centred: frame (6, 10)-(74, 15), interior from (7, 11).
  EXPECT_EQ(TextAt(shot, 6, 10, 1), "\u2554");
  EXPECT_EQ(TextAt(shot, 74, 15, 1), "\u255D");
  EXPECT_EQ(TextAt(shot, 34, 10, 13), "[delete user]");
  EXPECT_EQ(TextAt(shot, 8, 11, 9), "User: ann");
  EXPECT_EQ(TextAt(shot, 8, 12, 16), "Host: db.example");
  EXPECT_EQ(CellAt(shot, 8, 11).Attr, 0x4E);
  EXPECT_EQ(CellAt(shot, 8, 12).Attr, 0x4E);
  EXPECT_EQ(CellAt(shot, 7, 13).Attr, 0x4F);
  // "Y^es  N^o" at interior column 31, row 4: Y and N in ErrorHi.
  EXPECT_EQ(TextAt(shot, 37, 14, 7), "Yes  No");
  const std::uint8_t attrs[7] = {0x4E, 0x4F, 0x4F, 0x4F, 0x4F, 0x4E, 0x4F};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(CellAt(shot, 37 + i, 14).Attr, attrs[i]) << i;
  EXPECT_EQ(ScreenCells(), before);  // the window gave the screen back
  EXPECT_EQ(screen::WindowDepth(), 0);
}

// Names longer than the window are cut where the interior ends, with a
// mark; the frame stays whole.
TEST_F(DeleteUserTest, LongNamesAreCutWithAMark) {
  const std::string user(70, 'u');
  const std::string host = "h\xc3\xa9" + std::string(77, 'h');
  FillTable({Record(host, user)});
  TypeScript({{kConfirm, kEsc}});
  EXPECT_FALSE(DeleteUser(1));
  JoinTypist();
  ASSERT_EQ(snapshots_.size(), 1u);
  const auto& shot = snapshots_[0];
  EXPECT_EQ(TextAt(shot, 8, 11, 66), "User: " + user.substr(0, 59) + "\u2026");
  EXPECT_EQ(TextAt(shot, 8, 12, 66), "Host: h\xc3\xa9" + std::string(57, 'h') + "\u2026");
  EXPECT_EQ(TextAt(shot, 74, 11, 1), "\u2551");
  EXPECT_EQ(TextAt(shot, 74, 12, 1), "\u2551");
}

TEST_F(DeleteUserTest, Keys) {
  struct Case {
    const char* Name;
    std::string Keys;
    bool Deleted;
  } cases[] = {
      {"Y", "Y", true},
      {"small y", "y", true},
      {"N", "N", false},
      {"small n", "n", false},
      {"Esc", kEsc, false},
      {"function, cursor and Alt keys do nothing", kF1 + kLeft + kAltX + kIns + "q" + "n", false},
      {"Enter does nothing", kEnter + "y", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    FillTable({Record("nowhere", "nobody"), Record("nowhere", "other")});
    TypeScript({{kConfirm, c.Keys}});
    EXPECT_EQ(DeleteUser(1), c.Deleted);
    JoinTypist();
    EXPECT_EQ(UserCount, c.Deleted ? 1 : 2);
    EXPECT_EQ(Users[1]->User, c.Deleted ? "other" : "nobody");
    // A DELETE that matches no row is no error.
    EXPECT_EQ(StatementsSinceMark(),
              c.Deleted ? Deleted("nowhere", "nobody") : std::vector<std::string>{});
  }
}

TEST_F(DeleteUserTest, UserNameWithAQuoteIsDeleted) {
  RunSql(LegacyServer(), "insert into user (Host, User) values ('h1', 'o\\'brien'), ('h1', 'obrien')");
  LoadUsers();
  MarkLog();
  int slot = FindUser("h1", "o'brien");
  ASSERT_GT(slot, 0);
  TypeScript({{kConfirm, "y"}});
  EXPECT_TRUE(DeleteUser(slot));
  std::vector<std::string> sent = StatementsSinceMark();
  EXPECT_EQ(sent, Deleted("h1", "o'brien"));
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0], "delete from user where host = 'h1' and user = 'o\\'brien'");
  EXPECT_EQ(ServerCount("user like 'o%brien'"), "1\n");
  EXPECT_EQ(ServerCount("user = 'obrien'"), "1\n");
}

TEST_F(DeleteUserTest, ASlotWithoutAUserDeletesNothing) {
  FillTable({Record("h", "u")});
  EXPECT_FALSE(DeleteUser(0));
  EXPECT_FALSE(DeleteUser(2));
  EXPECT_EQ(UserCount, 1);
  EXPECT_TRUE(StatementsSinceMark().empty());
}

TEST_F(DeleteUserTest, DeletingSlotThreeOfFiveClosesTheGap) {
  FillTable({Record("h", "u1"), Record("h", "u2"), Record("h", "u3"), Record("h", "u4"),
             Record("h", "u5")});
  UserRecord* kept[6] = {nullptr};
  for (int i = 1; i <= 5; ++i) kept[i] = Users[i].get();
  TypeScript({{kConfirm, "y"}});
  EXPECT_TRUE(DeleteUser(3));
  EXPECT_EQ(UserCount, 4);
  EXPECT_EQ(Users[1].get(), kept[1]);
  EXPECT_EQ(Users[2].get(), kept[2]);
  EXPECT_EQ(Users[3].get(), kept[4]);
  EXPECT_EQ(Users[4].get(), kept[5]);
  EXPECT_EQ(Users[5], nullptr);
  EXPECT_EQ(Users[3]->User, "u4");
}

}  // namespace
}  // namespace app
