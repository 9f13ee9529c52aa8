// Texts in a real terminal: characters of any script typed into the edit
// dialog's fields, values longer than their fields scrolling with their edge
// marks, the refusal of a value longer than the server takes, a long
// password stored whole, and long names cut with a mark in the list and the
// delete window.
#include "tests/e2e/main_list_fixture.h"

#include "platform/utf8.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

namespace mainlist {
namespace {

const std::string kMoreLeft = "\u25C4";
const std::string kMoreRight = "\u25BA";

// The dialog's fields on an 80 x 25 screen: Host, User and Pass start at
// screen column 13 on rows 7, 8 and 9.
constexpr int kFieldX = 13;
constexpr int kHostY = 7, kUserY = 8, kPassY = 9;

class TextTerminal : public LegacyListTest {
 protected:
  TmuxSession& T() { return Dov().Term(); }
  // Sends a tmux key once the screen has settled.
  void Key(const std::string& key) { SettledKey(T(), key); }
  void Type(const std::string& text) { SettledText(T(), text); }
  void Bytes(const std::string& bytes) {
    T().WaitStable();
    T().SendBytes(bytes);
  }
  // Waits until Count cells from (X, Y) show Text; the screen then.
  Screen WaitCells(int x, int y, int count, const std::string& text) {
    std::string last;
    bool ok = T().WaitFor(
        [&](const std::string& c) {
          last = Screen(c).Text(x, y, count);
          return last == text;
        },
        5000, true);
    EXPECT_TRUE(ok) << "cells from " << x << "," << y << " show [" << last << "], not [" << text
                    << "]\n"
                    << T().Capture();
    return Screen(T().Capture(true));
  }
  void OpenNewUser() {
    T().SendKeys("IC");
    ASSERT_TRUE(T().WaitForText(kHelpLine)) << T().Capture();
  }
  void CloseDialog() {
    Key("Escape");
    ASSERT_TRUE(T().WaitFor([](const std::string& c) { return c.find(kHelpLine) == std::string::npos; }));
  }
  std::string CursorX() { return T().Format("#{cursor_x}"); }
  void MarkLog() { mark_ = testsupport::GeneralLog(Server()).size(); }
  std::string LogSinceMark() const { return testsupport::GeneralLog(Server()).substr(mark_); }

