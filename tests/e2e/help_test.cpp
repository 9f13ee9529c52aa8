// The help window over the main list in a real terminal: its frame, texts
// and colours, and the screen given back exactly when it closes.
#include "tests/e2e/main_list_fixture.h"

namespace mainlist {
namespace {

using HelpWindowTest = LegacyListTest;

// Interior cell (X, Y) of the help window on a screen of 80 x 25: the frame
// spans columns 10-70 and rows 6-18.
int HelpX(int x) { return 10 + x; }
int HelpY(int y) { return 6 + y; }

TEST_F(HelpWindowTest, F1ShowsTheHelpAndEnterClosesItConsumed) {
  FillAccounts(NumberedAccounts(5));
  TmuxSession& t = StartDov("001/005");
  std::string before = WithoutTitleRow(t.WaitStable());

  t.SendKeys("F1");
  ASSERT_TRUE(t.WaitForText("Version 0.3, 2001-04-04")) << t.Capture();
  Screen s(t.WaitStable());

  // The frame with its title centred on the top border, in Help, and its
  // shadow: column 71 from row 7, row 19 from column 11.
  EXPECT_EQ(WindowProblem(s, 10, 6, 70, 18, kHelp, "[Help]"), "");

  // The keys in HelpHi at column 2, their meaning in Help at column 9.
  const struct {
    int Row;
    std::string Key;
    std::string Meaning;
  } keys[] = {
      {1, Glyphs("\x18\x19"), "select"},  {2, "Enter", "edit user"},
      {3, "Del", "delete user"},          {4, "Ins", "add new user"},
      {5, "Alt-X", "quit program"},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.Meaning);
    int keyLength = k.Row == 1 ? 2 : static_cast<int>(k.Key.size());
    EXPECT_EQ(s.Text(HelpX(2), HelpY(k.Row), keyLength), k.Key);
    EXPECT_EQ(s.WrongAttr(HelpX(2), HelpX(1 + keyLength), HelpY(k.Row), kHelpHi), 0);
    EXPECT_EQ(s.Text(HelpX(9), HelpY(k.Row), static_cast<int>(k.Meaning.size()) + 1),
              k.Meaning + " ");
    EXPECT_EQ(s.WrongAttr(HelpX(9), HelpX(59), HelpY(k.Row), kHelp), 0);
    EXPECT_EQ(s.Text(HelpX(1), HelpY(k.Row), 1), " ");
  }
  const std::string row7 = "To get the latest information or help about this product";
  EXPECT_EQ(s.Text(HelpX(1), HelpY(7), 58), " " + row7 + " ");
  EXPECT_EQ(s.Text(HelpX(1), HelpY(11), 25), " Version 0.3, 2001-04-04 ");
  // Rows 8 and 9 point to the project's own README and issue tracker.
  std::string pointer = s.Text(HelpX(1), HelpY(8), 59) + s.Text(HelpX(1), HelpY(9), 59);
  EXPECT_NE(pointer.find("README"), std::string::npos) << pointer;
  EXPECT_NE(pointer.find("issue tracker"), std::string::npos) << pointer;
  // Rows 6 and 10 are empty; every text row is in Help past its key.
  EXPECT_EQ(s.Text(HelpX(1), HelpY(6), 59), std::string(59, ' '));
  EXPECT_EQ(s.Text(HelpX(1), HelpY(10), 59), std::string(59, ' '));
  for (int row : {6, 7, 8, 9, 10, 11}) EXPECT_EQ(s.WrongAttr(HelpX(1), HelpX(59), HelpY(row), kHelp), 0);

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
