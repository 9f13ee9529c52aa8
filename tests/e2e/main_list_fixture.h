// Shared by the tests of the main screen, the clock and the help window: the
// legacy sandbox's table `user` filled with known accounts, dov started on it
// in tmux, and the screen read back cell by cell with its colours.
#pragma once

#include "app/config.h"
#include "platform/cp437.h"
#include "tests/support/dov_terminal.h"
#include "tests/support/sandbox.h"
#include "tests/support/tmux.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mainlist {

using testsupport::CapturedCell;
using testsupport::DovTerminal;
using testsupport::DovTerminalOptions;
using testsupport::SqlText;
using testsupport::TmuxSession;

// The default colours of dov.cfg (the configuration's tests pin their
// values), and the shadow's, which no setting changes.
inline constexpr app::ColorScheme kColors{};
inline constexpr int kShadow = 0x07;

// Ctrl-Enter as xterm's modifyOtherKeys and as the kitty protocol send it.
inline const std::string kCtrlEnterXterm = "\x1b[27;5;13~";
inline const std::string kCtrlEnterKitty = "\x1b[13;5u";

// The edit dialog's help line as dov shows it in tmux, which does not say
// that it reports Ctrl-Enter apart from Enter: Ctrl-S is the save key named.
inline const std::string kHelpLine = "Enter = next field, Esc = cancel, Ctrl-S = save";

// The glyphs of code page 437 codes, as the terminal shows them (UTF-8).
inline std::string Glyphs(std::string_view cp437) { return platform::Cp437Text(cp437); }

struct Account {
  std::string User;
  std::string Host;
};

// N accounts named Prefix with a number of Digits digits, all at localhost,
// in the order the program sorts them.
inline std::vector<Account> NumberedAccounts(int n, const std::string& prefix = "user",
                                             int digits = 2) {
  std::vector<Account> accounts;
  for (int i = 1; i <= n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%0*d", prefix.c_str(), digits, i);
    accounts.push_back({name, "localhost"});
  }
  return accounts;
}

// The text of a list row for User at Host (or what shows in the host's
// place), Width interior columns from the first: a blank, the user in 17
// columns, the host.
inline std::string RowText(const std::string& user, const std::string& host, std::size_t width = 50) {
  std::string text = " " + user;
  text.resize(18, ' ');
  text += host;
  text.resize(width, ' ');
  return text;
}

// A coloured capture of the pane, read by cell; coordinates 1-based, column
// first, as the program counts them.
class Screen {
 public:
  explicit Screen(const std::string& capture)
      : rows_(testsupport::ParseColouredScreen(capture)) {}
  const CapturedCell& At(int x, int y) const {
    static const CapturedCell kNone{"", -2, -2};
    if (y < 1 || y > static_cast<int>(rows_.size())) return kNone;
    const auto& row = rows_[static_cast<std::size_t>(y - 1)];
    if (x < 1 || x > static_cast<int>(row.size())) return kNone;
    return row[static_cast<std::size_t>(x - 1)];
  }
  // Count cells' text from (X, Y).
  std::string Text(int x, int y, int count) const {
    std::string s;
    for (int i = 0; i < count; ++i) s += At(x + i, y).Text;
    return s;
  }
  bool HasAttr(int x, int y, int attr) const {
    const CapturedCell& c = At(x, y);
    return c.Fg == testsupport::AnsiForeground(attr) && c.Bg == testsupport::AnsiBackground(attr);
  }
  // The first column from X1 to X2 of row Y whose colours are not those of
  // Attr, or 0 when all are.
  int WrongAttr(int x1, int x2, int y, int attr) const {
    for (int x = x1; x <= x2; ++x) {
      if (!HasAttr(x, y, attr)) return x;
    }
    return 0;
  }
  // The first row from Y1 to Y2 of column X whose colours are not those of
  // Attr, or 0.
  int WrongAttrInColumn(int x, int y1, int y2, int attr) const {
    for (int y = y1; y <= y2; ++y) {
      if (!HasAttr(x, y, attr)) return y;
    }
    return 0;
  }
  // The position counter of a screen of 80 x 25.
  std::string Counter() const { return Text(73, 25, 7); }

 private:
  std::vector<std::vector<CapturedCell>> rows_;
};

// What is wrong with a window as the screen layer opens it: the double-line
// frame from (X1, Y1) to (X2, Y2) in Attr, Title centred on its top border,
// and the shadow in the column to its right and the row below it. Empty when
// nothing is.
inline std::string WindowProblem(const Screen& s, int x1, int y1, int x2, int y2, int attr,
                                 const std::string& title = "") {
  const int width = x2 - x1 + 1;
  const int titleX = x1 + (x2 - x1) / 2 - static_cast<int>(title.size()) / 2;
  std::string top, bottom;
  for (int x = x1; x <= x2; ++x) {
    const char* corner = x == x1 ? "\xC9" : x == x2 ? "\xBB" : nullptr;
    int t = x - titleX;
    if (corner != nullptr) top += Glyphs(corner);
    else if (t >= 0 && t < static_cast<int>(title.size())) top += title[static_cast<std::size_t>(t)];
    else top += Glyphs("\xCD");
    bottom += Glyphs(x == x1 ? "\xC8" : x == x2 ? "\xBC" : "\xCD");
  }
  std::string problems;
  auto check = [&](bool ok, const std::string& what) {
    if (!ok) problems += what + "; ";
  };
  check(s.Text(x1, y1, width) == top, "top border and title");
  check(s.Text(x1, y2, width) == bottom, "bottom border");
  for (int y = y1 + 1; y < y2; ++y) {
    check(s.At(x1, y).Text == Glyphs("\xBA") && s.At(x2, y).Text == Glyphs("\xBA"),
          "side borders on row " + std::to_string(y));
  }
  check(s.WrongAttr(x1, x2, y1, attr) == 0 && s.WrongAttr(x1, x2, y2, attr) == 0 &&
            s.WrongAttrInColumn(x1, y1, y2, attr) == 0 &&
            s.WrongAttrInColumn(x2, y1, y2, attr) == 0,
        "frame colours");
  check(s.WrongAttrInColumn(x2 + 1, y1 + 1, y2 + 1, kShadow) == 0 &&
            s.WrongAttr(x1 + 1, x2 + 1, y2 + 1, kShadow) == 0,
        "shadow colours");
  return problems;
}