 private:
  std::size_t mark_ = 0;
};

// jürgen and α are typed and shown as they are; α is no copy key.
TEST_F(TextTerminal, TypedCharactersOfAnyScriptShow) {
  FillAccounts(NumberedAccounts(2));
  StartDov("001/002");
  T().Tmux({"set-option", "-g", "set-clipboard", "on"});
  OpenNewUser();
  Type("j\xc3\xbcrgen");
  WaitCells(kFieldX, kHostY, 8, "j\xc3\xbcrgen  ");
  Key("Enter");
  Type("\xce\xb1");
  Screen s = WaitCells(kFieldX, kUserY, 3, "\xce\xb1  ");
  EXPECT_EQ(s.Text(kFieldX, kHostY, 6), "j\xc3\xbcrgen");
  EXPECT_EQ(CursorX(), std::to_string(kFieldX));  // behind the α (0-based column)
  EXPECT_EQ(T().Tmux({"list-buffers"}), "") << "nothing was copied";
  // Each character takes one cell, also one the terminal would draw wide:
  // it shows as a placeholder in reverse video, the rest stays in place.
  Type("\xe6\x97\xa5x");
  s = WaitCells(kFieldX, kUserY, 4, "\xce\xb1\xef\xbf\xbdx ");
  EXPECT_TRUE(s.At(kFieldX + 1, kUserY).Reverse);
  EXPECT_FALSE(s.At(kFieldX + 2, kUserY).Reverse);
  CloseDialog();
}

// A value longer than its field scrolls with the cursor; the marks show
// where it goes on; Home and End go to its ends.
TEST_F(TextTerminal, LongValuesScrollWithTheirMarks) {
  FillAccounts(NumberedAccounts(2));
  StartDov("001/002");
  OpenNewUser();
  std::string host;
  for (int i = 0; i < 7; ++i) host += "host" + std::to_string(i) + "-----";  // 70 characters
  ASSERT_EQ(host.size(), 70u);
  Type(host);
  // Cursor behind the last character in the field's last cell; the first
  // cell shows the left mark.
  WaitCells(kFieldX, kHostY, 60, kMoreLeft + host.substr(12) + " ");
  EXPECT_EQ(CursorX(), std::to_string(kFieldX - 1 + 59));
  Key("Home");
  WaitCells(kFieldX, kHostY, 60, host.substr(0, 59) + kMoreRight);
  EXPECT_EQ(CursorX(), std::to_string(kFieldX - 1));
  // Word moves cross the edge: there are no blanks, so Ctrl-Right goes to
  // the end.
  Key("C-Right");
  WaitCells(kFieldX, kHostY, 60, kMoreLeft + host.substr(12) + " ");
  Key("Enter");  // left alone, the field shows its start again
  WaitCells(kFieldX, kHostY, 60, host.substr(0, 59) + kMoreRight);
  // The masked password: one asterisk per character in view.
  Key("Enter");
  Type("pw3456789012345678901");  // 21 characters
  WaitCells(kFieldX, kPassY, 16, kMoreLeft + std::string(14, '*') + " ");
  Key("Home");
  WaitCells(kFieldX, kPassY, 16, std::string(15, '*') + kMoreRight);
  CloseDialog();
}

// A user name longer than the table's column is refused with an error box
// that names the field and the limit; the dialog stays open with the value
// as typed and nothing is sent. Shortened, it is saved.
TEST_F(TextTerminal, AValueLongerThanItsLimitIsRefused) {
  FillAccounts(NumberedAccounts(2));
  StartDov("001/002");
  MarkLog();
  OpenNewUser();
  Type("h");
  Key("Enter");
  Type("abcdefghijklmnopq");  // 17 characters; the classic table holds 16
  Bytes(kCtrlEnterKitty);
  const std::string message = "\u00BBUser\u00AB can hold at most 16 characters";  // 37 characters
  ASSERT_TRUE(T().WaitForText("can hold at most")) << T().Capture();
  Screen s(T().WaitStable());
  EXPECT_EQ(WindowProblem(s, 20, 10, 60, 14, 0x4F, "[Error]"), "");
  EXPECT_EQ(s.Text(22, 11, 37), message);
  Key("x");
  ASSERT_TRUE(T().WaitFor([](const std::string& c) { return c.find("[Error]") == std::string::npos; }));
  s = Screen(T().WaitStable());
  EXPECT_EQ(s.Text(kFieldX, kUserY, 16), "abcdefghijklmno" + kMoreRight) << "kept as typed";
  EXPECT_EQ(LogSinceMark().find("insert"), std::string::npos) << LogSinceMark();
  // The Host field is edited again: Enter to User, End, Backspace, save.
  Key("Enter");
  Key("End");
  Key("BSpace");
  Bytes(kCtrlEnterKitty);
  EXPECT_TRUE(T().WaitFor([](const std::string& c) { return Screen(c).Counter() == "001/003"; }, 5000, true))
      << T().Capture();
  EXPECT_EQ(testsupport::RunSql(Server(), "select count(*) from user where user = 'abcdefghijklmnop'"), "1\n");
}

// A password longer than its field (41 characters) is stored whole,
// through password().
TEST_F(TextTerminal, ALongPasswordIsStoredWhole) {
  FillAccounts(NumberedAccounts(2));
  StartDov("001/002");
  OpenNewUser();
  const std::string password = "a-long-password-longer-than-its-field-0123";
  Type("h");
  Key("Enter");
  Type("u40");
  Key("Enter");
  Type(password);
  Bytes(kCtrlEnterKitty);
  ASSERT_TRUE(T().WaitFor([](const std::string& c) { return Screen(c).Counter() == "001/003"; }, 5000, true))
      << T().Capture();
  EXPECT_EQ(testsupport::RunSql(Server(), "select Password = password('" + password +
                                              "') from user where user = 'u40'"),
            "1\n");
}

// Names and passwords beyond ASCII on the classic latin1 table: what is
// typed is what the server stores, as characters; a name another client
// stored shows as it is and a save leaves its bytes as they were.
TEST_F(TextTerminal, TextsBeyondAsciiAreStoredAsTyped) {
  FillAccounts({{"m\u00fcller", "localhost"}, {"zed", "localhost"}});
  StartDov("001/002");
  EXPECT_NE(T().Capture().find(" m\u00fcller "), std::string::npos) << T().Capture();
  // müller: Select switched on and saved.
  Key("Enter");
  ASSERT_TRUE(T().WaitForText(kHelpLine)) << T().Capture();
  Key("Enter");  // from Pass to Select
  Key("Space");
  Bytes(kCtrlEnterKitty);
  ASSERT_TRUE(T().WaitFor([](const std::string& c) { return c.find(kHelpLine) == std::string::npos; }));
  EXPECT_EQ(testsupport::RunSql(Server(), "select hex(User), Select_priv from user where host = 'localhost' "
                                          "and user like 'm%'"),
            "6DFC6C6C6572\tY\n");

  const struct {
    std::string User, Password, Hex;
  } added[] = {
      {"j\u00fcrgen", "p\u00e4ssw\u00f6rd", "6AFC7267656E"},
      {"u40", "forty-characters-of-password-0123456789!", "753430"},
  };
  int count = 2;
  for (const auto& a : added) {
    SCOPED_TRACE(a.User);
    ASSERT_EQ(platform::CharacterCount(a.Password), a.User == "u40" ? 40u : 8u);
    OpenNewUser();
    Type("h3");
    Key("Enter");
    Type(a.User);
    Key("Enter");
    Type(a.Password);
    Bytes(kCtrlEnterKitty);
    // The bar goes to the new user wherever it stands.
    const std::string total = "/00" + std::to_string(++count);
    ASSERT_TRUE(T().WaitFor([&](const std::string& c) { return Screen(c).Counter().substr(3) == total; },
                            5000, true))
        << T().Capture();
    EXPECT_EQ(testsupport::RunSql(Server(), "select Password = password('" + a.Password +
                                                "') from user where host = 'h3' and hex(User) = '" +
                                                a.Hex + "'"),
              "1\n");
  }
}

// A name that the latin1 table cannot hold is refused with the field's
// name; the dialog stays open, nothing is stored, and dov goes on. So is a
// password beyond 255 characters, before anything is sent.
TEST_F(TextTerminal, ValuesTheTableCannotTakeAreRefused) {
  FillAccounts(NumberedAccounts(2));
  StartDov("001/002");
  const std::string rows = testsupport::RunSql(Server(), "select count(*) from user");
  MarkLog();
  OpenNewUser();
  Type("h");
  Key("Enter");
  Type("\u010den\u011bk");
  Bytes(kCtrlEnterKitty);
  ASSERT_TRUE(T().WaitForText("cannot store")) << T().Capture();
  EXPECT_NE(T().Capture().find("\u00bbUser\u00ab holds a character the server's table cannot store"),
            std::string::npos)
      << T().Capture();
  Key("x");
  WaitCells(kFieldX, kUserY, 6, "\u010den\u011bk ");
  EXPECT_NE(T().Capture().find(kHelpLine), std::string::npos) << "the dialog stays open";
  // Editing goes on in the Host field. The user is made plain (the first
  // key replaces the value); a password of 300 characters is too long.
  Key("Enter");
  Type("ok");
  Key("Enter");
  T().WaitStable();
  T().Paste(std::string(300, 'p'));
  Bytes(kCtrlEnterKitty);
  ASSERT_TRUE(T().WaitForText("\u00bbPass\u00ab can hold at most 255 characters")) << T().Capture();
  Key("x");
  ASSERT_TRUE(T().WaitFor([](const std::string& c) { return c.find("[Error]") == std::string::npos; }));
  EXPECT_EQ(LogSinceMark().find("insert"), std::string::npos) << LogSinceMark();
  EXPECT_EQ(testsupport::RunSql(Server(), "select count(*) from user"), rows);
  CloseDialog();
  ASSERT_TRUE(T().WaitFor([](const std::string& c) { return Screen(c).Counter() == "001/002"; }, 5000, true));
  T().SendKeys("M-x");
  EXPECT_EQ(Dov().WaitExit(), 0);
}

// Names in other scripts on the modern flavour are listed as they are; a
// wide character takes one marked cell.
TEST(TextModern, NamesOfAnyScriptAreListed) {
  const testsupport::Sandbox& server = testsupport::ModernServer();
  const std::string names[] = {"\u010den\u011bk", "\u0438\u0432\u0430\u043d",
                               "\u65e5\u672c", "m\u00fcller"};
  auto drop = [&] {
    for (const std::string& n : names) testsupport::RunSql(server, "drop user if exists '" + n + "'@'h'");
  };
  drop();
  for (const std::string& n : names) testsupport::RunSql(server, "create user '" + n + "'@'h'");
  {
    DovTerminal dov(server);
    TmuxSession& t = dov.Term();
    ASSERT_TRUE(t.WaitForText("m\u00fcller")) << t.Capture();
    const std::string capture = t.WaitStable();
    Screen s(capture);
    std::vector<std::string> rows;
    for (int y = 4; y <= 21; ++y) rows.push_back(s.Text(16, y, 50));
    const auto row = [](const std::string& user) {
      std::string text = " " + user;
      text.append(18 - platform::CharacterCount(text), ' ');
      text += "h";
      text.append(48 - platform::CharacterCount(text) + 2, ' ');
      return text;
    };
    for (const std::string& n : {names[0], names[1], names[3]}) {
      EXPECT_NE(std::find(rows.begin(), rows.end(), row(n)), rows.end()) << n << "\n" << t.Capture();
    }
    // 日本: two placeholder cells in reverse video, the host in its place.
    const std::string marked = "\uFFFD\uFFFD";
    auto it = std::find(rows.begin(), rows.end(), row(marked));
    ASSERT_NE(it, rows.end()) << t.Capture();
    const int y = 4 + static_cast<int>(it - rows.begin());
    EXPECT_TRUE(s.At(17, y).Reverse);
    EXPECT_TRUE(s.At(18, y).Reverse);
    EXPECT_FALSE(s.At(19, y).Reverse);
  }
  drop();
}

// The modern flavour's long names: the list cuts them with a mark and keeps
// a blank between user and host; the delete window cuts them at its edge.
TEST(TextModern, LongNamesAreCutWhereTheyAreShown) {
  const testsupport::Sandbox& server = testsupport::ModernServer();
  const std::string user = "aaaa-a-user-name-of-forty-characters-xyz";
  const std::string host = "a-host-name-of-seventy-characters.example.com.some.more.labels.to.fill";
  ASSERT_EQ(user.size(), 40u);
  ASSERT_EQ(host.size(), 70u);
  auto drop = [&] { testsupport::RunSql(server, "drop user if exists '" + user + "'@'" + host + "'"); };
  drop();
  testsupport::RunSql(server, "create user '" + user + "'@'" + host + "'");
  {
    DovTerminal dov(server);
    TmuxSession& t = dov.Term();
    ASSERT_TRUE(t.WaitFor([](const std::string& c) { return c.find("aaaa-a-user") != std::string::npos; }))
        << t.Capture();
    Screen s(t.WaitStable());
    EXPECT_EQ(s.Text(16, 4, 50), " " + user.substr(0, 15) + "\u2026 " + host.substr(0, 31) + "\u2026");
    EXPECT_EQ(s.Text(66, 4, 1), Glyphs("\xBA")) << "the frame stays";
    t.SendKeys("DC");
    ASSERT_TRUE(t.WaitForText("[delete user]")) << t.Capture();
    s = Screen(t.WaitStable());
    EXPECT_EQ(s.Text(8, 11, 66), "User: " + user + std::string(20, ' '));
    EXPECT_EQ(s.Text(8, 12, 66), "Host: " + host.substr(0, 59) + "\u2026");
    EXPECT_EQ(s.Text(74, 12, 1), Glyphs("\xBA"));
    t.SendKeys("Escape");
    ASSERT_TRUE(t.WaitFor([](const std::string& c) { return c.find("[delete user]") == std::string::npos; }));
  }
  drop();
}

}  // namespace
}  // namespace mainlist
