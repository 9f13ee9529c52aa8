// The running clock in the title bar, in a real terminal: weekday, date and
// time ending in column 79, the separator blinking once a second, and the
// clock going on while a window is open over the list.
#include "tests/e2e/main_list_fixture.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <set>
#include <thread>

namespace mainlist {
namespace {

using ClockTest = LegacyListTest;

// The clock's text as the C locale's conventions give it (the terminal's
// environment has no other) for the seconds around now, with both
// separators: "Wed, 12/16/26 07:05" and "Wed, 12/16/26 07·05".
std::set<std::string> ClockTextsAroundNow() {
  std::set<std::string> texts;
  std::time_t now = std::time(nullptr);
  for (std::time_t t = now - 3; t <= now + 1; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    char head[64], minutes[8];
    std::strftime(head, sizeof head, "%a, %m/%d/", &local);
    std::snprintf(head + std::strlen(head), 16, "%02d %02d", local.tm_year % 100, local.tm_hour);
    std::snprintf(minutes, sizeof minutes, "%02d", local.tm_min);
    texts.insert(std::string(head) + ":" + minutes);
    texts.insert(std::string(head) + Glyphs("\xFA") + minutes);
  }
  return texts;
}

// The clock as shown: columns 61 to 79 of the title row.
std::string ShownClock(const Screen& s) { return s.Text(61, 1, 19); }

// Watches the separator (column 77) for up to TimeoutMs and returns the
// forms seen.
std::set<std::string> SeparatorsSeen(TmuxSession& t, int timeoutMs) {
  std::set<std::string> seen;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline && seen.size() < 2) {
    // Blank until the clock's first drawing that the main screen did not
    // cover (the next second at the latest).
    std::string cell = Screen(t.Capture(true)).Text(77, 1, 1);
    if (cell != " ") seen.insert(cell);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return seen;
}

TEST_F(ClockTest, DateAndTimeEndInColumn79AndTheSeparatorBlinks) {
  FillAccounts(NumberedAccounts(2));
  TmuxSession& t = StartDov("001/002");
  // The first drawing may be covered by the main screen; the next second
  // brings it back.
  ASSERT_TRUE(t.WaitFor([](const std::string& c) { return ShownClock(Screen(c)).rfind("   ", 0) != 0; },
                        3000, true))
      << t.Capture();
  Screen s(t.Capture(true));
  std::set<std::string> expected = ClockTextsAroundNow();
  EXPECT_TRUE(expected.count(ShownClock(s)) == 1) << "clock shows \"" << ShownClock(s) << "\"";
  EXPECT_EQ(s.Text(55, 1, 6), std::string(6, ' '));
  EXPECT_EQ(s.At(80, 1).Text, " ");
  EXPECT_EQ(s.WrongAttr(55, 80, 1, kColors.Normal), 0);

  std::set<std::string> seen = SeparatorsSeen(t, 3500);
  EXPECT_EQ(seen, (std::set<std::string>{":", Glyphs("\xFA")}));
}

TEST_F(ClockTest, RunsOnWhileTheHelpIsOpenWithoutTouchingIt) {
  FillAccounts(NumberedAccounts(2));
  TmuxSession& t = StartDov("001/002");
  t.SendKeys("F1");
  ASSERT_TRUE(t.WaitForText("[Help]")) << t.Capture();
  std::string help = WithoutTitleRow(t.WaitStable());
  std::set<std::string> seen = SeparatorsSeen(t, 3500);
  EXPECT_EQ(seen, (std::set<std::string>{":", Glyphs("\xFA")}));
  // Only the clock's cells changed meanwhile; the cursor stayed hidden.
  EXPECT_EQ(WithoutTitleRow(t.Capture(true)), help);
  EXPECT_EQ(t.Format("#{cursor_flag}"), "0");
  Screen s(t.Capture(true));
  EXPECT_EQ(ClockTextsAroundNow().count(ShownClock(s)), 1u) << ShownClock(s);
}

}  // namespace
}  // namespace mainlist
