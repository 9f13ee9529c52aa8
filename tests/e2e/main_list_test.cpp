// The main screen in a real terminal against the legacy sandbox server: its
// layout and colours, moving and scrolling through the list by row and by
// page, the row format, an empty and a full table, colours from dov.cfg,
// the bar after a save, the help, and quitting.
#include "tests/e2e/main_list_fixture.h"

#include "platform/process.h"
#include "tests/support/process.h"

#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace mainlist {
namespace {

const std::string kShade = Glyphs("\xB0");

// The text of list row N (1-based interior row) as the screen shows it:
// interior columns 1 to 50 are screen columns 16 to 65, rows 4 onwards.
std::string ListRow(const Screen& s, int n) { return s.Text(16, 3 + n, 50); }

// The counter for slot N of Total users.
std::string Count(int n, int total) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d/%03d", n, total);
  return text;
}

// The row of the user named Prefix and N with Digits digits, at localhost.
std::string NumberedRow(const char* prefix, int digits, int n) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%0*d", prefix, digits, n);
  return RowText(name, "localhost");
}

// The bar spans interior row N; every other interior row is in Normal.
void ExpectBarOn(const Screen& s, int n, int barAttr = kColors.Invers, int normal = kColors.Normal) {
  for (int row = 1; row <= 18; ++row) {
    SCOPED_TRACE("interior row " + std::to_string(row));
    EXPECT_EQ(s.WrongAttr(16, 65, 3 + row, row == n ? barAttr : normal), 0);
  }
}

using MainListTest = LegacyListTest;

TEST_F(MainListTest, LayoutAtItsPositionsAndColours) {
  FillAccounts(NumberedAccounts(25));
  TmuxSession& t = StartDov("001/025");
  Screen s(t.WaitStable());

  // Title bar: blanks in Normal, the product name in NormalHi1 from column 2.
  EXPECT_EQ(s.Text(1, 1, 8), " Ulvent ");
  EXPECT_EQ(s.WrongAttr(2, 7, 1, kColors.NormalHi1), 0);
  EXPECT_TRUE(s.HasAttr(1, 1, kColors.Normal));
  EXPECT_EQ(s.WrongAttr(8, 80, 1, kColors.Normal), 0);
  EXPECT_EQ(s.At(80, 1).Text, " ");

  // Background of light shade in Normal around the window and its shadow.
  for (int y = 2; y <= 24; ++y) {
    SCOPED_TRACE("row " + std::to_string(y));
    EXPECT_EQ(s.Text(1, y, 14), [] {
      std::string r;
      for (int i = 0; i < 14; ++i) r += kShade;
      return r;
    }());
    EXPECT_EQ(s.WrongAttr(1, 14, y, kColors.Normal), 0);
    EXPECT_EQ(s.At(68, y).Text, kShade);
    EXPECT_EQ(s.WrongAttr(68, 80, y, kColors.Normal), 0);
  }
  EXPECT_EQ(s.Text(15, 2, 53), [] {
    std::string r;
    for (int i = 0; i < 53; ++i) r += kShade;
    return r;
  }());
  EXPECT_EQ(s.At(15, 23).Text, kShade);
  EXPECT_EQ(s.At(15, 24).Text, kShade);
  EXPECT_TRUE(s.HasAttr(15, 23, kColors.Normal));

  // The list window: a double frame over columns 15-66 and rows 3-22 with no
  // title, in Normal, its shadow in column 67 from row 4 and row 23 from
  // column 16.
  EXPECT_EQ(WindowProblem(s, 15, 3, 66, 22, kColors.Normal), "");

  // Interior 16-65 x 4-21: the first 18 users, the bar on the first.
  for (int n = 1; n <= 18; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "user%02d", n);
    EXPECT_EQ(ListRow(s, n), RowText(name, "localhost"));
  }
  ExpectBarOn(s, 1);

  // Under the shadow the shade stays visible; it ends where it should.
  EXPECT_EQ(s.At(67, 4).Text, kShade);
  EXPECT_EQ(s.Text(16, 23, 52).size(), 52 * kShade.size());
  EXPECT_TRUE(s.HasAttr(67, 3, kColors.Normal));
  EXPECT_TRUE(s.HasAttr(68, 23, kColors.Normal));

  // Status bar: blanks in Normal, the hint in NormalHi2 from column 2, the
  // counter in columns 73-79.
  EXPECT_EQ(s.Text(1, 25, 19), " Press F1 for help ");
  EXPECT_EQ(s.WrongAttr(2, 18, 25, kColors.NormalHi2), 0);
  EXPECT_TRUE(s.HasAttr(1, 25, kColors.Normal));
  EXPECT_EQ(s.WrongAttr(19, 80, 25, kColors.Normal), 0);
  EXPECT_EQ(s.Text(72, 25, 9), " 001/025 ");

  // The cursor is hidden while the list runs.
  EXPECT_EQ(t.Format("#{cursor_flag}"), "0");
}

