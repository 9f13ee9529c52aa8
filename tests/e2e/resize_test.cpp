// The program in a terminal that changes its size (tmux resize-window): the
// whole picture drawn again from the program's data at the new size, the
// list keeping its highlighted user, every open window at its new centred
// place with its values and cursor, and closing it giving back the screen
// beneath as drawn at that size; below 80 x 25 one line saying so until the
// terminal grows again, keys meanwhile doing nothing but Alt-X. A picture
// after a resize is compared with a fresh start at that size after the same
// keys, the title row (the running clock) apart.
#include "tests/e2e/main_list_fixture.h"

#include "app/help.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <regex>
#include <thread>

namespace mainlist {
namespace {

struct Size {
  int Width;
  int Height;
};

std::string Name(Size s) { return std::to_string(s.Width) + "x" + std::to_string(s.Height); }

const std::string kTooSmall60x20 = "dov needs a terminal of 80x25 or more; this one is 60x20.";

// The title row at width W: the product name and the clock ending in column
// W - 1, nothing else in it (no clock left where the edge was before).
bool TitleRowRight(const std::string& row, int width) {
  static const std::regex title("^ Ulvent +(Sun|Mon|Tue|Wed|Thu|Fri|Sat), [0-9/]+ [0-9]{2}(:|\xC2\xB7)[0-9]{2} $");
  int cells = 0;
  for (char c : row) cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return cells == width && std::regex_match(row, title);
}

// The pane's rows, plain, with their trailing blanks.
std::vector<std::string> PlainRows(const TmuxSession& t) {
  std::vector<std::string> rows;
  for (const auto& row : testsupport::ParseColouredScreen(t.Capture(true))) {
    std::string text;
    for (const CapturedCell& c : row) text += c.Text;
    rows.push_back(text);
  }
  return rows;
}

// The cursor as tmux sees it: "visible x y" (0-based), or "hidden".
std::string Cursor(const TmuxSession& t) {
  std::string c = t.Format("#{cursor_flag} #{cursor_x} #{cursor_y}");
  return c.rfind("0 ", 0) == 0 ? "hidden" : c;
}

// Where two pictures (coloured captures) differ: the first row that does,
// plain and coloured; empty when they do not.
std::string Difference(const std::string& got, const std::string& want) {
  if (got == want) return "";
  auto rows = [](const std::string& capture) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = capture.find('\n', start)) != std::string::npos; start = end + 1) {
      out.push_back(capture.substr(start, end - start));
    }
    out.push_back(capture.substr(start));
    return out;
  };
  std::vector<std::string> g = rows(got), w = rows(want);
  auto plain = [](const std::string& row) {
    std::string text;
    for (const CapturedCell& c : testsupport::ParseColouredRow(row)) text += c.Text;
    return text;
  };
  for (std::size_t y = 0; y < std::max(g.size(), w.size()); ++y) {
    std::string a = y < g.size() ? g[y] : "(none)", b = y < w.size() ? w[y] : "(none)";
    if (a == b) continue;
    return "row " + std::to_string(y + 2) + " differs:\n  got  [" + plain(a) + "]\n  want [" + plain(b) +
           "]\n  got  " + a + "\n  want " + b;
  }
  return "differs";
}

// Got and Want are the same picture; What says which.
void ExpectSame(const std::string& got, const std::string& want, const std::string& what) {
  std::string difference = Difference(got, want);
  EXPECT_TRUE(difference.empty()) << what << ": " << difference;
}

// Waits until the pane shows dov's full screen at Size (the status bar on
// its last row, the title row with the clock at its place) and nothing
// changes any more; the coloured capture then.
std::string PictureAt(const TmuxSession& t, Size size) {
  bool shown = t.WaitFor(
      [&](const std::string&) {
        std::vector<std::string> rows = PlainRows(t);
        return static_cast<int>(rows.size()) == size.Height &&
               rows.back().rfind(" Press F1 for help", 0) == 0 && TitleRowRight(rows.front(), size.Width);
      },
      8000);
  EXPECT_TRUE(shown) << "no full screen at " << Name(size) << ":\n" << t.Capture();
  return t.WaitStable(150);
}

