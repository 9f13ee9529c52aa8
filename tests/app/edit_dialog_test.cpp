// The user edit dialog on the cell buffer: its layout and colours, the
// field cycle, cancelling, the checks before saving with their error boxes,
// and saving against the legacy sandbox server (statements from the general
// log, rows read back). EditFlag and IsDuplicate on their own.
#include "app/edit_dialog.h"

#include "app/account_sql.h"
#include "app/line_editor.h"
#include "tests/app/edit_test_support.h"

namespace app {
namespace {

using namespace edittest;
using testsupport::LegacyServer;
using testsupport::RunSql;

// The last text the dialog draws before it waits for keys.
const char* const kDrawn = "Default user";
const char* const kPressAnyKey = "Press any key";
const std::string kDuplicate = "This \u00BBHost\u00AB and \u00BBUser\u00AB already exists";
const std::string kMissing = "Please enter \u00BBHost\u00AB and \u00BBUser\u00AB";

// A 41-character password hash as current servers store it.
const std::string kLongHash = "*0123456789ABCDEF0123456789ABCDEF01234567";

bool operator==(const UserRecord& a, const UserRecord& b) {
  return a.Host == b.Host && a.User == b.User && a.Password == b.Password && a.Privs == b.Privs;
}

class EditDialog : public EditTest {
 protected:
  void TearDown() override {
    if (usedServer_) testsupport::ResetLegacy(LegacyServer());
    EditTest::TearDown();
  }
  void UseServer() {
    usedServer_ = true;
    OpenLegacy();
  }
  static std::string Row(const std::string& user) {
    return RunSql(LegacyServer(),
                  "select Host, User, Password, Select_priv, Insert_priv, Alter_priv "
                  "from user where user = '" + user + "'");
  }
  static std::string Hash(const std::string& password) {
    std::string h = RunSql(LegacyServer(), "select password('" + password + "')");
    return h.substr(0, h.find('\n'));
  }
  bool usedServer_ = false;
};

TEST_F(EditDialog, LayoutAndColoursOfAnExistingUser) {
  UserRecord rec = Record("db.example", "ann", kLongHash);
  rec.Privs[Select] = rec.Privs[Grant] = rec.Privs[Alter] = true;
  FillTable({rec});
  std::vector<platform::Cell> before = ScreenCells();
  TypeScript({{kDrawn, kEsc}});
  EXPECT_FALSE(EditUser(1, false));
  JoinTypist();
  ASSERT_EQ(snapshots_.size(), 1u);
  const auto& shot = snapshots_[0];
  // Width 68, height 12 on 80 x 25: the frame from (6, 6) to (74, 18), the
  // interior from (7, 7); no title.
  EXPECT_EQ(TextAt(shot, 6, 6, 3), "\u2554\u2550\u2550");
  EXPECT_EQ(TextAt(shot, 74, 18, 1), "\u255D");
  EXPECT_EQ(CellAt(shot, 6, 6).Attr, 0x5F);
  EXPECT_EQ(TextAt(shot, 38, 6, 3), "\u2550\u2550\u2550");
  struct Text {
    int X, Y;
    std::string S;
    std::uint8_t Attr;
  } texts[] = {
      {8, 7, "Host", 0x5F},          {13, 7, "db.example", 0x5E},
      {8, 8, "User", 0x5F},          {13, 8, "ann", 0x5E},
      {8, 9, "Pass", 0x5F},          {13, 9, std::string(15, '*') + "\u25BA", 0x0F},  // being edited; longer
      {29, 9, " ", 0x5F},            // the mask ends with the field
      {8, 11, "[", 0x5F},            {9, 11, "Y", 0x5E},
      {10, 11, "] Select", 0x5F},    {8, 12, "[N] Insert", 0x5F},
      {8, 13, "[N] Update", 0x5F},   {8, 14, "[N] Delete", 0x5F},
      {8, 15, "[N] Create", 0x5F},   {23, 11, "[N] Drop", 0x5F},
      {23, 12, "[N] Reload", 0x5F},  {23, 13, "[N] Shutdown", 0x5F},
      {23, 14, "[N] Process", 0x5F}, {23, 15, "[N] File", 0x5F},
      {38, 11, "[Y] Grant", 0x5F},   {38, 12, "[N] References", 0x5F},
      {38, 13, "[N] Index", 0x5F},   {38, 14, "[Y] Alter", 0x5F},
      {39, 14, "Y", 0x5E},           {61, 11, "All YES", 0x5F},
      {61, 12, "All NO", 0x5F},      {61, 13, "Invert", 0x5F},
      {61, 14, "Default user", 0x5F},
      // The terminal was not asked whether it reports Ctrl-Enter apart.
      {8, 17, "Enter = next field, Esc = cancel, Ctrl-S = save", 0x5E},
  };
  for (const Text& t : texts) {
    EXPECT_EQ(TextAt(shot, t.X, t.Y, static_cast<int>(platform::CharacterCount(t.S))), t.S) << t.X << "," << t.Y;
    EXPECT_EQ(CellAt(shot, t.X, t.Y).Attr, t.Attr) << t.S;
  }
  // Esc: the record as before, the screen as before.
  EXPECT_TRUE(*Users[1] == rec);
  EXPECT_EQ(ScreenCells(), before);
  EXPECT_EQ(screen::WindowDepth(), 0);
}

// The help line names the save key that arrives: Ctrl-Enter only where the
// terminal said it reports Ctrl-Enter apart from Enter.
TEST_F(EditDialog, HelpLineNamesASaveKeyTheTerminalDelivers) {
  EXPECT_EQ(DialogHelpLine(), "Enter = next field, Esc = cancel, Ctrl-S = save");
  platform::SetCtrlEnterApart(true);
  EXPECT_EQ(DialogHelpLine(), "Enter = next field, Esc = cancel, Ctrl-Enter = save");
  FillTable({Record("h", "u")});
  TypeScript({{kDrawn, kEsc}});
  EXPECT_FALSE(EditUser(1, false));
  JoinTypist();
  ASSERT_EQ(snapshots_.size(), 1u);
  EXPECT_EQ(TextAt(snapshots_[0], 8, 17, 52), "Enter = next field, Esc = cancel, Ctrl-Enter = save ");
  platform::SetCtrlEnterApart(false);
}

TEST_F(EditDialog, EscAfterChangingSeveralFieldsRestoresTheRecord) {
  UserRecord rec = Record("h", "u", "old");
  rec.Privs[Insert] = true;
  FillTable({rec});
  // Pass, then Select to Index, then Alter changed and Esc.
  TypeScript({{kDrawn, "new" + kEnter + "y" + kEnter + " " + kEnter + "y" + kEnter +
                           Repeat(kEnter, 9) + "y" + kEsc}});
  EXPECT_FALSE(EditUser(1, false));
  EXPECT_TRUE(*Users[1] == rec);
  EXPECT_FALSE(Session) << "nothing could have been sent";
}

TEST_F(EditDialog, EnterInAlterGoesBackToTheFirstEditableField) {
  struct Case {
    const char* Name;
    bool IsNew;
    int Enters;         // Enter presses for one whole cycle
    std::string Shown;  // what the first field shows after typing "zz"
    int X, Y;           // where that field's value starts
  } cases[] = {
      {"existing user: Pass", false, 15, "Pass **", 13, 9},
      {"new user: Host", true, 17, "Host zz", 13, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    FillTable({Record("h", "u")});
    int slot = c.IsNew ? AddSlot() : 1;
    TypeScript({{kDrawn, Repeat(kEnter, c.Enters) + "zz"}, {c.Shown, kEsc}});
    EXPECT_FALSE(EditUser(slot, c.IsNew));
    JoinTypist();
    ASSERT_EQ(snapshots_.size(), 2u);
    EXPECT_EQ(CellAt(snapshots_[1], c.X, c.Y).Attr, 0x0F) << "the field is being edited";
    EXPECT_EQ(CellAt(snapshots_[1], 9, 11).Attr, 0x5E) << "Select is not";
  }
}

// Tab and Down go on to the next field, Shift-Tab and Up back to the one
// before, round at both ends; Host and User of a new user are reached both
// ways and keep what was typed.
TEST_F(EditDialog, FieldsForwardsAndBackwards) {
  FillTable({Record("h", "u")});
  int slot = AddSlot();
  const std::string keys =
      kShiftTab + "y" +                      // Host back to Alter: Y
      kUp + "y" +                            // Index: Y
      kTab + kTab + "h1" +                   // Alter, round to Host
      kTab + "u1" + kDown +                  // User, Pass
      kShiftTab + kEnd + "2" +               // back to User: u12
      kUp + kEnd + "3" +                     // back to Host: h13
      kDown + kDown + kDown + " " +          // User, Pass, Select: Y
      kShiftTab + kShiftTab + kUp + kEnd;    // Pass, User, Host
  TypeScript({{kDrawn, keys}, {"h13", kEsc}});
  EXPECT_FALSE(EditUser(slot, true));
  JoinTypist();
  ASSERT_EQ(snapshots_.size(), 2u);
  const auto& shot = snapshots_[1];
  EXPECT_EQ(TextAt(shot, 13, 7, 4), "h13 ");
  EXPECT_EQ(CellAt(shot, 13, 7).Attr, 0x0F) << "Host is being edited";
  EXPECT_EQ(TextAt(shot, 13, 8, 4), "u12 ");
  EXPECT_EQ(CellAt(shot, 13, 8).Attr, 0x5E);
  EXPECT_EQ(TextAt(shot, 9, 11, 1), "Y");   // Select
  EXPECT_EQ(TextAt(shot, 9, 12, 1), "N");   // Insert
  EXPECT_EQ(TextAt(shot, 39, 12, 1), "N");  // References
  EXPECT_EQ(TextAt(shot, 39, 13, 1), "Y");  // Index
  EXPECT_EQ(TextAt(shot, 39, 14, 1), "Y");  // Alter
  EXPECT_TRUE(*Users[slot] == Config.DefaultUser) << "Esc gave the record back";

  // An existing user: the cycle is Pass and the flags; back from Pass is Alter.
  TearDown();
  SetUp();
  FillTable({Record("h", "u")});
  TypeScript({{kDrawn, kUp + "y" + kShiftTab + "y" + kDown + kDown + "pw"}, {"**", kEsc}});
  EXPECT_FALSE(EditUser(1, false));
  JoinTypist();
  ASSERT_EQ(snapshots_.size(), 2u);
  EXPECT_EQ(TextAt(snapshots_[1], 39, 14, 1), "Y");  // Alter
  EXPECT_EQ(TextAt(snapshots_[1], 39, 13, 1), "Y");  // Index
  EXPECT_EQ(CellAt(snapshots_[1], 13, 9).Attr, 0x0F) << "Pass is being edited";
}

// F5 to F8 act from any field and show every privilege at once: all Y, all
// N, inverted (the flag being edited with its value as edited), the
// template's; a save then writes them.
TEST_F(EditDialog, AllPrivilegeKeysThenSave) {
  UseServer();
  RunSql(LegacyServer(), "insert into user (Host, User, Grant_priv) values ('h1', 'pk', 'Y')");
  LoadUsers();
  MarkLog();
  Config.DefaultUser.Privs[Select] = Config.DefaultUser.Privs[Delete] = true;
  int slot = FindUser("h1", "pk");
  ASSERT_GT(slot, 0);
  UserRecord rec = *Users[slot];
  TypeScript({{kDrawn, kF5},                                   // in Pass
              {"[Y] Select", kF6},
              {"[N] Grant", kEnter + "y" + kF7},               // in Select: Y, then inverted
              {"[Y] Insert", kF8},
              {"[N] Insert", kCtrlS}});
  EXPECT_TRUE(EditUser(slot, false));
  JoinTypist();
  ASSERT_EQ(snapshots_.size(), 5u);
  for (int p = 0; p < PrivilegeCount; ++p) {
    SCOPED_TRACE(PrivilegeColumns[p]);
    const int x = p < 5 ? 9 : p < 10 ? 24 : 39;
    const int y = 11 + p % 5;
    EXPECT_EQ(TextAt(snapshots_[1], x, y, 1), "Y");
    EXPECT_EQ(TextAt(snapshots_[2], x, y, 1), "N");
    EXPECT_EQ(TextAt(snapshots_[3], x, y, 1), p == Select ? "N" : "Y");
    EXPECT_EQ(TextAt(snapshots_[4], x, y, 1), p == Select || p == Delete ? "Y" : "N");
  }
  EXPECT_EQ(CellAt(snapshots_[3], 9, 11).Attr, 0x0F) << "Select is still being edited";
  EXPECT_EQ(CellAt(snapshots_[1], 13, 9).Attr, 0x0F) << "Pass is still being edited";
  rec.Privs = Config.DefaultUser.Privs;
  std::vector<std::string> sent = StatementsSinceMark();
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[1], Joined(UpdateUserSql(rec, rec.Password, kMode)));
  EXPECT_EQ(Row("pk"), "h1\tpk\t\tY\tN\tN\n");
}

// Ctrl-S and F2 save from a text field and from a Y/N field.
TEST_F(EditDialog, CtrlSAndF2Save) {
  for (const std::string& keys : {kCtrlS, kF2, kEnter + "y" + kCtrlS, kEnter + "y" + kF2}) {
    SCOPED_TRACE(keys);
    const bool inSelect = keys[0] == '\r';
    TearDown();
    SetUp();
    UseServer();
    LoadUsers();
    MarkLog();
    int slot = AddSlot();
    const std::string user = "s" + std::to_string(slot);
    TypeScript({{kDrawn, "h" + kEnter + user + kEnter + keys}});
    EXPECT_TRUE(EditUser(slot, true));
    JoinTypist();
    std::vector<std::string> sent = StatementsSinceMark();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_NE(sent[1].find("insert into user"), std::string::npos) << sent[1];
    EXPECT_EQ(Row(user), "h\t" + user + "\t\t" + (inSelect ? "Y" : "N") + "\tN\tN\n");
  }
}

// F1 in a text field and "?" in a Y/N field show the help over the dialog;
// the key that closes it is consumed and editing goes on where it was. In
// a text field "?" is typed.
TEST_F(EditDialog, HelpFromTheDialog) {
  FillTable({Record("h", "u")});
  int slot = AddSlot();
  TypeScript({{kDrawn, "a?b" + kF1},
              {"[Help]", kEnter},
              {"[Help]", "c" + kTab + kTab + kTab + "?", true},
              {"[Help]", "y"},
              {"[Help]", "y", true},
              {"a?bc", kEsc}});
  EXPECT_FALSE(EditUser(slot, true));
  JoinTypist();
  ASSERT_EQ(snapshots_.size(), 6u);
  EXPECT_EQ(TextAt(snapshots_[2], 13, 7, 4), "a?b ") << "the dialog is back as it was";
  EXPECT_EQ(CellAt(snapshots_[2], 13, 7).Attr, 0x0F);
  EXPECT_EQ(TextAt(snapshots_[5], 13, 7, 5), "a?bc ");
  EXPECT_EQ(TextAt(snapshots_[5], 9, 11, 1), "Y") << "Select: the y after the help";
  EXPECT_EQ(CellAt(snapshots_[5], 9, 11).Attr, 0x0F);
  EXPECT_EQ(screen::WindowDepth(), 0);
}

TEST_F(EditDialog, DuplicateHostAndUserAreRefusedAndEditingGoesOn) {
  FillTable({Record("h", "u")});
  int slot = AddSlot();
  TypeScript({{kDrawn, "h" + kEnter + "u" + kCtrlEnter},
              {kPressAnyKey, "x"},
              {kPressAnyKey, "Q" + kEsc, true}});
  EXPECT_FALSE(EditUser(slot, true));
  JoinTypist();
  ASSERT_EQ(snapshots_.size(), 3u);
  // The message is 37 characters: a box of width 40 from column 20.
  EXPECT_EQ(TextAt(snapshots_[1], 22, 11, 37), kDuplicate);
  EXPECT_EQ(TextAt(snapshots_[1], 20, 10, 1), "\u2554");
  // After the box the Host field is edited again; Esc puts the record back.
  EXPECT_EQ(CellAt(snapshots_[2], 13, 7).Attr, 0x0F);
  EXPECT_TRUE(*Users[slot] == Config.DefaultUser);
}

TEST_F(EditDialog, ASlotWithoutAUserOpensNothing) {
  FillTable({Record("h", "u")});
  EXPECT_FALSE(EditUser(0, false));
  EXPECT_FALSE(EditUser(2, true));
  EXPECT_EQ(screen::WindowDepth(), 0);
}

// On the classic table case matters in both names; the account statements'
// servers keep host names in lower case and take them without regard to
// the case of ASCII letters, user names exactly.
TEST_F(EditDialog, HostAndUserDifferingInCase) {
  const struct {
    AccountPath Path;
    bool Duplicate[5];
  } cases[] = {
      {AccountPath::Classic, {true, false, true, false, false}},
      {AccountPath::MariaDB, {true, true, true, false, false}},
      {AccountPath::MySQL, {true, true, true, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Path));
    Accounts.Path = c.Path;
    FillTable({Record("h", "u"), Record("H", "u"), Record("h", "u"), Record("h", "U"),
               Record("\u010c", "u")});
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(IsDuplicate(i), c.Duplicate[i - 1]) << i;
    EXPECT_EQ(FindUser("H", "u"), c.Path == AccountPath::Classic ? 2 : 1);
    EXPECT_EQ(FindUser("h", "U"), 4);
    EXPECT_EQ(FindUser("\u010d", "u"), 0) << "beyond ASCII case matters";
  }
}

TEST_F(EditDialog, AnonymousUserCanOnlyBeLeftWithEsc) {
  FillTable({Record("%", "")});
  TypeScript({{kDrawn, kCtrlEnter},
              {kPressAnyKey, "x"},
              {kPressAnyKey, kCtrlEnter, true},
              {kPressAnyKey, "x"},
              {kPressAnyKey, kEsc, true}});
  EXPECT_FALSE(EditUser(1, false));
  JoinTypist();
  ASSERT_EQ(snapshots_.size(), 5u);
  // 30 characters: the box keeps its width of 36, from column 22.
  EXPECT_EQ(TextAt(snapshots_[1], 22, 10, 1), "\u2554");
  EXPECT_EQ(TextAt(snapshots_[1], 58, 10, 1), "\u2557");
  EXPECT_EQ(TextAt(snapshots_[1], 24, 11, 30), kMissing);
  EXPECT_EQ(TextAt(snapshots_[3], 24, 11, 30), kMissing);
}

// Ctrl-Enter at once in the Pass field of an existing user: host and user
// are not asked, the privileges stay, the password is not touched, and the
// table is loaded again.
TEST_F(EditDialog, ExistingUserSavedAtOnceKeepsPasswordAndPrivileges) {
  UseServer();
  RunSql(LegacyServer(),
         "insert into user (Host, User, Password, Select_priv, Alter_priv) "
         "values ('h1', 'ed', password('old'), 'Y', 'Y')");
  LoadUsers();
  MarkLog();
  int slot = FindUser("h1", "ed");
  ASSERT_GT(slot, 0);
  ASSERT_EQ(Users[slot]->Password.size(), 41u);
  UserRecord rec = *Users[slot];
  int count = UserCount;
  TypeScript({{kDrawn, kCtrlEnter}});
  EXPECT_TRUE(EditUser(slot, false));
  std::vector<std::string> sent = StatementsSinceMark();
  std::vector<std::string> expected = {Joined(ExistenceCheckSql(rec, kMode)),
                                       Joined(UpdateUserSql(rec, rec.Password, kMode)),
                                       "flush tables user", "flush privileges",
                                       "select * from user order by user,host limit 1000"};
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(Row("ed"), "h1\ted\t" + Hash("old") + "\tY\tN\tY\n");
  EXPECT_EQ(UserCount, count);
  EXPECT_EQ(FindUser("h1", "ed"), slot);
}

TEST_F(EditDialog, NewUserTypedAndSaved) {
  UseServer();
  Config.DefaultUser.Privs[Select] = true;
  LoadUsers();
  MarkLog();
  int count = UserCount;
  int slot = AddSlot();
  // Host, User, Pass, then Select turned off, Insert on, and save.
  TypeScript({{kDrawn, "h9" + kEnter + "newone" + kEnter + "pw" + kEnter + "n" + kEnter + "y" +
                           kCtrlEnter}});
  EXPECT_TRUE(EditUser(slot, true));
  UserRecord saved = Record("h9", "newone", "pw");
  saved.Privs[Insert] = true;
  std::vector<std::string> expected = {Joined(ExistenceCheckSql(saved, kMode)),
                                       Joined(InsertUserSql(saved, kMode)), "flush tables user",
                                       "flush privileges", "select * from user order by user,host limit 1000"};
  EXPECT_EQ(StatementsSinceMark(), expected);
  EXPECT_EQ(Row("newone"), "h9\tnewone\t" + Hash("pw") + "\tN\tY\tN\n");
  EXPECT_EQ(UserCount, count + 1) << "the table was loaded again";
  EXPECT_GT(FindUser("h9", "newone"), 0);
}

// Ctrl-Enter in the empty Host field: the message, then the dialog goes on
// with the Host field, where the operator completes the user and saves.
TEST_F(EditDialog, MissingHostAndUserThenCompletedAndSaved) {
  UseServer();
  LoadUsers();
  MarkLog();
  int slot = AddSlot();
  TypeScript({{kDrawn, kCtrlEnter},
              {kPressAnyKey, "x"},
              {kPressAnyKey, "h7" + kEnter + "u7" + kCtrlEnter, true}});
  EXPECT_TRUE(EditUser(slot, true));
  JoinTypist();
  ASSERT_EQ(snapshots_.size(), 3u);
  EXPECT_EQ(TextAt(snapshots_[1], 24, 11, 30), kMissing);
  std::vector<std::string> sent = StatementsSinceMark();
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[1], Joined(InsertUserSql(Record("h7", "u7"), kMode)));
  EXPECT_EQ(Row("u7"), "h7\tu7\t\tN\tN\tN\n");
}

// A value longer than the server takes is refused with a message that
// names the field and its limit; the dialog stays open with the value as
// typed, nothing is cut and nothing is sent.
TEST_F(EditDialog, ValuesLongerThanTheLimitsAreRefused) {
  const std::string seventeen = "abcdefghijklmnopq";
  const std::string long300(300, 'p');
  struct Case {
    const char* Name;
    std::string Keys;     // typed in Host, User and Pass of a new user
    std::string Message;  // the error box's text
  } cases[] = {
      {"a user name of 17 characters", "h" + kEnter + seventeen + kCtrlEnter,
       "\u00BBUser\u00AB can hold at most 16 characters"},
      {"a host of 61 characters", std::string(61, 'h') + kEnter + "u" + kCtrlEnter,
       "\u00BBHost\u00AB can hold at most 60 characters"},
      {"a password of 300 characters", "h" + kEnter + "u" + kEnter + Paste(long300) + kCtrlEnter,
       "\u00BBPass\u00AB can hold at most 255 characters"},
      {"characters, not bytes: 17 two-byte characters", "h" + kEnter + Repeat("\xc3\xbc", 17) + kCtrlEnter,
       "\u00BBUser\u00AB can hold at most 16 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    FillTable({Record("h", "u0")});
    int slot = AddSlot();
    TypeScript({{kDrawn, c.Keys}, {kPressAnyKey, "x"}, {kPressAnyKey, kEsc, true}});
    EXPECT_FALSE(EditUser(slot, true));
    JoinTypist();
    ASSERT_EQ(snapshots_.size(), 3u);
    int cells = static_cast<int>(platform::CharacterCount(c.Message));
    int width = ErrorBoxWidth(cells);
    EXPECT_EQ(TextAt(snapshots_[1], 40 - width / 2 + 2, 11, cells), c.Message);
    EXPECT_EQ(screen::WindowDepth(), 0);
    EXPECT_TRUE(*Users[slot] == Config.DefaultUser) << "Esc gave the record back";
  }
  // The limits are whatever the session set.
  TearDown();
  SetUp();
  Limits.User = 3;
  FillTable({Record("h", "u0")});
  int slot = AddSlot();
  TypeScript({{kDrawn, "h" + kEnter + "abcd" + kCtrlEnter}, {kPressAnyKey, "x"}, {kPressAnyKey, kEsc, true}});
  EXPECT_FALSE(EditUser(slot, true));
  JoinTypist();
  ASSERT_EQ(snapshots_.size(), 3u);
  // 36 characters: the box grows to keep them inside its frame.
  EXPECT_EQ(TextAt(snapshots_[1], 40 - ErrorBoxWidth(36) / 2 + 2, 11, 36),
            "\u00BBUser\u00AB can hold at most 3 characters");
}

// The error box keeps every message inside its frame: 36 wide up to 34
// characters (the text starts in the interior's second column), its length
// plus 3 beyond.
TEST_F(EditDialog, ErrorBoxKeepsTheMessageInsideItsFrame) {
  const struct {
    int Cells;
    int Width;
  } cases[] = {{1, 36}, {30, 36}, {34, 36}, {35, 38}, {36, 39}, {37, 40}, {39, 42}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Cells);
    EXPECT_EQ(ErrorBoxWidth(c.Cells), c.Width);
    TearDown();
    SetUp();
    const std::string message(static_cast<std::size_t>(c.Cells), 'm');
    TypeScript({{kPressAnyKey, "x", false}});
    ErrorBox(message);
    JoinTypist();
    ASSERT_EQ(snapshots_.size(), 1u);
    const int left = 40 - c.Width / 2;  // the frame's left column on 80 x 25
    const int right = left + c.Width;
    EXPECT_EQ(TextAt(snapshots_[0], left + 2, 11, c.Cells), message);
    EXPECT_EQ(TextAt(snapshots_[0], right, 11, 1), "\u2551") << "the frame's right side";
    EXPECT_EQ(TextAt(snapshots_[0], left, 11, 1), "\u2551") << "the frame's left side";
  }
}

// Host and user name of an existing user are the server's own and are not
// checked again; a long one is kept as it is when only the privileges
// change. A long password typed for it is stored whole.
TEST_F(EditDialog, LongValuesAreSavedWhole) {
  UseServer();
  const std::string host40 = "h234567890.example.com.abcdefghijklmnop";  // 39 characters
  const std::string pass40 = "pw34567890123456789012345678901234567890";
  RunSql(LegacyServer(), "insert into user (Host, User) values ('" + host40 + "', 'long')");
  LoadUsers();
  Limits.Host = 10;  // smaller than what the server holds: not checked for an existing user
  MarkLog();
  int slot = FindUser(host40, "long");
  ASSERT_GT(slot, 0);
  TypeScript({{kDrawn, pass40 + kEnter + "y" + kCtrlEnter}});
  EXPECT_TRUE(EditUser(slot, false));
  UserRecord saved = Record(host40, "long", pass40);
  saved.Privs[Select] = true;
  std::vector<std::string> sent = StatementsSinceMark();
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[1], Joined(UpdateUserSql(saved, "", kMode)));
  EXPECT_EQ(Row("long"), host40 + "\tlong\t" + Hash(pass40) + "\tY\tN\tN\n");
}

