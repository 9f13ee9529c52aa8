// The user edit dialog in a real terminal against the legacy sandbox server:
// its frame, labels, values and colours, the field cycle, Ctrl-Enter in both
// encodings of the keyboard protocols, cancelling, the two checks with their
// error boxes, and the list after adding a user; moving through the
// fields both ways, the keys that set every privilege, the help from the
// dialog. Then a statement the classic table refuses, which ends the
// program.
#include "tests/e2e/main_list_fixture.h"

#include "app/account_sql.h"
#include "app/user_record.h"

#include "tests/support/process.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace mainlist {
namespace {

// Interior cell (X, Y) of the dialog: the frame spans (6, 6)-(74, 18).
int DX(int x) { return 6 + x; }
int DY(int y) { return 6 + y; }

bool DialogOpen(const std::string& capture) { return capture.find(kHelpLine) != std::string::npos; }

class EditDialogTerminal : public LegacyListTest {
 protected:
  // Waits until Predicate holds for the coloured capture; the screen then.
  Screen WaitScreen(const std::function<bool(const std::string&)>& predicate,
                    const std::string& what) {
    TmuxSession& t = Dov().Term();
    std::string shown;
    bool ok = t.WaitFor(
        [&](const std::string& capture) {
          shown = capture;
          return predicate(capture);
        },
        5000, true);
    EXPECT_TRUE(ok) << what << ":\n" << t.Capture();
    t.WaitStable();
    return Screen(t.Capture(true));
  }
  Screen WaitDialog(bool open) {
    return WaitScreen([&](const std::string& c) { return DialogOpen(c) == open; },
                      open ? "the dialog did not open" : "the dialog did not close");
  }
  // Sends Keys (tmux names) one by one, each once the screen has settled.
  void Keys(const std::vector<std::string>& keys) {
    for (const std::string& k : keys) {
      Dov().Term().WaitStable();
      Dov().Term().SendKeys(k);
    }
  }
  void Type(const std::string& text) {
    Dov().Term().WaitStable();
    Dov().Term().SendLiteral(text);
  }
  // The interior field whose value starts at (X, Y) is being edited.
  static bool Editing(const Screen& s, int x, int y) { return s.HasAttr(DX(x), DY(y), kColors.Edit); }
  std::string Cursor() { return Dov().Term().Format("#{cursor_flag} #{cursor_x},#{cursor_y}"); }

  // The statements the server received since MarkLog.
  void MarkLog() { mark_ = testsupport::GeneralLog(Server()).size(); }
  std::string LogSinceMark() const { return testsupport::GeneralLog(Server()).substr(mark_); }
  // Waits until the log since MarkLog holds Text.
  bool WaitForLog(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (LogSinceMark().find(text) != std::string::npos) return true;
      usleep(25000);
    }
    return false;
  }

 private:
  std::size_t mark_ = 0;
};

