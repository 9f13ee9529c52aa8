/*
 * Every TmuxSession method goes through Tmux, which runs the tmux binary against this session's
 * private server name and throws when tmux exits non-zero. The constructor starts that server with
 * its options and a detached session in a single tmux call. The command runs under nested shells
 * that write its exit status into a private temporary folder, and WaitExit polls for that file.
 * Capture, WaitFor and WaitStable poll capture-pane, while the free functions turn coloured
 * captures into cells, check the 1036 mode sequences in an output log and map PC attributes to SGR
 * numbers.
 */
#include "tests/support/tmux.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/process.h"

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// The pid keeps names apart across processes and the atomic counter keeps them apart within one
// process, so the third session of pid 4242 gets "dov-test-4242-2".
std::string UniqueSocket() {
  static std::atomic<int> counter{0};
  return "dov-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace

TmuxSession::TmuxSession(const std::string& command, const TmuxOptions& options)
    : socket_(UniqueSocket()), target_(socket_ + ":0.0") {
  // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array; dir_ is set
  // only once the folder exists.
  char pattern[] = "/tmp/dov-tmux.XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  // The ";" items chain several tmux commands into one invocation, so the global options are
  // already set when new-session creates the pane.
  std::vector<std::string> args = {"start-server", ";",
                                   "set-option", "-g", "remain-on-exit", "on", ";",
                                   "set-option", "-g", "status", "off", ";",
                                   "set-option", "-g", "bell-action", "any", ";",
                                   "set-option", "-g", "set-clipboard", options.TakeClipboard ? "on" : "external", ";",
                                   "new-session", "-d", "-s", socket_,
                                   "-x", std::to_string(options.Width),
                                   "-y", std::to_string(options.Height)};
  if (!options.WorkDir.empty()) {
    args.push_back("-c");
    args.push_back(options.WorkDir);
  }
  for (const auto& [k, v] : options.Env) {
    args.push_back("-e");
    args.push_back(k + "=" + v);
  }
  // The command runs in a shell of its own (so that it may end in exec); the
  // outer one records its status. Both survive Ctrl-C and Ctrl-\ with a
  // trap, which the command's own programs do not inherit.
  args.push_back("sh");
  args.push_back("-c");
  // The command arrives as $1 ("tmux-command" fills $0) and is expanded into the inner script. The
  // status goes to status.tmp and is then renamed, so WaitExit never reads a half-written number.
  args.push_back("trap : INT QUIT\nsh -c \"trap : INT QUIT\n$1\"\necho $? > " + dir_ + "/status.tmp && mv " + dir_ +
                 "/status.tmp " + dir_ + "/status");
  args.push_back("tmux-command");
  // With an output log the command waits until the pipe is in place.
  const std::string piped = dir_ + "/piped";
  // With a log, the command spins until the "piped" file exists, and the constructor creates it
  // only after PipeOutput, so none of the command's output can reach the terminal before the pipe
  // is there.
  args.push_back(options.OutputLog.empty()
                     ? command
                     : "while [ ! -e " + piped + " ]; do sleep 0.01; done; " + command);
  Tmux(args);
  if (!options.OutputLog.empty()) {
    PipeOutput(options.OutputLog);
    std::ofstream(piped).put('\n');
  }
}

// Errors from kill-server are swallowed and the filesystem calls take an error_code, so the
// destructor never throws.
TmuxSession::~TmuxSession() {
  try {
    std::vector<std::string> argv = {"tmux", "-L", socket_, "kill-server"};
    RunProcess(argv, {}, "", "", 10);
  } catch (...) {
  }
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
  // tmux leaves its server's socket file behind.
  const char* tmpdir = std::getenv("TMUX_TMPDIR");
  std::string base = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  std::filesystem::remove(base + "/tmux-" + std::to_string(getuid()) + "/" + socket_, ec);
}

std::string TmuxSession::Tmux(const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {"tmux", "-u", "-L", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  // A UTF-8 locale is forced for tmux itself, and TMUX is removed so the call does not see any
  // tmux session the tests themselves run in.
  ProcessResult r = RunProcess(argv, {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}, {"TMUX", std::nullopt}},
                               "", "", 20);
  if (r.ExitCode != 0) {
    throw std::runtime_error("tmux " + (args.empty() ? std::string() : args[0]) + " failed: " + r.Err);
  }
  return r.Out;
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", target_};
  args.insert(args.end(), keys.begin(), keys.end());
  Tmux(args);
}

void TmuxSession::PipeOutput(const std::string& path) {
  // -o opens a pipe only when the pane has none; the path is put in single quotes inside the shell
  // command tmux runs.
  Tmux({"pipe-pane", "-o", "-t", target_, "cat >> '" + path + "'"});
}

void TmuxSession::SendLiteral(const std::string& text) { Tmux({"send-keys", "-t", target_, "-l", text}); }

void TmuxSession::SendBytes(const std::string& bytes) {
  std::vector<std::string> args = {"send-keys", "-t", target_, "-H"};
  static const char* digits = "0123456789abcdef";
  // Each byte becomes two lowercase hex digits, high nibble first, so 0x1b gives "1b".
  for (unsigned char b : bytes) args.push_back(std::string{digits[b >> 4], digits[b & 15]});
  Tmux(args);
}

void TmuxSession::Paste(const std::string& text) {
  // The named buffer is pasted with -p, which brackets the paste when the program asked for that,
  // and -d, which deletes the buffer afterwards.
  Tmux({"set-buffer", "-b", "dovtest", "--", text});
  Tmux({"paste-buffer", "-p", "-d", "-b", "dovtest", "-t", target_});
}

void TmuxSession::Resize(int width, int height) {
  Tmux({"resize-window", "-t", target_, "-x", std::to_string(width), "-y", std::to_string(height)});
}

std::string TmuxSession::Capture(bool colours) const {
  std::vector<std::string> args = {"capture-pane", "-p", "-t", target_};
  if (colours) {
    args.push_back("-e");
    args.push_back("-N");  // keep trailing blanks: they have colours too
  }
  return Tmux(args);
}

std::vector<std::string> TmuxSession::CaptureLines(bool colours) const { return SplitLines(Capture(colours)); }

bool TmuxSession::WaitFor(const std::function<bool(const std::string&)>& predicate, int timeoutMs,
                          bool colours) const {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // The predicate is tried before the deadline is checked, so a timeout of 0 still gets one
    // capture.
    if (predicate(Capture(colours))) return true;
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool TmuxSession::WaitForText(const std::string& text, int timeoutMs) const {
  return WaitFor([&](const std::string& screen) { return screen.find(text) != std::string::npos; },
                 timeoutMs);
}

std::string TmuxSession::WaitStable(int quietMs, int timeoutMs) const {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // When the deadline passes, the latest capture is returned even if the screen is still changing.
  std::string last = Capture(true);
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(quietMs));
    std::string now = Capture(true);
    if (now == last || Clock::now() > deadline) return now;
    last = now;
  }
}