TEST_F(EditDialog, EditFlagKeys) {
  struct Case {
    const char* Name;
    bool Value;
    std::string Keys;
    bool Result, Leave, Save;
    bool Back = false;
  } cases[] = {
      {"Y", false, "Y" + kEnter, true, false, false},
      {"small y", false, "y" + kEnter, true, false, false},
      {"N", true, "N" + kEnter, false, false, false},
      {"small n", true, "n" + kEnter, false, false, false},
      {"blank toggles", false, " " + kEnter, true, false, false},
      {"blank twice", false, "  " + kEnter, false, false, false},
      {"other keys do nothing", false, "q1?" + kF1 + kF5 + kIns + kBackspace + kEnter, false, false, false},
      {"Esc gives back the value at entry", false, "y" + kEsc, false, true, false},
      {"Ctrl-Enter keeps the change and saves", false, "y" + kCtrlEnter, true, true, true},
      {"Ctrl-S saves", false, "y" + kCtrlS, true, true, true},
      {"F2 saves", false, "y" + kF2, true, true, true},
      {"Tab: next field", false, "y" + kTab, true, false, false},
      {"Down: next field", false, "y" + kDown, true, false, false},
      {"Shift-Tab: field before", false, "y" + kShiftTab, true, false, false, true},
      {"Up: field before", false, "y" + kUp, true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    LeaveRequested = SaveRequested = BackRequested = true;
    TypeAll(c.Keys);
    EXPECT_EQ(EditFlag(10, 5, 0x0F, 0x5E, c.Value), c.Result);
    EXPECT_EQ(LeaveRequested, c.Leave);
    EXPECT_EQ(SaveRequested, c.Save);
    EXPECT_EQ(BackRequested, c.Back);
    platform::Cell cell = platform::ReadCell(10, 5);
    EXPECT_EQ(cell.Ch, c.Result ? 'Y' : 'N');
    EXPECT_EQ(cell.Attr, 0x5E);
    EXPECT_FALSE(platform::CursorVisible());
  }
}

}  // namespace
}  // namespace app