TEST_F(EditDialogTerminal, FrameLabelsValuesAndColours) {
  FillAccounts({{"ann", "db.example"}, {"bob", "localhost"}});
  testsupport::RunSql(Server(),
                      "update user set Password = password('x'), Select_priv = 'Y', "
                      "Grant_priv = 'Y', Alter_priv = 'Y' where user = 'ann'; flush tables user");
  TmuxSession& t = StartDov("001/002");
  std::string before = WithoutTitleRow(t.WaitStable());
  t.SendKeys("Enter");
  Screen s = WaitDialog(true);

  // Frame and shadow.
  EXPECT_EQ(WindowProblem(s, 6, 6, 74, 18, kColors.EditWin), "");

  struct Text {
    int X, Y;
    std::string S;
    int Attr;
  } texts[] = {
      {2, 1, "Host", kColors.EditWin},          {7, 1, "db.example", kColors.EditWinHi},
      {2, 2, "User", kColors.EditWin},          {7, 2, "ann", kColors.EditWinHi},
      // The stored hash (41 characters) is longer than the field: 15
      // asterisks and the mark that more follows.
      {2, 3, "Pass", kColors.EditWin},          {7, 3, std::string(15, '*') + "\u25BA", kColors.Edit},
      {2, 5, "[", kColors.EditWin},             {3, 5, "Y", kColors.EditWinHi},
      {4, 5, "] Select", kColors.EditWin},      {2, 6, "[N] Insert", kColors.EditWin},
      {3, 6, "N", kColors.EditWinHi},           {2, 9, "[N] Create", kColors.EditWin},
      {17, 5, "[N] Drop", kColors.EditWin},     {17, 7, "[N] Shutdown", kColors.EditWin},
      {17, 9, "[N] File", kColors.EditWin},     {32, 5, "[Y] Grant", kColors.EditWin},
      {33, 5, "Y", kColors.EditWinHi},          {32, 6, "[N] References", kColors.EditWin},
      {32, 8, "[Y] Alter", kColors.EditWin},    {33, 8, "Y", kColors.EditWinHi},
      {55, 5, "All YES", kColors.EditWin},      {55, 6, "All NO", kColors.EditWin},
      {55, 7, "Invert", kColors.EditWin},       {55, 8, "Default user", kColors.EditWin},
      {2, 11, kHelpLine, kColors.EditWinHi},
  };
  for (const Text& x : texts) {
    SCOPED_TRACE(x.S);
    int n = 0;
    for (char c : x.S) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;  // characters
    EXPECT_EQ(s.Text(DX(x.X), DY(x.Y), n), x.S);
    if (x.S[0] == '[') {
      // A privilege's label around its value: the value has colours of its own.
      EXPECT_TRUE(s.HasAttr(DX(x.X), DY(x.Y), x.Attr));
      EXPECT_EQ(s.WrongAttr(DX(x.X) + 2, DX(x.X) + n - 1, DY(x.Y), x.Attr), 0);
    } else {
      EXPECT_EQ(s.WrongAttr(DX(x.X), DX(x.X) + n - 1, DY(x.Y), x.Attr), 0);
    }
  }
  EXPECT_TRUE(s.HasAttr(DX(23), DY(3), kColors.EditWin)) << "the password field ends after 16 cells";
  // The thin insert cursor on the first cell of the Pass field.
  EXPECT_EQ(Cursor(), "1 12,8");

  t.SendKeys("Escape");
  WaitDialog(false);
  EXPECT_EQ(WithoutTitleRow(t.WaitStable()), before);
}

TEST_F(EditDialogTerminal, FieldCycle) {
  FillAccounts(NumberedAccounts(3));
  TmuxSession& t = StartDov("001/003");
  std::string before = WithoutTitleRow(t.WaitStable());

  // A new user: Host, User, Pass, the fourteen flags, and Host again.
  t.SendKeys("IC");
  Screen s = WaitDialog(true);
  EXPECT_TRUE(Editing(s, 7, 1));
  EXPECT_EQ(Cursor(), "1 12,6");
  const struct {
    int X, Y;
  } order[] = {{7, 2},   {7, 3},   {3, 5},   {3, 6},   {3, 7},   {3, 8},   {3, 9},  {18, 5},
               {18, 6},  {18, 7},  {18, 8},  {18, 9},  {33, 5},  {33, 6},  {33, 7}, {33, 8},
               {7, 1}};
  int previousX = 7, previousY = 1;
  for (const auto& f : order) {
    SCOPED_TRACE(std::to_string(f.X) + "," + std::to_string(f.Y));
    t.SendKeys("Enter");
    Screen now = WaitScreen(
        [&](const std::string& c) {
          Screen cs(c);
          return cs.HasAttr(DX(f.X), DY(f.Y), kColors.Edit) &&
                 !cs.HasAttr(DX(previousX), DY(previousY), kColors.Edit);
        },
        "the next field is not edited");
    previousX = f.X;
    previousY = f.Y;
  }
  t.SendKeys("Escape");
  WaitDialog(false);
  EXPECT_EQ(WithoutTitleRow(t.WaitStable()), before) << "the new slot is gone again";

  // An existing user: Enter in Alter goes back to Pass; the cursor is
  // hidden in the Y/N fields.
  t.SendKeys("Enter");
  WaitDialog(true);
  EXPECT_EQ(Cursor(), "1 12,8");
  for (int i = 0; i < 15; ++i) {
    Keys({"Enter"});
    if (i == 0) {
      Dov().Term().WaitStable();
      EXPECT_EQ(Cursor().substr(0, 1), "0") << "no cursor in a Y/N field";
    }
  }
  Screen back = WaitScreen(
      [](const std::string& c) {
        Screen cs(c);
        return cs.HasAttr(DX(7), DY(3), kColors.Edit) && !cs.HasAttr(DX(33), DY(8), kColors.Edit);
      },
      "Enter in Alter did not go back to Pass");
  EXPECT_FALSE(Editing(back, 7, 1));
  t.SendKeys("Escape");
  WaitDialog(false);
}

