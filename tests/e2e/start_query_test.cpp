// The start of the program in a terminal that answers its keyboard queries
// as kitty, xterm, tmux or not at all: the test is the terminal (the other
// side of a pseudo-terminal). The queries follow the keyboard modes, every
// answer is read before the first key, a key typed before the answers is
// not lost, a silent terminal holds the start up only for the bound, and
// "meta sends escape" is restored at the end.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/terminal_query.h"
#include "tests/support/process.h"

namespace {

using Clock = std::chrono::steady_clock;

// The screen probe in keys mode on a pseudo-terminal of 80 x 25.
class ProbeOnPty {
 public:
  // With InputFd, standard input is that descriptor instead of the terminal.
  explicit ProbeOnPty(const std::string& report, int inputFd = -1) {
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (inputFd >= 0) dup2(inputFd, STDIN_FILENO);
      setenv("PROBE_REPORT_FILE", report.c_str(), 1);
      setenv("TERM", "xterm-256color", 1);
      execl(SCREEN_PROBE_BINARY, SCREEN_PROBE_BINARY, "keys", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~ProbeOnPty() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
    if (master_ >= 0) close(master_);
  }
  bool Started() const { return pid_ > 0 && master_ >= 0; }
  // Reads what the program writes until Output holds Text; false after
  // TimeoutMs.
  bool ReadUntil(const std::string& text, int timeoutMs = 5000) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (output_.find(text) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buf[4096];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return false;  // the program ended
      output_.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }
  void Send(const std::string& bytes) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    (void)n;
  }
  // The exit status once the program has ended.
  int Wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  const std::string& Output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
};

// Waits until the report file holds Line.
bool ReportHas(const std::string& path, const std::string& line) {
  for (int i = 0; i < 500; ++i) {
    if (testsupport::ReadFile(path).find(line + "\n") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

struct Terminal {
  const char* Name;
  std::string Answers;  // to the three queries, as the terminal sends them
  const char* Shown;    // what the program makes of them
};

TEST(StartQuery, EachTerminalsAnswersAreReadBeforeTheKeys) {
  const Terminal terminals[] = {
      {"kitty", "\x1b[?1u\x1b[?62;22c", "ctrl-enter apart"},
      {"xterm", "\x1b[>4;1m\x1b[?64;1;2;6;9;15;16;17;18;21;22c", "ctrl-enter apart"},
      {"tmux", "\x1b[?1;2c", "ctrl-enter same"},
      {"a VTE terminal", "\x1b[?65;1;9c", "ctrl-enter same"},
      {"a silent terminal", "", "ctrl-enter same"},
  };
  for (const Terminal& t : terminals) {
    SCOPED_TRACE(t.Name);
    testsupport::TempDir dir;
    const std::string report = dir.Path() + "/report";
    ProbeOnPty probe(report);
    ASSERT_TRUE(probe.Started());
    // The modes first, then the queries.
    ASSERT_TRUE(probe.ReadUntil(std::string(platform::kKeyboardQueries))) << probe.Output();
    const std::string& out = probe.Output();
    std::size_t modes = out.find("\x1b[?2004h\x1b[>4;1m\x1b[>1u\x1b[?1036s\x1b[?1036h");
    ASSERT_NE(modes, std::string::npos) << out;
    EXPECT_LT(modes, out.find(std::string(platform::kKeyboardQueries)));
    // A key typed before the answers, then the answers in two pieces, then
    // a key after them.
    probe.Send("x" + t.Answers.substr(0, t.Answers.size() / 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    probe.Send(t.Answers.substr(t.Answers.size() / 2) + "y");
    ASSERT_TRUE(ReportHas(report, "key 121 0")) << testsupport::ReadFile(report);
    EXPECT_EQ(testsupport::ReadFile(report), std::string(t.Shown) + "\nkey 120 0\nkey 121 0\n")
        << "no answer was taken for keys";
    probe.Send("\x11");  // Ctrl-Q
    ASSERT_TRUE(probe.ReadUntil("\x1b[?1036r")) << probe.Output();
    EXPECT_EQ(probe.Wait(), 0);
    // Restored once, after it was switched on.
    EXPECT_GT(probe.Output().rfind("\x1b[?1036r"), probe.Output().rfind("\x1b[?1036h"));
  }
}

// With input that is not a terminal nothing is asked and no keyboard mode
// is switched on, though output is a terminal.
TEST(StartQuery, NothingIsAskedWhenInputIsNotATerminal) {
  testsupport::TempDir dir;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ProbeOnPty probe(dir.Path() + "/report", fds[0]);
  close(fds[0]);
  ASSERT_TRUE(probe.Started());
  ASSERT_TRUE(ReportHas(dir.Path() + "/report", "ctrl-enter same"));
  ASSERT_EQ(write(fds[1], "\x11", 1), 1);
  close(fds[1]);
  EXPECT_EQ(probe.Wait(), 0);
  probe.ReadUntil("never", 200);
  EXPECT_EQ(probe.Output().find("\x1b[?u"), std::string::npos) << probe.Output();
  EXPECT_EQ(probe.Output().find("\x1b[c"), std::string::npos);
  EXPECT_EQ(probe.Output().find("1036"), std::string::npos);
}

}  // namespace
