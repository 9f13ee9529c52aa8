// What the tests of the line editor and the dialogs share: the console's
// cell buffer without a terminal, keys typed into a pipe as a terminal
// sends them (optionally each batch only once the screen shows a text), the
// clipboard's outside world captured, and a session on the legacy sandbox.
#pragma once

#include "app/config.h"
#include "app/field_limits.h"
#include "app/program.h"
#include "app/server_accounts.h"
#include "app/user_table.h"
#include "platform/clipboard.h"
#include "platform/console.h"
#include "platform/console_testing.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/utf8.h"
#include "screen/screen.h"
#include "session/clsMySQL.h"
#include "tests/session/session_fixture.h"
#include "tests/support/sandbox.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace app::edittest {

// The sandboxes keep the servers' default sql_mode: backslashes escape.
inline constexpr clsMySQL::EscapeMode kMode = clsMySQL::EscapeMode::Backslash;

// Keys as an xterm sends them.
inline const std::string kEnter = "\r";
inline const std::string kCtrlEnter = "\n";
inline const std::string kEsc = "\x1b";  // only last in a batch: the keyboard settles it
inline const std::string kBackspace = "\x7f";
inline const std::string kCtrlT = "\x14";
inline const std::string kLeft = "\x1b[D";
inline const std::string kRight = "\x1b[C";
inline const std::string kHome = "\x1b[H";
inline const std::string kEnd = "\x1b[F";
inline const std::string kIns = "\x1b[2~";
inline const std::string kShiftIns = "\x1b[2;2~";
inline const std::string kDel = "\x1b[3~";
inline const std::string kCtrlLeft = "\x1b[1;5D";
inline const std::string kCtrlRight = "\x1b[1;5C";
inline const std::string kCtrlIns = "\x1b[2;5~";
inline const std::string kAltY = "\x1by";
inline const std::string kAltX = "\x1bx";
inline const std::string kAltBackspace = "\x1b\x7f";
inline const std::string kF1 = "\x1bOP";
inline const std::string kUp = "\x1b[A";
inline const std::string kDown = "\x1b[B";
inline const std::string kTab = "\t";
inline const std::string kShiftTab = "\x1b[Z";
inline const std::string kCtrlS = "\x13";
inline const std::string kF2 = "\x1bOQ";
inline const std::string kF5 = "\x1b[15~";
inline const std::string kF6 = "\x1b[17~";
inline const std::string kF7 = "\x1b[18~";
inline const std::string kF8 = "\x1b[19~";
inline const std::string kAltC = "\x1b" "c";
inline const std::string kAltV = "\x1bv";
// A bracketed paste of UTF-8 text (the keyboard delivers it as Shift-Ins).
inline std::string Paste(const std::string& utf8) { return "\x1b[200~" + utf8 + "\x1b[201~"; }

// One batch of keys, typed once the screen shows WaitFor (at once when
// empty), or with Gone once it no longer shows it.
struct KeyBatch {
  std::string WaitFor;
  std::string Keys;
  bool Gone = false;
};

class EditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    platform::TestConsole console;
    console.Output = [](std::string_view) {};
    platform::ResetConsoleForTesting(console);
    platform::ResetKeyboardForTesting(fds_[0], true);
    platform::SetCtrlEnterApart(false);  // as in a terminal that was not asked
    screen::InitScreen();
    screen::CurrentAttr = 0x07;
    Config = AppConfig{};
    Limits = FieldLimits{};
    Accounts = ServerAccounts{};
    logServer_ = nullptr;
    // A terminal that takes OSC 52, whatever this machine's is.
    const char* term = std::getenv("TERM");
    savedTerm_ = term != nullptr ? std::optional<std::string>(term) : std::nullopt;
    setenv("TERM", "xterm-256color", 1);
    platform::ResetClipboardForTesting();
    emitted_.clear();
    toolCopies_.clear();
    toolText_.reset();
    snapshots_.clear();
    platform::ClipboardHooks hooks;
    hooks.Emit = [this](std::string_view s) { emitted_.emplace_back(s); };
    hooks.CopyTool = [this](std::string_view s) { toolCopies_.emplace_back(s); };
    hooks.PasteTool = [this]() { return toolText_; };
    platform::SetClipboardHooksForTesting(hooks);
  }

  void TearDown() override {
    if (typist_.joinable()) typist_.join();
    platform::SetClipboardHooksForTesting({});
    platform::ResetClipboardForTesting();
    platform::ResetKeyboardForTesting(-1, false);
    platform::ResetConsoleForTesting(platform::TestConsole{});
    screen::InitScreen();
    ReleaseUsers();
    CurrentData.reset();
    Session.reset();
    Accounts = ServerAccounts{};
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[0] = fds_[1] = -1;
    if (savedTerm_) {
      setenv("TERM", savedTerm_->c_str(), 1);
    } else {
      unsetenv("TERM");
    }
  }

  // Types Keys now; the input stays open.
  void Type(const std::string& keys) { Write(keys); }

  // Types all Keys now and ends the input: a call that wants more keys than
  // were typed ends the test program instead of waiting for ever.
  void TypeAll(const std::string& keys) {
    Write(keys);
    EndInput();
  }

  // Types the batches from a thread of their own, each once the screen shows
  // its text (within five seconds; otherwise the rest is not typed and the
  // input ends). snapshots_ receives the screen as it was when each batch's
  // text showed; read it after JoinTypist. After an earlier script, the
  // keys come through a fresh input (the earlier one has ended).
  void TypeScript(std::vector<KeyBatch> batches) {
    JoinTypist();
    if (fds_[1] < 0) {
      close(fds_[0]);
      ASSERT_EQ(pipe(fds_), 0);
      platform::ResetKeyboardForTesting(fds_[0], true);
    }
    typist_ = std::thread([this, batches] {
      for (const KeyBatch& b : batches) {
        if (!b.WaitFor.empty()) {
          if (!WaitForScreen(b.WaitFor, b.Gone)) break;
          snapshots_.push_back(ScreenCells());
        }
        Write(b.Keys);
      }
      EndInput();
    });
  }

  // Waits until the typing thread has typed everything (or given up).
  void JoinTypist() {
    if (typist_.joinable()) typist_.join();
  }

  // The whole screen's cells, row by row.
  static std::vector<platform::Cell> ScreenCells() {
    return platform::ReadRect(
        platform::Rect{1, 1, platform::ConsoleWidth(), platform::ConsoleHeight()});
  }
  // Count characters (UTF-8) from absolute (X, Y) of a snapshot.
  static std::string TextAt(const std::vector<platform::Cell>& cells, int x, int y, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) platform::AppendUtf8(s, CellAt(cells, x + i, y).Ch);
    return s;
  }
  static platform::Cell CellAt(const std::vector<platform::Cell>& cells, int x, int y) {
    return cells[static_cast<std::size_t>((y - 1) * platform::ConsoleWidth() + (x - 1))];
  }

  // The whole screen, one text per row (UTF-8).
  static std::vector<std::string> ScreenRows() {
    std::vector<std::string> rows;
    for (int y = 1; y <= platform::ConsoleHeight(); ++y) {
      rows.push_back(platform::ReadChars(1, y, platform::ConsoleWidth()));
    }
    return rows;
  }
  static bool ScreenShows(const std::string& text) {
    for (const std::string& row : ScreenRows()) {
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Waits until the screen shows Text (with Gone: no longer shows it) and
  // then stays unchanged for 50 ms (the program has finished drawing and
  // waits for a key).
  static bool WaitForScreen(const std::string& text, bool gone = false) {
    for (int i = 0; i < 500; ++i) {
      if (ScreenShows(text) != gone) {
        std::vector<platform::Cell> before = ScreenCells();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::vector<platform::Cell> after = ScreenCells();
        if (before == after && ScreenShows(text) != gone) return true;
        continue;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // The legacy sandbox with its classic table as the server made it, a
  // session on it as the program has one, and the position of the end of
  // its general log.
  void OpenLegacy() {
    logServer_ = nullptr;
    testsupport::ResetLegacy(testsupport::LegacyServer());
    Session = clsMySQL::Open(testsupport::LegacyServer());
    ASSERT_TRUE(Session) << "no session on the legacy server";
    ASSERT_TRUE(Session->SelectDatabase("mysql"));
    MarkLog();
  }
  // A session on Server as the program opens one (database `mysql`, the
  // server's accounts learned), logged in as User (the sandbox's login
  // account when empty, without a password), and the position of the end of
  // its general log.
  void OpenAccounts(const testsupport::Sandbox& server, const std::string& user = "") {
    logServer_ = &server;
    Session.reset();
    Session = clsMySQL::OpenAs(server, user.empty() ? server.User : user);
    ASSERT_TRUE(Session) << "no session on the " << server.Flavour << " server";
    ASSERT_TRUE(Session->SelectDatabase("mysql"));
    LearnServerAccounts();
    MarkLog();
  }
  void MarkLog() { logMark_ = testsupport::GeneralLog(LogServer()).size(); }
  // The statements the server of the session (the legacy one unless
  // OpenAccounts named another) received from Session since the last
  // MarkLog, in order (the text of its "Query" lines in the general log).
  std::vector<std::string> StatementsSinceMark() const {
    std::string log = testsupport::GeneralLog(LogServer()).substr(logMark_);
    std::string id = Session ? std::to_string(Session->Connection.ThreadId) : "";
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < log.size()) {
      std::size_t end = log.find('\n', start);
      if (end == std::string::npos) end = log.size();
      std::string line = log.substr(start, end - start);
      std::size_t q = line.find(" Query\t");
      if (q != std::string::npos) {
        std::size_t idStart = line.find_last_of(" \t", q - 1);
        idStart = idStart == std::string::npos ? 0 : idStart + 1;
        if (line.substr(idStart, q - idStart) == id) out.push_back(line.substr(q + 7));
      }
      start = end + 1;
    }
    return out;
  }
  // A statement as the general log shows what the session sent: the lines,
  // each followed by one blank, without the last blank (the log drops
  // trailing blanks).
  static std::string Joined(const std::vector<std::string>& lines) {
    return testsupport::LoggedStatement(lines);
  }

  // Puts copies of Records into slots 1, 2, ... of the table.
  static void FillTable(const std::vector<UserRecord>& records) {
    ReleaseUsers();
    for (const UserRecord& r : records) {
      ++UserCount;
      Users[UserCount] = std::make_unique<UserRecord>(r);
    }
  }

  std::vector<std::string> emitted_;     // raw sequences for the terminal
  std::vector<std::string> toolCopies_;  // texts handed to the desktop's tool
  std::optional<std::string> toolText_;  // what the desktop's tool pastes
  // The screen as it was when each batch's text showed (see TypeScript).
  std::vector<std::vector<platform::Cell>> snapshots_;

 private:
  void Write(const std::string& keys) {
    if (fds_[1] < 0 || keys.empty()) return;
    ssize_t n = write(fds_[1], keys.data(), keys.size());
    (void)n;
  }
  void EndInput() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }
  const testsupport::Sandbox& LogServer() const {
    return logServer_ != nullptr ? *logServer_ : testsupport::LegacyServer();
  }
  int fds_[2] = {-1, -1};
  const testsupport::Sandbox* logServer_ = nullptr;
  std::optional<std::string> savedTerm_;
  std::thread typist_;
  std::size_t logMark_ = 0;
};

using testsupport::SqlText;

// Text N times over.
inline std::string Repeat(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

// The slot of User at Host in the loaded list (FindUser), for a test that
// loaded it there: a failure when it is not.
inline int Loaded(const std::string& host, const std::string& user) {
  const int slot = FindUser(host, user);
  if (slot == 0) ADD_FAILURE() << "not loaded: " << ::testing::PrintToString(user) << "@"
                               << ::testing::PrintToString(host);
  return slot;
}

// Appends a copy of the configured template as a new last slot, as the
// main list's Ins does; its slot.
inline int AddSlot() {
  ++UserCount;
  Users[UserCount] = std::make_unique<UserRecord>(Config.DefaultUser);
  return UserCount;
}

// Text split at its line ends.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

inline UserRecord Record(const std::string& host, const std::string& user,
                         const std::string& password = "") {
  UserRecord r;
  r.Host = host;
  r.User = user;
  r.Password = password;
  return r;
}

}  // namespace app::edittest
