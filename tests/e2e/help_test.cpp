// The help window over the main list in a real terminal: its frame, every
// key with its meaning, the texts, the build's version, the colours, and
// the screen given back exactly when it closes.
#include "tests/e2e/main_list_fixture.h"

#include "app/help.h"
#include "app/version.h"

#include <utility>
#include <vector>

namespace mainlist {
namespace {

using HelpWindowTest = LegacyListTest;

// Interior cell (X, Y) of the help window on a screen of 80 x 25: the frame
// spans columns 2-79 and rows 2-23, below the title row with the clock.
int HelpX(int x) { return 2 + x; }
int HelpY(int y) { return 2 + y; }

TEST_F(HelpWindowTest, F1ShowsEveryKeyAndEnterClosesItConsumed) {
  FillAccounts(NumberedAccounts(5));
  TmuxSession& t = StartDov("001/005");
  std::string before = WithoutTitleRow(t.WaitStable());

  t.SendKeys("F1");
  ASSERT_TRUE(t.WaitForText(app::VersionLine())) << t.Capture();
  Screen s(t.WaitStable());

  // The frame with its title centred on the top border, in Help, and its
  // shadow: column 80 from row 3, row 24 from column 3.
  EXPECT_EQ(WindowProblem(s, 2, 2, 79, 23, kColors.Help, "[Help]"), "");
  EXPECT_EQ(s.Text(1, 1, 8), " Ulvent ") << "the title row stays visible";

  // Three columns of keys: the keys in HelpHi, their meaning in Help.
  struct Column {
    int KeyX, MeaningX;
    std::string Title;
    std::vector<std::pair<std::string, std::string>> Lines;
  };
  const Column columns[] = {
      {2, 12, "In the list:",
       {{"\u2191 \u2193", "select"}, {"PgUp PgDn", "page"}, {"Home End", "first, last"},
        {"Enter", "edit user"}, {"Ins", "add new user"}, {"Del", "delete user"},
        {"Alt-X", "quit program"}}},
      {26, 38, "In the dialog:",
       {{"Enter Tab \u2193", "next field"}, {"Shift-Tab \u2191", "field before"},
        {"Ctrl-S F2", "save"}, {"Esc", "cancel"}, {"Y N Space", "yes, no, flip"},
        {"F5", "All YES"}, {"F6", "All NO"}, {"F7", "Invert"}, {"F8", "Default user"}}},
      {53, 63, "In a text field:",
       {{"\u2190 \u2192", "move"}, {"Home End", "start, end"}, {"Ctrl-\u2190 \u2192", "word by word"},
        {"Ins", "overwrite"}, {"Del", "delete"}, {"Backspace", "delete left"},
        {"Ctrl-T", "delete word"}, {"Alt-Y", "blank field"}, {"Alt-Bksp", "undo field"},
        {"Ctrl-Ins", "copy (Alt-C)"}, {"Shift-Ins", "paste (Alt-V)"}}},
  };
  auto cells = [](const std::string& text) {
    int n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
  };
  for (const Column& c : columns) {
    SCOPED_TRACE(c.Title);
    EXPECT_EQ(s.Text(HelpX(c.KeyX), HelpY(1), cells(c.Title)), c.Title);
    int row = 2;
    for (const auto& [key, meaning] : c.Lines) {
      SCOPED_TRACE(meaning);
      EXPECT_EQ(s.Text(HelpX(c.KeyX), HelpY(row), cells(key)), key);
      EXPECT_EQ(s.WrongAttr(HelpX(c.KeyX), HelpX(c.KeyX + cells(key) - 1), HelpY(row), kColors.HelpHi), 0);
      EXPECT_EQ(s.Text(HelpX(c.MeaningX), HelpY(row), cells(meaning) + 1), meaning + " ");
      EXPECT_TRUE(s.HasAttr(HelpX(c.MeaningX), HelpY(row), kColors.Help));
      ++row;
    }
    EXPECT_EQ(s.Text(HelpX(c.KeyX), HelpY(row), 8), std::string(8, ' '));
  }
  // The help keys across the window, the texts, the version of this build.
  EXPECT_EQ(s.Text(HelpX(2), HelpY(14), 4), "F1 ?");
  EXPECT_EQ(s.WrongAttr(HelpX(2), HelpX(5), HelpY(14), kColors.HelpHi), 0);
  EXPECT_NE(s.Text(HelpX(7), HelpY(14), 64).find("? only in a Y/N field"), std::string::npos);
  const std::string row16 = "To get the latest information or help about this product";
  EXPECT_EQ(s.Text(HelpX(1), HelpY(16), 58), " " + row16 + " ");
  std::string pointer = s.Text(HelpX(1), HelpY(17), 76) + s.Text(HelpX(1), HelpY(18), 76);
  EXPECT_NE(pointer.find("README"), std::string::npos) << pointer;
  EXPECT_NE(pointer.find("issue tracker"), std::string::npos) << pointer;
  const std::string version = app::VersionLine();
  EXPECT_EQ(s.Text(HelpX(1), HelpY(20), cells(version) + 2), " " + version + " ");
  EXPECT_EQ(version.rfind("Version " + std::string(app::kVersion) + ", 20", 0), 0u) << version;
  for (int row : {13, 15, 19}) EXPECT_EQ(s.Text(HelpX(1), HelpY(row), 76), std::string(76, ' ')) << row;
  for (int row = 16; row <= 20; ++row) {
    EXPECT_EQ(s.WrongAttr(HelpX(1), HelpX(76), HelpY(row), kColors.Help), 0);
  }

  // Enter closes the help and is consumed: no dialog opens, the screen is
  // exactly as before, bar and counter included.
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitFor([&](const std::string& c) { return WithoutTitleRow(c) == before; }, 5000,
                        true))
      << t.Capture();
  EXPECT_EQ(WithoutTitleRow(t.WaitStable(300)), before);
}

TEST_F(HelpWindowTest, F1WhileTheHelpShowsClosesItAndDoesNotOpenItAgain) {
  FillAccounts(NumberedAccounts(20));
  TmuxSession& t = StartDov("001/020");
  // From a scrolled position, so that the list beneath is not the first page.
  for (int n = 2; n <= 19; ++n) {
    char counter[16];
    std::snprintf(counter, sizeof counter, "%03d/020", n);
    KeyThenCounter("Down", counter);
  }
  std::string before = WithoutTitleRow(t.WaitStable());
  t.SendKeys("F1");
  ASSERT_TRUE(t.WaitForText("[Help]")) << t.Capture();
  t.SendKeys("F1");
  ASSERT_TRUE(t.WaitFor([&](const std::string& c) { return WithoutTitleRow(c) == before; }, 5000,
                        true))
      << t.Capture();
  EXPECT_EQ(WithoutTitleRow(t.WaitStable(300)), before);
  // The list goes on from where it was.
  Screen s = KeyThenCounter("Up", "018/020");
  EXPECT_EQ(s.Text(17, 20, 6), "user18");
}

}  // namespace
}  // namespace mainlist