// Every save key, Ctrl-Enter in the encodings of both keyboard protocols
// among them, saves at once from the Pass field.
TEST_F(EditDialogTerminal, EverySaveKeySaves) {
  FillAccounts(NumberedAccounts(3));
  TmuxSession& t = StartDov("001/003");
  const struct {
    const char* Name;
    std::string Key;    // a tmux key name, or
    std::string Bytes;  // bytes as the terminal sends them
  } keys[] = {
      {"Ctrl-Enter modifyOtherKeys", "", kCtrlEnterXterm},
      {"Ctrl-Enter kitty", "", kCtrlEnterKitty},
      {"Ctrl-S", "C-s", ""},
      {"F2", "F2", ""},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.Name);
    t.WaitStable();
    t.SendKeys("Enter");
    WaitDialog(true);
    MarkLog();
    if (k.Key.empty()) {
      t.SendBytes(k.Bytes);
    } else {
      t.SendKeys(k.Key);
    }
    WaitDialog(false);
    ASSERT_TRUE(WaitForLog("order by user,host")) << LogSinceMark();
    std::string log = LogSinceMark();
    EXPECT_NE(log.find("select * from user where host='localhost' and user='user01'"),
              std::string::npos)
        << log;
    // Saved at once: every privilege as it was, no password line.
    EXPECT_NE(log.find("update user set Select_Priv='N', Insert_Priv='N', "), std::string::npos)
        << log;
    EXPECT_EQ(log.find("password"), std::string::npos) << log;
    EXPECT_NE(log.find("flush tables user"), std::string::npos);
    EXPECT_NE(log.find("flush privileges"), std::string::npos);
  }
}

// Tab and Down go on, Shift-Tab and Up go back, round at both ends; the
// Host and User fields of a new user are reached both ways.
TEST_F(EditDialogTerminal, TabShiftTabUpAndDownMoveThroughTheFields) {
  FillAccounts(NumberedAccounts(2));
  TmuxSession& t = StartDov("001/002");
  t.SendKeys("IC");
  WaitDialog(true);
  // Where each key leads: the value position being edited.
  const struct {
    const char* Key;
    int X, Y;
  } steps[] = {
      {"BTab", 33, 8},  // Host back to Alter
      {"Up", 33, 7},    // Index
      {"Tab", 33, 8},   // Alter
      {"Down", 7, 1},   // round to Host
      {"Tab", 7, 2},    // User
      {"Down", 7, 3},   // Pass
      {"Up", 7, 2},     // User
      {"BTab", 7, 1},   // Host
      {"Enter", 7, 2},  // User: Enter goes on, too
  };
  int x = 7, y = 1;
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.Key) + " to " + std::to_string(step.X) + "," + std::to_string(step.Y));
    Keys({step.Key});
    WaitScreen(
        [&](const std::string& c) {
          Screen cs(c);
          return Editing(cs, step.X, step.Y) && ((x == step.X && y == step.Y) || !Editing(cs, x, y));
        },
        "the field is not edited");
    x = step.X;
    y = step.Y;
  }
  // What was typed in Host and User stays when they are left either way.
  Type("u9");
  Keys({"BTab"});
  Type("h9");
  Keys({"Tab"});
  Screen s = WaitScreen([](const std::string& c) { return Screen(c).Text(DX(7), DY(2), 3) == "u9 "; },
                        "the user name was lost");
  EXPECT_EQ(s.Text(DX(7), DY(1), 3), "h9 ");
  EXPECT_TRUE(Editing(s, 7, 2));
  t.SendKeys("Escape");
  WaitDialog(false);
}