TEST_F(MainListTest, MovingAndScrollingThroughTwentyFiveUsers) {
  FillAccounts(NumberedAccounts(25));
  StartDov("001/025");
  auto user = [](int n) { return NumberedRow("user", 2, n); };

  // Up and Home on the first user do nothing.
  KeyChangesNothing("Up");
  KeyChangesNothing("Home");

  // Down moves the bar down to the page's last row without scrolling.
  Screen s("");
  for (int n = 2; n <= 18; ++n) s = KeyThenCounter("Down", Count(n, 25));
  EXPECT_EQ(ListRow(s, 1), user(1));
  EXPECT_EQ(ListRow(s, 18), user(18));
  ExpectBarOn(s, 18);

  // Once more: the list scrolls by one row and shows user 19 under the bar.
  s = KeyThenCounter("Down", "019/025");
  for (int n = 1; n <= 18; ++n) EXPECT_EQ(ListRow(s, n), user(n + 1)) << "row " << n;
  ExpectBarOn(s, 18);

  // Down to the last user; Down there does nothing.
  for (int n = 20; n <= 25; ++n) s = KeyThenCounter("Down", Count(n, 25));
  EXPECT_EQ(ListRow(s, 1), user(8));
  EXPECT_EQ(ListRow(s, 18), user(25));
  KeyChangesNothing("Down");

  // Up back to the page's first row, then once more: the list scrolls down.
  for (int n = 24; n >= 8; --n) s = KeyThenCounter("Up", Count(n, 25));
  ExpectBarOn(s, 1);
  EXPECT_EQ(ListRow(s, 1), user(8));
  s = KeyThenCounter("Up", "007/025");
  for (int n = 1; n <= 18; ++n) EXPECT_EQ(ListRow(s, n), user(n + 6)) << "row " << n;
  ExpectBarOn(s, 1);

  // Home redraws the first page with the bar on its first row.
  s = KeyThenCounter("Down", "008/025");
  s = KeyThenCounter("Home", "001/025");
  for (int n = 1; n <= 18; ++n) EXPECT_EQ(ListRow(s, n), user(n)) << "row " << n;
  ExpectBarOn(s, 1);
}

TEST_F(MainListTest, RowFormatAndTextsCutAtTheInteriorsEdge) {
  const std::string user16 = "a234567890123456";
  const std::string host30 = "h2345678901234567890123456789z";
  const std::string host60 = "w23456789012345678901234567890123456789012345678901234567890";
  FillAccounts({{user16, host30}, {"b", host60}, {"c", ""}});
  TmuxSession& t = StartDov("001/003");
  Screen s(t.WaitStable());
  // A 16-character name, one blank, a 30-character host up to the row's
  // 48th character (screen column 63); the bar covers all 50 columns.
  EXPECT_EQ(s.Text(16, 4, 50), " " + user16 + " " + host30 + "  ");
  EXPECT_EQ(s.Text(63, 4, 1), "z");
  // A 60-character host is cut at the interior's edge with a mark: the
  // frame and the shadow beside it are untouched and nothing spills onto
  // the next row.
  EXPECT_EQ(s.Text(16, 5, 50), " b" + std::string(16, ' ') + host60.substr(0, 31) + "\u2026");
  EXPECT_EQ(s.At(66, 5).Text, Glyphs("\xBA"));
  EXPECT_TRUE(s.HasAttr(66, 5, kColors.Normal));
  EXPECT_EQ(s.At(67, 5).Text, kShade);
  EXPECT_TRUE(s.HasAttr(67, 5, kShadow));
  EXPECT_EQ(s.Text(16, 6, 50), RowText("c", ""));
  EXPECT_EQ(s.Text(16, 7, 50), std::string(50, ' '));
  ExpectBarOn(s, 1);
  // The bar on the long row spans the interior and stops at the frame.
  s = KeyThenCounter("Down", "002/003");
  ExpectBarOn(s, 2);
  EXPECT_TRUE(s.HasAttr(66, 5, kColors.Normal));
}