// Waits until the pane shows only the line that says the terminal is too
// small: blank but for it, centred on the middle row.
void ExpectTooSmallLine(const TmuxSession& t) {
  std::vector<std::string> want(20, std::string(60, ' '));
  want[9].replace(1, kTooSmall60x20.size(), kTooSmall60x20);
  bool shown = t.WaitFor([&](const std::string&) { return PlainRows(t) == want; }, 8000);
  EXPECT_TRUE(shown) << t.Capture();
}

class ResizeTest : public LegacyListTest {
 protected:
  // A dov of its own at Size on the table, showing its list with Counter.
  std::unique_ptr<DovTerminal> Start(Size size, const std::string& counter) {
    DovTerminalOptions options;
    options.Width = size.Width;
    options.Height = size.Height;
    auto dov = std::make_unique<DovTerminal>(Server(), options);
    bool shown = dov->Term().WaitFor(
        [&](const std::string& capture) {
          return Screen(capture).Text(size.Width - 7, size.Height, 7) == counter;
        },
        10000, true);
    EXPECT_TRUE(shown) << "counter " << counter << " not shown:\n" << dov->Term().Capture();
    return dov;
  }
};

// ---- The list ----

TEST_F(ResizeTest, TheListKeepsItsUserAndAtHomeEqualsAFreshStart) {
  FillAccounts(NumberedAccounts(60));
  std::unique_ptr<DovTerminal> dov = Start({80, 25}, "001/060");
  TmuxSession& t = dov->Term();
  const std::string home80 = WithoutTitleRow(PictureAt(t, {80, 25}));

  // The last user highlighted: at 132 x 43 the page holds 36 rows and ends
  // with it; back at 80 x 25 the page is the one it was.
  t.SendKeys("End");
  ASSERT_TRUE(t.WaitFor([](const std::string& c) { return Screen(c).Counter() == "060/060"; }, 5000, true));
  const std::string end80 = WithoutTitleRow(PictureAt(t, {80, 25}));
  t.Resize(132, 43);
  {
    Screen s(PictureAt(t, {132, 43}));
    // The list window: frame from (41, 3) to (92, 40), interior rows 4-39.
    EXPECT_EQ(WindowProblem(s, 41, 3, 92, 40, kColors.Normal), "");
    EXPECT_EQ(s.Text(42, 4, 8), " user25 ");
    EXPECT_EQ(s.Text(42, 39, 8), " user60 ");
    EXPECT_EQ(s.WrongAttr(42, 91, 39, kColors.Invers), 0) << "the bar on the last user";
    EXPECT_EQ(s.WrongAttr(42, 91, 38, kColors.Normal), 0);
    EXPECT_EQ(s.Text(125, 43, 7), "060/060");
  }
  t.Resize(80, 25);
  ExpectSame(WithoutTitleRow(PictureAt(t, {80, 25})), end80, "the last user, back at 80x25");

  // A user in the middle: the same page at either size.
  t.SendKeys("Home");
  ASSERT_TRUE(t.WaitFor([](const std::string& c) { return Screen(c).Counter() == "001/060"; }, 5000, true));
  for (int i = 2; i <= 6; ++i) {
    char counter[8];
    std::snprintf(counter, sizeof counter, "%03d/060", i);
    t.SendKeys("Down");
    ASSERT_TRUE(t.WaitFor([&](const std::string& c) { return Screen(c).Counter() == counter; }, 5000, true));
  }
  t.Resize(132, 43);
  {
    Screen s(PictureAt(t, {132, 43}));
    EXPECT_EQ(s.Text(42, 4, 8), " user01 ");
    EXPECT_EQ(s.Text(42, 9, 8), " user06 ");
    EXPECT_EQ(s.WrongAttr(42, 91, 9, kColors.Invers), 0);
    EXPECT_EQ(s.Text(125, 43, 7), "006/060");
  }

  // At Home, the list equals a fresh start at each size.
  t.SendKeys("Home");
  for (Size size : {Size{132, 43}, Size{100, 30}}) {
    SCOPED_TRACE(Name(size));
    t.Resize(size.Width, size.Height);
    ASSERT_TRUE(t.WaitFor(
        [&](const std::string& c) { return Screen(c).Text(size.Width - 7, size.Height, 7) == "001/060"; },
        5000, true));
    const std::string resized = WithoutTitleRow(PictureAt(t, size));
    std::unique_ptr<DovTerminal> fresh = Start(size, "001/060");
    ExpectSame(resized, WithoutTitleRow(PictureAt(fresh->Term(), size)), "at Home, against a fresh start");
  }
  t.Resize(80, 25);
  ExpectSame(WithoutTitleRow(PictureAt(t, {80, 25})), home80, "at Home, back at 80x25");

  // The list goes on working at the new size.
  t.Resize(132, 43);
  PictureAt(t, {132, 43});
  t.SendKeys("PgDn");
  ASSERT_TRUE(t.WaitFor(
      [](const std::string& c) { return Screen(c).Text(125, 43, 7) == "037/060"; }, 5000, true))
      << t.Capture();
}

