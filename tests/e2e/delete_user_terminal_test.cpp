// Deleting a user in a real terminal: the confirmation window, its keys,
// the list afterwards, the refusal of the program's own account, and
// deleting on the modern flavour.
#include "tests/e2e/main_list_fixture.h"

namespace mainlist {
namespace {

bool Confirming(const std::string& capture) {
  return capture.find("[delete user]") != std::string::npos;
}

class DeleteUserTerminal : public LegacyListTest {
 protected:
  Screen WaitScreen(const std::function<bool(const std::string&)>& predicate,
                    const std::string& what) {
    TmuxSession& t = Dov().Term();
    bool ok = t.WaitFor(predicate, 5000);
    EXPECT_TRUE(ok) << what << ":\n" << t.Capture();
    return Screen(t.WaitStable());
  }
  std::string ServerCount(const std::string& where) {
    return testsupport::RunSql(Server(), "select count(*) from user where " + where);
  }
};

TEST_F(DeleteUserTerminal, ConfirmationWindowAndItsKeys) {
  FillAccounts(NumberedAccounts(5));
  TmuxSession& t = StartDov("001/005");
  KeyThenCounter("Down", "002/005");
  KeyThenCounter("Down", "003/005");
  std::string before = WithoutTitleRow(t.WaitStable());

  t.SendKeys("DC");
  Screen s = WaitScreen(Confirming, "no confirmation window");
  // Width 68, height 5, centred: the frame from (6, 10) to (74, 15), its
  // title centred on the top border, all in Error; the shadow beside and
  // below it.
  EXPECT_EQ(s.Text(6, 10, 1), Glyphs("\xC9"));
  EXPECT_EQ(s.Text(74, 15, 1), Glyphs("\xBC"));
  EXPECT_EQ(s.Text(34, 10, 13), "[delete user]");
  EXPECT_EQ(s.WrongAttr(6, 74, 10, kColors.Error), 0);
  EXPECT_EQ(s.WrongAttr(6, 74, 15, kColors.Error), 0);
  EXPECT_EQ(s.WrongAttrInColumn(75, 11, 16, kShadow), 0);
  EXPECT_EQ(s.WrongAttr(7, 75, 16, kShadow), 0);
  EXPECT_EQ(s.Text(7, 11, 20), " User: user03       ");
  EXPECT_EQ(s.Text(7, 12, 20), " Host: localhost    ");
  EXPECT_EQ(s.WrongAttr(8, 19, 11, kColors.ErrorHi), 0);
  EXPECT_EQ(s.WrongAttr(8, 22, 12, kColors.ErrorHi), 0);
  EXPECT_TRUE(s.HasAttr(7, 11, kColors.Error));
  // "Y^es  N^o": the Y and the N highlighted.
  EXPECT_EQ(s.Text(36, 14, 9), " Yes  No ");
  const int hi = kColors.ErrorHi, lo = kColors.Error;
  const int attrs[] = {hi, lo, lo, lo, lo, hi, lo};
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(s.HasAttr(37 + i, 14, attrs[i])) << i;

  // N, a small n and Esc leave everything as it was.
  for (const char* key : {"N", "n", "Escape"}) {
    SCOPED_TRACE(key);
    if (!Confirming(t.Capture())) {
      t.SendKeys("DC");
      WaitScreen(Confirming, "no confirmation window");
    }
    t.SendKeys(key);
    WaitScreen([](const std::string& c) { return !Confirming(c); }, "the window stayed");
    EXPECT_EQ(WithoutTitleRow(t.WaitStable()), before);
  }
  EXPECT_EQ(ServerCount("user = 'user03'"), "1\n");

  // Function, cursor and Alt keys do nothing; a small y deletes.
  t.SendKeys("DC");
  WaitScreen(Confirming, "no confirmation window");
  for (const char* key : {"F1", "Left", "M-x", "Enter"}) {
    t.SendKeys(key);
    t.WaitStable(150);
    EXPECT_TRUE(Confirming(t.Capture())) << key;
  }
  // The bar goes to the user after the deleted one, now in its place.
  Screen after = KeyThenCounter("y", "003/004");
  EXPECT_FALSE(Confirming(t.Capture()));
  EXPECT_EQ(after.Text(16, 4, 8), " user01 ");
  EXPECT_EQ(after.Text(16, 6, 8), " user04 ");
  EXPECT_EQ(after.Text(16, 8, 8), std::string(8, ' '));
  EXPECT_EQ(after.WrongAttr(16, 65, 6, kColors.Invers), 0);
  EXPECT_EQ(after.WrongAttr(16, 65, 4, kColors.Normal), 0);
  EXPECT_EQ(ServerCount("user = 'user03'"), "0\n");
  EXPECT_EQ(ServerCount("1"), "4\n");
}

TEST_F(DeleteUserTerminal, OwnAccountIsRefused) {
  FillAccounts({{"dov", "localhost"}, {"zed", "localhost"}});
  TmuxSession& t = StartDov("001/002");
  std::string before = WithoutTitleRow(t.WaitStable());
  t.SendKeys("DC");
  Screen s = WaitScreen(
      [](const std::string& c) { return c.find("You should not delete") != std::string::npos; },
      "no refusal");
  // 39 characters: an error box of width 42, from column 19.
  EXPECT_EQ(s.Text(19, 10, 1), Glyphs("\xC9"));
  EXPECT_EQ(s.Text(61, 10, 1), Glyphs("\xBB"));
  EXPECT_EQ(s.Text(21, 11, 39), "You should not delete your root account");
  EXPECT_FALSE(Confirming(t.Capture()));
  t.SendKeys("y");  // ends the box; it does not confirm anything
  WaitScreen([](const std::string& c) { return c.find("[Error]") == std::string::npos; },
             "the box stayed");
  EXPECT_EQ(WithoutTitleRow(t.WaitStable(200)), before);
  EXPECT_EQ(ServerCount("user = 'dov'"), "1\n");
}

// DELETE works on the modern flavour's mysql.user as well.
TEST(DeleteUserModern, DeletingWorks) {
  const testsupport::Sandbox& server = testsupport::ModernServer();
  testsupport::RunSql(server, "drop user if exists 'zzvictim'@'h'; create user 'zzvictim'@'h'");
  {
    DovTerminal dov(server);
    TmuxSession& t = dov.Term();
    ASSERT_TRUE(t.WaitFor([](const std::string& c) { return c.find("zzvictim") != std::string::npos; }))
        << t.Capture();
    std::string total = Screen(t.Capture(true)).Counter().substr(4);
    // zzvictim sorts last: walk the bar down to it.
    int n = std::stoi(total);
    for (int i = 2; i <= n; ++i) {
      char counter[16];
      std::snprintf(counter, sizeof counter, "%03d/%s", i, total.c_str());
      t.SendKeys("Down");
      ASSERT_TRUE(t.WaitFor([&](const std::string& c) { return Screen(c).Counter() == counter; },
                            5000, true));
    }
    t.SendKeys("DC");
    ASSERT_TRUE(t.WaitForText("User: zzvictim")) << t.Capture();
    t.WaitStable();
    t.SendKeys("y");
    // The last user went: the bar is on the one before it, the new last.
    char counter[32];
    std::snprintf(counter, sizeof counter, "%03d/%03d", n - 1, n - 1);
    EXPECT_TRUE(t.WaitFor([&](const std::string& c) { return Screen(c).Counter() == counter; },
                          5000, true))
        << t.Capture();
  }
  EXPECT_EQ(testsupport::RunSql(server, "select count(*) from mysql.global_priv where user = 'zzvictim'"),
            "0\n");
  testsupport::RunSql(server, "drop user if exists 'zzvictim'@'h'");
}

}  // namespace
}  // namespace mainlist