TEST_F(MainListTest, EmptyTableShowsZeroCounterAndIgnoresEnterAndDel) {
  FillAccounts({});
  TmuxSession& t = StartDov("000/000");
  Screen s(t.WaitStable());
  for (int n = 1; n <= 18; ++n) EXPECT_EQ(ListRow(s, n), std::string(50, ' '));
  KeyChangesNothing("Enter");
  KeyChangesNothing("DC");
  KeyChangesNothing("Down");
  KeyChangesNothing("Home");
  EXPECT_EQ(Screen(t.Capture(true)).Counter(), "000/000");
}

TEST_F(MainListTest, InsWithAFullTableShowsAnErrorAndAddsNothing) {
  testsupport::RunSql(Server(),
                      "DELETE FROM user; INSERT INTO user (Host, User) "
                      "SELECT 'localhost', CONCAT('u', LPAD(seq, 4, '0')) FROM seq_1_to_999;");
  TmuxSession& t = StartDov("001/999");
  std::string before = WithoutTitleRow(t.WaitStable());
  t.SendKeys("IC");
  ASSERT_TRUE(t.WaitForText("[Error]")) << t.Capture();
  EXPECT_TRUE(t.WaitForText("The user list is full (999 users)")) << t.Capture();
  EXPECT_TRUE(t.WaitForText("Press any key to continue")) << t.Capture();
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor([&](const std::string& c) { return WithoutTitleRow(c) == before; }, 5000,
                        true))
      << t.Capture();
  // Nothing was added: the last user is still u0999 and Down stops there.
  Screen s = KeyThenCounter("Down", "002/999");
  EXPECT_EQ(ListRow(s, 2), RowText("u0002", "localhost"));
}

TEST_F(MainListTest, ColoursFromTheConfigurationAndAnInvertedBar) {
  FillAccounts(NumberedAccounts(3));
  DovTerminalOptions o;
  // Black on grey, the bar inverted from whatever it lies on (0x70 ^ 0x7F).
  o.ExtraConfig = "COLORNORMAL $70\nCOLORNORMALHI1 $74\nCOLORNORMALHI2 $71\nCOLORINVERS 0\n";
  const int normal = 0x70, bar = 0x0F;
  TmuxSession& t = StartDov("001/003", o);
  Screen s(t.WaitStable());
  EXPECT_EQ(s.WrongAttr(2, 7, 1, 0x74), 0);
  EXPECT_EQ(s.WrongAttr(8, 80, 1, normal), 0);
  EXPECT_EQ(s.WrongAttr(1, 14, 10, normal), 0);
  EXPECT_EQ(s.WrongAttr(15, 66, 3, normal), 0);
  EXPECT_EQ(s.WrongAttr(2, 18, 25, 0x71), 0);
  EXPECT_EQ(s.WrongAttr(19, 80, 25, normal), 0);
  ExpectBarOn(s, 1, bar, normal);

  // Keys that do nothing, and the help coming and going, leave the bar as
  // it is: it is not inverted a second time.
  KeyChangesNothing("a");
  KeyChangesNothing("Escape");
  t.SendKeys("F1");
  ASSERT_TRUE(t.WaitForText("[Help]")) << t.Capture();
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor([](const std::string& c) { return c.find("[Help]") == std::string::npos; }))
      << t.Capture();
  ExpectBarOn(Screen(t.WaitStable()), 1, bar, normal);
  // Moving takes the bar along.
  s = KeyThenCounter("Down", "002/003");
  ExpectBarOn(s, 2, bar, normal);
  s = KeyThenCounter("Up", "001/003");
  ExpectBarOn(s, 1, bar, normal);
}