// ---- Open windows ----

// A window opened by keys (each step waiting for its effect), then taken
// through the sizes: down to 60 x 20 (one line; the key that would close
// the window does nothing) and back (the window as it was, values and
// cursor), up to 132 x 43 (as a fresh start there after the same keys),
// closed there (the screen beneath as a fresh start shows it after the same
// closing key), and back to 80 x 25 (as before the window opened).
using Step = std::function<void(TmuxSession&)>;
struct WindowCase {
  const char* Name;
  std::vector<Step> Before;  // the keys before the window opens
  std::vector<Step> Open;    // the keys that open it and work in it
  std::string Close;         // the key that closes it
  std::string Shows;         // a text the window shows
};

class ResizeWindowTest : public ResizeTest {
 protected:
  void Check(const WindowCase& c) {
    SCOPED_TRACE(c.Name);
    FillAccounts(NumberedAccounts(30));
    std::unique_ptr<DovTerminal> dov = Start({80, 25}, "001/030");
    TmuxSession& t = dov->Term();
    for (const Step& step : c.Before) step(t);
    const std::string beneath80 = WithoutTitleRow(PictureAt(t, {80, 25}));
    for (const Step& step : c.Open) step(t);
    ASSERT_TRUE(t.WaitForText(c.Shows)) << t.Capture();
    const std::string open80 = WithoutTitleRow(PictureAt(t, {80, 25}));
    const std::string cursor80 = Cursor(t);

    t.Resize(60, 20);
    ExpectTooSmallLine(t);
    t.SendKeys(c.Close);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // a clock second too
    ExpectTooSmallLine(t);
    t.Resize(80, 25);
    ExpectSame(WithoutTitleRow(PictureAt(t, {80, 25})), open80, "back from 60x20");
    EXPECT_EQ(Cursor(t), cursor80);

    t.Resize(132, 43);
    const std::string big = WithoutTitleRow(PictureAt(t, {132, 43}));
    std::unique_ptr<DovTerminal> fresh = Start({132, 43}, "001/030");
    TmuxSession& f = fresh->Term();
    for (const Step& step : c.Before) step(f);
    for (const Step& step : c.Open) step(f);
    ASSERT_TRUE(f.WaitForText(c.Shows)) << f.Capture();
    ExpectSame(big, WithoutTitleRow(PictureAt(f, {132, 43})), "at 132x43");
    EXPECT_EQ(Cursor(t), Cursor(f));

    for (TmuxSession* s : {&t, &f}) {
      s->SendKeys(c.Close);
      EXPECT_TRUE(s->WaitFor([&](const std::string& capture) { return capture.find(c.Shows) == std::string::npos; }))
          << s->Capture();
    }
    ExpectSame(WithoutTitleRow(PictureAt(t, {132, 43})), WithoutTitleRow(PictureAt(f, {132, 43})),
               "closed at 132x43");
    EXPECT_EQ(Cursor(t), Cursor(f));

    t.Resize(80, 25);
    ExpectSame(WithoutTitleRow(PictureAt(t, {80, 25})), beneath80, "closed, back at 80x25");
  }
};

// Sends Key (tmux name) and waits until Text shows.
std::function<void(TmuxSession&)> KeyShowing(std::string key, std::string text) {
  return [key, text](TmuxSession& t) {
    t.SendKeys(key);
    ASSERT_TRUE(t.WaitForText(text)) << key << ":\n" << t.Capture();
  };
}

// Types Text into the field being edited and waits until Shown shows.
std::function<void(TmuxSession&)> Typing(std::string text, std::string shown) {
  return [text, shown](TmuxSession& t) {
    t.SendLiteral(text);
    ASSERT_TRUE(t.WaitForText(shown)) << t.Capture();
  };
}