// F5 to F8 set every privilege and show it at once, from a text field and
// from a Y/N field; a save then writes what they set.
TEST_F(EditDialogTerminal, PrivilegeKeysThenSave) {
  FillAccounts(NumberedAccounts(2));
  DovTerminalOptions o;
  o.ExtraConfig = "USERPRIV insert, grant";
  StartDov("001/002", o);
  TmuxSession& t = Dov().Term();
  t.SendKeys("Enter");
  WaitDialog(true);
  // Every value position of the fourteen flags, in Privilege order.
  auto flags = [](const Screen& cs) {
    std::string v;
    for (int p = 0; p < 14; ++p) v += cs.Text(DX(p < 5 ? 3 : p < 10 ? 18 : 33), DY(5 + p % 5), 1);
    return v;
  };
  auto expectFlags = [&](const char* key, const std::string& want) {
    SCOPED_TRACE(key);
    Keys({key});
    WaitScreen([&](const std::string& c) { return flags(Screen(c)) == want; },
               std::string("the flags are not ") + want);
  };
  expectFlags("F5", "YYYYYYYYYYYYYY");  // in Pass
  EXPECT_TRUE(Editing(Screen(t.Capture(true)), 7, 3)) << "Pass is still edited";
  expectFlags("F6", "NNNNNNNNNNNNNN");
  Keys({"Enter", "y"});                  // Select: Y
  expectFlags("F7", "NYYYYYYYYYYYYY");  // inverted, Select too
  EXPECT_TRUE(Editing(Screen(t.Capture(true)), 3, 5)) << "Select is still edited";
  expectFlags("F8", "NYNNNNNNNNYNNN");  // USERPRIV: insert, grant
  MarkLog();
  t.SendKeys("C-s");
  WaitDialog(false);
  ASSERT_TRUE(WaitForLog("order by user,host")) << LogSinceMark();
  app::UserRecord saved;
  saved.Host = "localhost";
  saved.User = "user01";
  saved.Privs[app::Insert] = saved.Privs[app::Grant] = true;
  EXPECT_NE(LogSinceMark().find(testsupport::LoggedStatement(
                                    app::UpdateUserSql(saved, "", clsMySQL::EscapeMode::Backslash))),
            std::string::npos)
      << LogSinceMark();
  EXPECT_EQ(testsupport::RunSql(Server(), "select Select_priv, Insert_priv, Grant_priv, Alter_priv "
                                          "from user where user = 'user01'"),
            "N\tY\tY\tN\n");
}

// F1 in a text field and "?" in a Y/N field show the help over the dialog;
// in a text field "?" is typed. The key that closes the help is consumed.
TEST_F(EditDialogTerminal, HelpFromTheDialog) {
  FillAccounts(NumberedAccounts(2));
  TmuxSession& t = StartDov("001/002");
  t.SendKeys("IC");
  WaitDialog(true);
  Type("db?1");
  Keys({"F1"});
  ASSERT_TRUE(t.WaitForText("[Help]")) << t.Capture();
  Keys({"Enter"});
  Screen s = WaitScreen([](const std::string& c) { return c.find("[Help]") == std::string::npos; },
                        "the help stayed");
  EXPECT_TRUE(DialogOpen(t.Capture())) << "Enter closed the help only";
  EXPECT_EQ(s.Text(DX(7), DY(1), 5), "db?1 ");
  EXPECT_TRUE(Editing(s, 7, 1));
  Keys({"Tab", "Tab", "Tab", "?"});
  ASSERT_TRUE(t.WaitForText("[Help]")) << t.Capture();
  Keys({"y"});
  s = WaitScreen([](const std::string& c) { return c.find("[Help]") == std::string::npos; },
                 "the help stayed");
  EXPECT_EQ(s.Text(DX(3), DY(5), 1), "N") << "the y closed the help and set nothing";
  EXPECT_TRUE(Editing(s, 3, 5));
  t.SendKeys("Escape");
  WaitDialog(false);
}

TEST_F(EditDialogTerminal, EscRestoresEveryFieldAndSendsNothing) {
  FillAccounts({{"ann", "db.example"}});
  testsupport::RunSql(Server(),
                      "update user set Password = password('x'), Select_priv = 'Y' "
                      "where user = 'ann'; flush tables user");
  TmuxSession& t = StartDov("001/001");
  std::string before = WithoutTitleRow(t.WaitStable());
  t.SendKeys("Enter");
  Screen first = WaitDialog(true);
  MarkLog();
  Type("newpass");
  Keys({"Enter", "n", "Enter", "Space", "Enter", "y"});
  Screen changed = WaitScreen(
      [](const std::string& c) { return Screen(c).Text(DX(3), DY(7), 1) == "Y"; },
      "the Update flag did not change");
  EXPECT_EQ(changed.Text(DX(3), DY(5), 1), "N");
  EXPECT_EQ(changed.Text(DX(3), DY(6), 1), "Y");
  EXPECT_EQ(changed.Text(DX(7), DY(3), 16), "*******         ");
  t.SendKeys("Escape");
  WaitDialog(false);
  EXPECT_EQ(WithoutTitleRow(t.WaitStable()), before);

  // The record is as it was: the dialog shows the old values again.
  t.SendKeys("Enter");
  Screen again = WaitDialog(true);
  for (int y = 7; y <= 17; ++y) EXPECT_EQ(again.Text(7, y, 67), first.Text(7, y, 67)) << y;
  t.SendKeys("Escape");
  WaitDialog(false);
  EXPECT_EQ(LogSinceMark().find("Query"), std::string::npos) << LogSinceMark();
}