// A save loads the table again; when another client added users
// meanwhile, the saved user stands in another slot: the bar goes with it,
// found by host and user name, never left on the slot it was on.
TEST_F(MainListTest, ASaveThatFindsMoreUsersKeepsTheBarOnTheSavedUser) {
  FillAccounts(NumberedAccounts(5));
  TmuxSession& t = StartDov("001/005");
  KeyThenCounter("Down", "002/005");
  KeyThenCounter("Down", "003/005");
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitForText(kHelpLine)) << t.Capture();
  testsupport::RunSql(Server(), "INSERT INTO user (Host, User) VALUES ('localhost', 'aaa'), "
                                "('localhost', 'aab'); FLUSH TABLES user;");
  t.SendBytes("\x1b[13;5u");  // Ctrl-Enter, as the kitty keyboard protocol sends it
  ASSERT_TRUE(t.WaitFor([](const std::string& c) { return Screen(c).Counter() == "005/007"; },
                        5000, true))
      << t.Capture();
  Screen s(t.WaitStable());
  EXPECT_EQ(ListRow(s, 1), RowText("aaa", "localhost"));
  EXPECT_EQ(ListRow(s, 3), RowText("user01", "localhost"));
  EXPECT_EQ(ListRow(s, 5), RowText("user03", "localhost"));
  EXPECT_EQ(ListRow(s, 7), RowText("user05", "localhost"));
  ExpectBarOn(s, 5);
  // Del now acts on user03, the user under the bar.
  t.SendKeys("DC");
  ASSERT_TRUE(t.WaitForText("User: user03")) << t.Capture();
  t.SendKeys("n");
}

// End, PgDn and PgUp with 25 users on a page of 18: the page moves by a
// page and stops at either end; the bar keeps its row where it can.
TEST_F(MainListTest, EndPgDnPgUpWithTwentyFiveUsers) {
  FillAccounts(NumberedAccounts(25));
  StartDov("001/025");
  auto user = [](int n) { return NumberedRow("user", 2, n); };
  auto expectPage = [&](const Screen& s, int first, int bar) {
    for (int n = 1; n <= 18; ++n) EXPECT_EQ(ListRow(s, n), user(first + n - 1)) << "row " << n;
    ExpectBarOn(s, bar);
  };
  KeyChangesNothing("PPage");
  Screen s = KeyThenCounter("End", "025/025");
  expectPage(s, 8, 18);
  KeyChangesNothing("End");
  KeyChangesNothing("NPage");
  s = KeyThenCounter("PPage", "007/025");
  expectPage(s, 1, 7);
  s = KeyThenCounter("PPage", "001/025");
  expectPage(s, 1, 1);
  s = KeyThenCounter("Down", "002/025");
  s = KeyThenCounter("NPage", "020/025");  // the page ends at the last user
  expectPage(s, 8, 13);
  s = KeyThenCounter("NPage", "025/025");
  expectPage(s, 8, 18);
  s = KeyThenCounter("Home", "001/025");
  expectPage(s, 1, 1);
}

TEST_F(MainListTest, EndPgDnPgUpWithNineHundredNinetyNineUsers) {
  testsupport::RunSql(Server(),
                      "DELETE FROM user; INSERT INTO user (Host, User) "
                      "SELECT 'localhost', CONCAT('u', LPAD(seq, 4, '0')) FROM seq_1_to_999;");
  StartDov("001/999");
  auto user = [](int n) { return NumberedRow("u", 4, n); };
  Screen s = KeyThenCounter("NPage", "019/999");
  EXPECT_EQ(ListRow(s, 1), user(19));
  ExpectBarOn(s, 1);
  s = KeyThenCounter("Down", "020/999");
  s = KeyThenCounter("NPage", "038/999");
  EXPECT_EQ(ListRow(s, 1), user(37));
  EXPECT_EQ(ListRow(s, 18), user(54));
  ExpectBarOn(s, 2);
  s = KeyThenCounter("End", "999/999");
  EXPECT_EQ(ListRow(s, 1), user(982));
  EXPECT_EQ(ListRow(s, 18), user(999));
  ExpectBarOn(s, 18);
  s = KeyThenCounter("PPage", "981/999");
  EXPECT_EQ(ListRow(s, 1), user(964));
  ExpectBarOn(s, 18);
  s = KeyThenCounter("Up", "980/999");
  s = KeyThenCounter("PPage", "962/999");
  EXPECT_EQ(ListRow(s, 1), user(946));
  ExpectBarOn(s, 17);
  s = KeyThenCounter("Home", "001/999");
  EXPECT_EQ(ListRow(s, 1), user(1));
  ExpectBarOn(s, 1);
}