std::optional<int> TmuxSession::WaitExit(int timeoutMs) const {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // The file is reopened on each poll; it only appears through the rename, so a successful read
    // holds the whole status.
    std::ifstream f(dir_ + "/status");
    int status = -1;
    if (f >> status) return status;
    if (Clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string TmuxSession::Format(const std::string& format) const {
  std::string out = Tmux({"display-message", "-p", "-t", target_, format});
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::vector<std::vector<CapturedCell>> ParseColouredScreen(const std::string& capture) {
  std::vector<std::vector<CapturedCell>> rows;
  // These are declared outside the row loop so that colours carry over into the next row.
  int fg = -1, bg = -1;
  bool reverse = false;
  for (const std::string& row : SplitLines(capture)) {
    std::vector<CapturedCell> cells;
    std::size_t i = 0;
    while (i < row.size()) {
      // An escape with no closing 'm' ends the row there, and the rest of the row yields no cells.
      if (row[i] == '\x1b' && i + 1 < row.size() && row[i + 1] == '[') {
        std::size_t end = row.find('m', i + 2);
        if (end == std::string::npos) break;
        std::vector<int> params;
        std::string num;
        // "\x1b[0;31m" gives params 0 and 31; "\x1b[m" gives a single 0 from the empty number,
        // which is a reset. Other characters are skipped.
        for (std::size_t j = i + 2; j <= end; ++j) {
          if (row[j] == ';' || row[j] == 'm') {
            params.push_back(num.empty() ? 0 : std::stoi(num));
            num.clear();
          } else if (row[j] >= '0' && row[j] <= '9') {
            num += row[j];
          }
        }
        for (int p : params) {
          if (p == 0) {
            fg = -1;
            bg = -1;
            reverse = false;
          } else if (p == 7) {
            reverse = true;
          } else if (p == 27) {
            reverse = false;
          } else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) {
            fg = p;
          } else if (p == 39) {
            fg = -1;
          } else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107)) {
            bg = p;
          } else if (p == 49) {
            bg = -1;
          }
        }
        i = end + 1;
        continue;
      }
      auto b = static_cast<unsigned char>(row[i]);
      // The byte length comes from the lead byte, so "é" (C3 A9) makes one cell of 2 bytes.
      std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      cells.push_back(CapturedCell{row.substr(i, len), fg, bg, reverse});
      i += len;
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

std::vector<CapturedCell> ParseColouredRow(const std::string& row) {
  std::vector<std::vector<CapturedCell>> rows = ParseColouredScreen(row);
  // Empty input gives no rows and so an empty cell row.
  return rows.empty() ? std::vector<CapturedCell>{} : rows.front();
}

std::string MetaEscapeProblem(const std::string& output, int times) {
  const std::string mode = "\x1b[?1036";
  std::string seen;
  // Collects the character after each "\x1b[?1036" ('?' when the output ends there); with times 2
  // it must read "shrshr".
  for (std::size_t at = output.find(mode); at != std::string::npos; at = output.find(mode, at + 1)) {
    std::size_t final = at + mode.size();
    seen += final < output.size() ? output[final] : '?';
  }
  std::string want;
  for (int i = 0; i < times; ++i) want += "shr";
  return seen == want ? "" : "1036 modes in the output: " + seen + ", wanted " + want;
}

int AnsiForeground(int attr) {
  int c = attr & 7;
  // Swaps bits 0 and 2 of the colour, so attr 1 gives 34 and attr 0x0C (bit 3 set, colour 4) gives
  // 91.
  int ansi = ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2);
  return (attr & 8) ? 90 + ansi : 30 + ansi;
}

int AnsiBackground(int attr) {
  // The background is the high nibble, with bit 7 choosing 100+, so 0x40 gives 41 and 0xC0 gives
  // 101.
  int c = (attr >> 4) & 7;
  int ansi = ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2);
  return (attr & 0x80) ? 100 + ansi : 40 + ansi;
}

}  // namespace testsupport