// A capture with its first row (the running clock) left out, for comparing
// the screen before and after something.
inline std::string WithoutTitleRow(const std::string& capture) {
  std::size_t end = capture.find('\n');
  return end == std::string::npos ? std::string() : capture.substr(end + 1);
}

// After dov ended: the terminal shows its own screen again (the alternate
// screen left, the program's picture gone): Rows from the top, in the
// terminal's own colours, and blank rows below them. Empty when so, else
// what is wrong.
inline std::string OwnScreenProblem(const TmuxSession& t, const std::vector<std::string>& rows) {
  std::string problems;
  if (t.Format("#{alternate_on}") != "0") problems += "still on the alternate screen; ";
  std::vector<std::string> plain = t.CaptureLines();
  std::vector<std::vector<CapturedCell>> cells = testsupport::ParseColouredScreen(t.Capture(true));
  for (std::size_t y = 0; y < plain.size(); ++y) {
    std::string want = y < rows.size() ? rows[y] : "";
    if (plain[y] != want) problems += "row " + std::to_string(y + 1) + " is [" + plain[y] + "]; ";
    if (y >= cells.size()) continue;
    for (const CapturedCell& c : cells[y]) {
      if (c.Fg != -1 || c.Bg != -1) {
        problems += "row " + std::to_string(y + 1) + " has colours; ";
        break;
      }
    }
  }
  return problems;
}

// Tests that fill the legacy server's table `user` with their own accounts.
// The table is put back from the server's real accounts before and after
// each test (before too, in case an earlier run stopped half-way).
// A tmux key sent, or a text typed, once the screen has settled: the
// program discards keys typed while it is busy.
inline void SettledKey(TmuxSession& t, const std::string& key) {
  t.WaitStable();
  t.SendKeys(key);
}
inline void SettledText(TmuxSession& t, const std::string& text) {
  t.WaitStable();
  t.SendLiteral(text);
}

class LegacyListTest : public ::testing::Test {
 protected:
  static const testsupport::Sandbox& Server() { return testsupport::LegacyServer(); }
  void SetUp() override { testsupport::ResetLegacy(Server()); }
  void TearDown() override {
    term_.reset();
    testsupport::ResetLegacy(Server());
  }

  // The table holds exactly Accounts (in any order; the program sorts).
  void FillAccounts(const std::vector<Account>& accounts) {
    std::string sql = "DELETE FROM user;";
    if (!accounts.empty()) {
      sql += "INSERT INTO user (Host, User) VALUES ";
      for (std::size_t i = 0; i < accounts.size(); ++i) {
        if (i > 0) sql += ",";
        sql += "(" + SqlText(accounts[i].Host) + "," + SqlText(accounts[i].User) + ")";
      }
      sql += ";";
    }
    testsupport::RunSql(Server(), sql);
  }

  // Starts dov on the table and waits until the list and its counter show.
  TmuxSession& StartDov(const std::string& counter, const DovTerminalOptions& options = {}) {
    term_ = std::make_unique<DovTerminal>(Server(), options);
    bool shown = term_->Term().WaitFor(
        [&](const std::string& capture) { return Screen(capture).Counter() == counter; }, 10000,
        true);
    EXPECT_TRUE(shown) << "counter " << counter << " not shown:\n" << term_->Term().Capture();
    return term_->Term();
  }
  DovTerminal& Dov() { return *term_; }

  // Sends Key and waits until the counter reads Counter; the screen then.
  // (The loop writes the counter after the bar, so a screen that shows the
  // new counter shows the bar where it now is.)
  Screen KeyThenCounter(const std::string& key, const std::string& counter) {
    TmuxSession& t = term_->Term();
    t.SendKeys(key);
    std::string shownCapture;
    bool shown = t.WaitFor(
        [&](const std::string& capture) {
          shownCapture = capture;
          return Screen(capture).Counter() == counter;
        },
        5000, true);
    EXPECT_TRUE(shown) << "after " << key << ", counter " << counter << " not shown:\n"
                       << t.Capture();
    return Screen(shownCapture);
  }

  // Sends Key, which must change nothing below the title row.
  void KeyChangesNothing(const std::string& key) {
    TmuxSession& t = term_->Term();
    std::string before = WithoutTitleRow(t.WaitStable());
    t.SendKeys(key);
    std::string after = WithoutTitleRow(t.WaitStable(300));
    EXPECT_EQ(after, before) << "key " << key << " changed the screen:\n" << t.Capture();
  }

 private:
  std::unique_ptr<DovTerminal> term_;
};

}  // namespace mainlist