// "?" shows the help as F1 does.
TEST_F(MainListTest, QuestionMarkShowsTheHelp) {
  FillAccounts(NumberedAccounts(3));
  TmuxSession& t = StartDov("001/003");
  std::string before = WithoutTitleRow(t.WaitStable());
  t.SendKeys("?");
  ASSERT_TRUE(t.WaitForText("[Help]")) << t.Capture();
  t.SendKeys("Escape");
  ASSERT_TRUE(t.WaitFor([&](const std::string& c) { return WithoutTitleRow(c) == before; }, 5000,
                        true))
      << t.Capture();
}

using testsupport::ReadFile;

// Alt-X and SIGTERM: the clock stops, the terminal's own screen comes back
// as it was (the shell's line before dov and the progress lines, in the
// terminal's colours, the shell's next line right below them), the cursor
// is visible, the exit code is 0 (128 + 15 after SIGTERM) and the
// terminal's settings are as before.
TEST_F(MainListTest, QuittingGivesTheShellsScreenBack) {
  FillAccounts(NumberedAccounts(3));
  const struct {
    const char* Name;
    bool Signal;  // SIGTERM, else Alt-X
    std::vector<std::string> Shell;  // what the shell writes after dov
  } cases[] = {{"Alt-X", false, {"exit=0"}}, {"SIGTERM", true, {"Terminated", "exit=143"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    DovTerminalOptions o;
    o.RecordOutput = true;
    o.Shell = "echo 'the shell line before dov'; stty -a > stty.before; "
              "sh -c 'echo $$ > dov.pid; exec \"$DOV\"'; echo \"exit=$?\"; stty -a > stty.after; sleep 30";
    TmuxSession& t = StartDov("001/003", o);
    const std::string folder = Dov().Folder();
    const std::string cfg = folder + "/dov.cfg";
    EXPECT_EQ(t.Format("#{alternate_on}"), "1");
    // Let the clock draw at least once more, so that it runs when dov ends.
    ASSERT_TRUE(t.WaitFor(
        [](const std::string& s) { return Screen(s).Text(75, 1, 5) != std::string(5, ' '); }, 5000,
        true))
        << t.Capture();
    if (c.Signal) {
      ASSERT_EQ(kill(std::stoi(ReadFile(folder + "/dov.pid")), SIGTERM), 0);
    } else {
      t.SendKeys("M-x");
    }
    ASSERT_TRUE(t.WaitForText(c.Shell.back(), 10000)) << t.Capture();
    ASSERT_TRUE(t.WaitFor(
        [&](const std::string&) { return !ReadFile(folder + "/stty.after").empty(); }));
    // More than a clock second later: a clock still running would have drawn.
    platform::SleepMs(1200);
    std::vector<std::string> rows = {"the shell line before dov", "reading \u00bb" + cfg + "\u00ab",
                                     "connecting to mysqld at \u00bblocalhost\u00ab",
                                     "connecting to db \u00bbmysql\u00ab"};
    rows.insert(rows.end(), c.Shell.begin(), c.Shell.end());
    EXPECT_EQ(OwnScreenProblem(t, rows), "") << t.Capture();
    EXPECT_EQ(t.Format("#{cursor_flag}"), "1");
    EXPECT_EQ(ReadFile(folder + "/stty.after"), ReadFile(folder + "/stty.before"));
    // xterm's "meta sends escape" saved, switched on and restored.
    EXPECT_EQ(testsupport::MetaEscapeProblem(ReadFile(folder + "/output"), 1), "");
  }
}

}  // namespace
}  // namespace mainlist