TEST_F(ResizeWindowTest, HelpWindow) {
  Check({"help", {}, {KeyShowing("F1", app::VersionLine())}, "Enter", app::VersionLine()});
}

// A new account: the host typed, the user name being typed, the cursor
// behind it.
TEST_F(ResizeWindowTest, DialogWithItsFieldValuesAndCursor) {
  Check({"dialog",
         {},
         {KeyShowing("IC", kHelpLine), Typing("db.example.org", "db.example.org"), KeyShowing("Tab", kHelpLine),
          Typing("bob", "User bob")},
         "Escape",
         kHelpLine});
}

// A host longer than its field: the value scrolled with the cursor, which
// stands inside it.
TEST_F(ResizeWindowTest, DialogWithALongValueScrolledInItsField) {
  std::string host;
  for (int i = 0; i < 8; ++i) host += "host" + std::to_string(i) + "-long.";
  host += "example.org";  // 83 characters in a field of 60
  Check({"long field",
         {},
         {KeyShowing("IC", kHelpLine), Typing(host, "example.org"),
          [](TmuxSession& t) {
            t.SendKeys({"Left", "Left", "Left", "Left", "Left"});
            t.WaitStable(150);
          }},
         "Escape",
         kHelpLine});
}

// An existing account with a privilege being set: the Y/N field as edited.
TEST_F(ResizeWindowTest, DialogInAYesNoField) {
  Check({"yes/no field",
         {KeyShowing("Down", "002/030")},
         {KeyShowing("Enter", kHelpLine), KeyShowing("Tab", kHelpLine), KeyShowing("y", "[Y] Select")},
         "Escape",
         kHelpLine});
}

// The help opened from a text field of the dialog: three windows; closing
// the help leaves the dialog with the field being edited.
TEST_F(ResizeWindowTest, HelpOverTheDialog) {
  Check({"help over the dialog",
         {KeyShowing("IC", kHelpLine), Typing("db.example.org", "db.example.org")},
         {KeyShowing("F1", app::VersionLine())},
         "Enter",
         app::VersionLine()});
}

// An error box over the dialog; closing it leaves the dialog.
TEST_F(ResizeWindowTest, ErrorBoxOverTheDialog) {
  Check({"error box",
         {KeyShowing("IC", kHelpLine)},
         {KeyShowing("C-s", "Please enter \xC2\xBBHost\xC2\xAB and \xC2\xBBUser\xC2\xAB")},
         "Enter",
         "Please enter"});
}

TEST_F(ResizeWindowTest, DeleteWindow) {
  Check({"delete window",
         {KeyShowing("Down", "002/030")},
         {KeyShowing("DC", "[delete user]")},
         "n",
         "[delete user]"});
}

// ---- Too small ----

// While the terminal is too small, Alt-X quits wherever the program is: the
// dialog is left as with Esc (nothing reaches the server), the terminal is
// given back, exit code 0.
TEST_F(ResizeTest, AltXQuitsWhileTheTerminalIsTooSmall) {
  FillAccounts(NumberedAccounts(3));
  std::unique_ptr<DovTerminal> dov = Start({80, 25}, "001/003");
  TmuxSession& t = dov->Term();
  t.SendKeys("IC");
  ASSERT_TRUE(t.WaitForText(kHelpLine));
  t.SendLiteral("new.example.org");
  t.SendKeys("C-s");  // saving needs a user name: an error box
  ASSERT_TRUE(t.WaitForText("Please enter"));
  t.Resize(60, 20);
  ExpectTooSmallLine(t);
  t.SendKeys({"Enter", "Escape", "y"});  // nothing
  ExpectTooSmallLine(t);
  // Read after them, Alt-X ends the program: by then they were taken (and
  // did nothing, as the exit status and the table show).
  t.SendKeys("M-x");
  EXPECT_EQ(dov->WaitExit(), 0);
  EXPECT_EQ(t.Format("#{alternate_on}"), "0");
  EXPECT_NE(t.Capture().find("connecting to db"), std::string::npos) << "the terminal's own screen is back";
  EXPECT_EQ(testsupport::RunSql(Server(), "SELECT COUNT(*) FROM mysql.user"), "3\n");
}

}  // namespace
}  // namespace mainlist