TEST_F(EditDialogTerminal, ChecksBeforeSavingShowTheirErrorBoxes) {
  FillAccounts(NumberedAccounts(3));
  TmuxSession& t = StartDov("001/003");
  std::string before = WithoutTitleRow(t.WaitStable());
  MarkLog();

  // Host and user name of an existing user.
  t.SendKeys("IC");
  WaitDialog(true);
  Type("localhost");
  Keys({"Enter"});
  Type("user02");
  t.WaitStable();
  t.SendBytes(kCtrlEnterKitty);
  const std::string duplicate = "This " + Glyphs("\xAF") + "Host" + Glyphs("\xAE") + " and " +
                                Glyphs("\xAF") + "User" + Glyphs("\xAE") + " already exists";
  Screen s = WaitScreen(
      [&](const std::string& c) { return c.find("already exists") != std::string::npos; },
      "no duplicate message");
  // 37 characters: a box of width 40 from column 20, rows 10 to 14.
  EXPECT_EQ(s.Text(20, 10, 1), Glyphs("\xC9"));
  EXPECT_EQ(s.Text(60, 10, 1), Glyphs("\xBB"));
  EXPECT_EQ(s.Text(37, 10, 7), "[Error]");
  EXPECT_EQ(s.Text(22, 11, 37), duplicate);
  EXPECT_EQ(s.WrongAttr(22, 58, 11, kColors.ErrorHi), 0);
  EXPECT_EQ(s.WrongAttr(20, 60, 10, kColors.Error), 0);
  EXPECT_EQ(s.Text(28, 13, 25), "Press any key to continue");
  t.SendKeys("x");
  Screen after = WaitScreen(
      [](const std::string& c) { return c.find("[Error]") == std::string::npos; },
      "the error box did not close");
  EXPECT_TRUE(Editing(after, 7, 1)) << "editing goes on with the Host field";
  EXPECT_EQ(after.Text(DX(7), DY(1), 10), "localhost ");
  t.SendKeys("Escape");
  WaitDialog(false);

  // Ctrl-Enter at once in the empty Host field.
  t.SendKeys("IC");
  WaitDialog(true);
  t.SendBytes(kCtrlEnterXterm);
  const std::string missing = "Please enter " + Glyphs("\xAF") + "Host" + Glyphs("\xAE") +
                              " and " + Glyphs("\xAF") + "User" + Glyphs("\xAE");
  s = WaitScreen([&](const std::string& c) { return c.find("Please enter") != std::string::npos; },
                 "no message for the empty fields");
  EXPECT_EQ(s.Text(22, 10, 1), Glyphs("\xC9"));  // width 36
  EXPECT_EQ(s.Text(24, 11, 30), missing);
  t.SendKeys("x");
  after = WaitScreen([](const std::string& c) { return c.find("[Error]") == std::string::npos; },
                     "the error box did not close");
  EXPECT_TRUE(Editing(after, 7, 1));
  t.SendKeys("Escape");
  WaitDialog(false);
  EXPECT_EQ(WithoutTitleRow(t.WaitStable()), before);
  EXPECT_EQ(LogSinceMark().find("Query"), std::string::npos) << LogSinceMark();
}

