/*
 * Runs the program from start to shut-down: MainSequence calls each step in a fixed order (console
 * and screen, configuration, connection, account kind, user table, clock thread, list loop, then
 * clock stop and clean-up). Session and ClockStopped are the state shared with the other parts and
 * with the clock thread. QuitNow takes the same stop and clean-up path from the screen's quit
 * handler, then exits. ErrorBox lays its lines out to the screen's size, paints them through a
 * painter and blocks in WaitForKey until a key comes.
 */
#include "app/program.h"

#include "app/config.h"
#include "app/framed.h"
#include "app/main_list.h"
#include "app/server_accounts.h"
#include "app/user_table.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/safe_text.h"
#include "screen/screen.h"
#include "session/clsMySQL.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

namespace app {

std::unique_ptr<clsMySQL::MySQL> Session;
// Starts true, so that the first StartClock gets past its guard; both StartClock and StopClock do
// nothing when called twice.
std::atomic<bool> ClockStopped{true};

namespace {

constexpr int kClockStackSize = 16384;
screen::ThreadId clockThread{};

}  // namespace

clsMySQL::LiteralRules SessionLiterals() {
  return Session ? Session->Literals() : clsMySQL::LiteralRules{};
}

void WriteLine(std::string_view text) {
  screen::WriteText(text);
  screen::WriteText("\r\n");
}

int MainSequence(const std::string& configFile) {
  platform::StartConsole();
  screen::InitScreen();
  // Each run starts with no clock, an empty table and no result, whatever a run before left.
  ClockStopped = true;
  UserCount = 0;
  CurrentData.reset();
  ReadConfig(configFile);
  if (!ConnectServer()) return 1;
  LearnServerAccounts();
  LoadUsers();
  StartClock();
  // Set only once the table is loaded and the clock runs, so QuitNow always has both to stop and
  // release.
  screen::SetQuitHandler(QuitNow);
  MainLoop();
  StopClock();
  CleanUp();
  return 0;
}

bool ConnectServer() {
  WriteLine("connecting to mysqld at " + Framed(platform::SafeText(Config.Host)));
  std::string failure;
  Session = clsMySQL::MySQL::Create(Config.Host, Config.User, Config.Password, Config.Port,
                                    Config.SocketPath, &failure, SecurityFromConfig(Config));
  if (!Session) {
    WriteLine("Unable to open MySQL session.");
    WriteLine(platform::SafeText(failure));
    return false;
  }
  WriteLine("connecting to db »mysql«");
  if (Session->SelectDatabase("mysql")) return true;
  WriteLine("Cannot connect to database »mysql«");
  WriteLine(platform::SafeText(Session->ErrorMessage("MySQL:%d %s")));
  platform::ExitProgram(1);
}

void StartClock() {
  if (!ClockStopped) return;
  // Cleared before the thread starts: the thread polls it and would otherwise end at once.
  ClockStopped = false;
  clockThread = screen::StartThread(ClockThread, kClockStackSize, nullptr);
}

void StopClock() {
  if (ClockStopped) return;
  // Set before waiting: the thread ends when it sees it, so WaitThread can return.
  ClockStopped = true;
  screen::WaitThread(clockThread);
}

void CleanUp() {
  ReleaseUsers();
  CurrentData.reset();
  Session.reset();
  screen::CloseAllWindows();
  // The terminal's own screen comes back as it was, in its own colours.
  platform::RestoreConsole();
}

void QuitNow() {
  StopClock();
  CleanUp();
  platform::ExitProgram(0);
}

void WaitForKey() {
  if (!platform::InputIsTerminal()) return;
  while (screen::KeyAvailable()) screen::GetKey();
  while (!screen::KeyAvailable()) {
    // A terminal that went away (its hang-up ignored) sends no key ever.
    if (platform::InputEnded()) platform::ExitProgram(1);
    // Polls every 30 ms rather than blocking, so the end of input is noticed.
    platform::SleepMs(30);
  }
  while (screen::KeyAvailable()) screen::GetKey();
}

// For example, 20 cells give 36; 40 cells give 43.
int ErrorBoxWidth(int cells) { return cells > 34 ? cells + 3 : 36; }

void ErrorBox(const std::string& message) {
  const ColorScheme& colors = Config.Colors;
  // The box with its shadow fits the screen: each paragraph is wrapped
  // between words to the widest line that fits; lines beyond the screen's
  // height are left out, with a mark on the last one shown.
  const int maxCells = std::min(255, screen::ScreenWidth - 5);
  // On 80 by 25 cells: lines of at most 75 cells, at most 19 lines.
  const int maxLines = std::max(1, screen::ScreenHeight - 6);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = message.find('\n', start);
    // On the last paragraph end is npos, so end - start exceeds the rest and substr takes all of
    // it.
    for (std::string& line : screen::WrapText(message.substr(start, end - start), maxCells)) {
      lines.push_back(std::move(line));
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (static_cast<int>(lines.size()) > maxLines) {
    lines.resize(static_cast<std::size_t>(maxLines));
    // The cut mark goes on the last kept line, which is fitted again so it stays within maxCells.
    lines.back() = screen::FitText(lines.back() + " " + std::string(screen::kCutMark), maxCells);
  }
  int cells = 0;
  for (const std::string& line : lines) cells = std::max(cells, screen::TextCells(line));
  const int width = ErrorBoxWidth(cells);
  const int rows = static_cast<int>(lines.size());
  // Captured by copy: the screen runs the painter again when the screen's size changes, while this
  // window is open.
  screen::OpenPainted([=] {
    screen::OpenCenteredWindow(width, rows + 3, 0, colors.Error, "[Error]");
    for (int i = 0; i < rows; ++i) {
      screen::WriteAt(2, 1 + i, lines[static_cast<std::size_t>(i)], colors.ErrorHi);
    }
    screen::WriteCentered(rows + 2, "Press any key to continue", colors.Error);
  });
  platform::Beep();
  WaitForKey();
  screen::CloseWindow();
}

void ReportFatal(const std::string& className, const std::string& message) {
  platform::RestoreConsole();
  // The message may carry a server's text: nothing of it drives the
  // terminal.
  std::string line = platform::SafeText(className + ": " + message) + "\n";
  size_t done = 0;
  while (done < line.size()) {
    // Loops over partial writes; stops on an error or a zero-length write, still exiting below.
    ssize_t n = write(STDOUT_FILENO, line.data() + done, line.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  platform::ExitProgram(1);
}

}  // namespace app