// Ins and a save: the bar stands on the new user at its sorted place, the
// page as it was, the counter with the new number of users; the password
// is stored through password().
TEST_F(EditDialogTerminal, AddingAUserPutsTheBarOnIt) {
  FillAccounts(NumberedAccounts(5));
  StartDov("001/005");
  KeyThenCounter("Down", "002/005");
  KeyThenCounter("Down", "003/005");
  Dov().Term().SendKeys("IC");
  WaitDialog(true);
  Type("zhost");
  Keys({"Enter"});
  Type("user025");
  Keys({"Enter"});
  Type("pw");
  Keys({"Enter", "y"});
  Dov().Term().WaitStable();
  Screen s = KeyThenCounter("C-j", "003/006");  // Ctrl-J is Ctrl-Enter too
  EXPECT_FALSE(DialogOpen(Dov().Term().Capture()));
  for (int row = 1; row <= 18; ++row) {
    EXPECT_EQ(s.WrongAttr(16, 65, 3 + row, row == 3 ? kColors.Invers : kColors.Normal), 0) << row;
  }
  EXPECT_EQ(s.Text(16, 4, 30), " user01           localhost   ");
  EXPECT_EQ(s.Text(16, 6, 30), " user025          zhost       ");
  EXPECT_EQ(s.Text(16, 7, 30), " user03           localhost   ");
  std::string row = testsupport::RunSql(
      Server(), "select Password = password('pw'), Select_priv from user where user = 'user025'");
  EXPECT_EQ(row, "1\tY\n");
}

// On the classic table a statement the server refuses still ends the
// program (here an INSERT whose password hash the shortened Password column
// cannot take): the exception's class and message below the progress lines
// on the terminal's own screen, exit code 1, and the terminal as it was.
TEST_F(EditDialogTerminal, ARefusedInsertEndsTheProgramOnTheClassicTable) {
  FillAccounts(NumberedAccounts(2));
  testsupport::RunSql(Server(), "alter table user modify Password char(10) character set latin1 "
                                "collate latin1_bin not null default ''");
  struct Restore {
    ~Restore() {
      testsupport::RunSql(testsupport::LegacyServer(),
                          "alter table user modify Password char(41) character set latin1 "
                          "collate latin1_bin not null default ''");
    }
  } restore;
  DovTerminalOptions o;
  o.RecordOutput = true;
  o.Shell = "echo 'the shell line before dov'; stty -g > before; \"$DOV\"; echo \"status=$?\"; "
            "stty -g > after; cmp -s before after && echo stty-same; sleep 30";
  DovTerminal dov(Server(), o);
  TmuxSession& t = dov.Term();
  const std::string cfg = dov.Folder() + "/dov.cfg";
  t.WaitStable();
  t.SendKeys("IC");
  ASSERT_TRUE(t.WaitForText(kHelpLine)) << t.Capture();
  t.WaitStable();
  t.SendLiteral("somewhere");
  t.WaitStable();
  t.SendKeys("Enter");
  t.WaitStable();
  t.SendLiteral("someone");
  t.WaitStable();
  t.SendKeys("Enter");
  t.WaitStable();
  t.SendLiteral("pw");
  t.WaitStable();
  t.SendBytes(kCtrlEnterKitty);
  ASSERT_TRUE(t.WaitForText("status=1", 10000)) << t.Capture();
  ASSERT_TRUE(t.WaitForText("stty-same")) << t.Capture();
  // The shell's screen as it was, the report (one or two rows) below the
  // progress lines, and the shell's next lines after it.
  std::vector<std::string> rows = t.CaptureLines();
  auto status = std::find(rows.begin(), rows.end(), "status=1");
  ASSERT_NE(status, rows.end());
  ASSERT_GE(status - rows.begin(), 5);
  std::string report;
  for (auto r = rows.begin() + 4; r != status; ++r) report += *r;
  EXPECT_EQ(report.rfind("EMySQL: MySQL:1406 ", 0), 0u) << t.Capture();
  EXPECT_NE(report.find("Data too long for column 'Password'"), std::string::npos) << report;
  std::vector<std::string> want = {"the shell line before dov", "reading \u00bb" + cfg + "\u00ab",
                                   "connecting to mysqld at \u00bblocalhost\u00ab",
                                   "connecting to db \u00bbmysql\u00ab"};
  want.insert(want.end(), rows.begin() + 4, status);
  want.push_back("status=1");
  want.push_back("stty-same");
  EXPECT_EQ(OwnScreenProblem(t, want), "") << t.Capture();
  EXPECT_EQ(t.Format("#{cursor_flag}"), "1");
  EXPECT_EQ(testsupport::MetaEscapeProblem(testsupport::ReadFile(dov.Folder() + "/output"), 1), "");
  EXPECT_EQ(testsupport::RunSql(Server(), "select count(*) from mysql.user where user = 'someone'"),
            "0\n");
}

}  // namespace
}  // namespace mainlist
