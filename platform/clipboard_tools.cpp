/*
 * Finds and runs the desktop's clipboard helper programs, each bounded by a deadline. FindProgram
 * searches PATH; CopyCommand and PasteCommand prefer the Wayland tools when WAYLAND_DISPLAY is
 * set, and otherwise try xclip and then xsel when DISPLAY is set. RunCopyTool fills a pipe before
 * it spawns the helper to read it, while RunPasteTool spawns the helper to write into a pipe and
 * polls it until end of file or the deadline. Both start the helper through Spawn, which gives it
 * its own session, quiet descriptors and default signals, and finish through Reap, which kills a
 * helper that is late.
 */
#include "platform/clipboard_tools.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/process.h"

extern char** environ;

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// An empty value counts as unset, so DISPLAY="" selects no X tool.
bool Set(const char* variable) {
  std::optional<std::string> value = GetEnv(variable);
  return value && !value->empty();
}

// Clamped at 0, so callers read 0 as "the deadline has passed".
int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Closes a descriptor if it is open and marks it closed.
void CloseFd(int& fd) {
  // Resetting to -1 makes a second call on the same descriptor do nothing.
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Starts Argv with In as its standard input and Out as its standard output
// (-1: /dev/null), in a session of its own. The child's pid, or -1.
pid_t Spawn(const std::vector<std::string>& argv, int in, int out) {
  if (argv.empty()) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  if (in >= 0) {
    // dup2 leaves the new descriptor 0 without close-on-exec, so the O_CLOEXEC pipe end still
    // reaches the helper.
    posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  if (out >= 0) {
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Every other descriptor of this process is closed in the child, so the helper holds no pipe
  // ends or files but its three.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

  // No controlling terminal, no blocked signals, and the signals we catch
  // or that a terminal sends back at their defaults.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD,
                  SIGCONT, SIGWINCH}) {
    sigaddset(&defaults, sig);
  }
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // Without these flags the mask and the default set above would be ignored.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                      POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so argv[0] must be a full path such as FindProgram returns.
  int rc = posix_spawn(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return rc == 0 ? pid : -1;
}

// Waits for Pid until Deadline; kills it when it is late. True when it ended
// by itself with exit code 0.
bool Reap(pid_t pid, Clock::time_point deadline) {
  int status = 0;
  for (;;) {
    // Polls with WNOHANG every 2 ms, since a blocking waitpid cannot time out; a result of 0 means
    // the child is still running.
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (r < 0 && errno != EINTR) return false;
    if (MsLeft(deadline) == 0) break;
    SleepMs(2);
  }
  ::kill(pid, SIGKILL);
  // The killed child is still reaped, retrying on EINTR, so no zombie remains.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return false;
}

}  // namespace

std::string FindProgram(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) return {};
  std::optional<std::string> path = GetEnv("PATH");
  if (!path) return {};
  std::size_t start = 0;
  // Empty fields are skipped; with PATH "/bin:" the trailing field is empty and start then passes
  // the end, which stops the loop.
  while (start <= path->size()) {
    std::size_t end = path->find(':', start);
    if (end == std::string::npos) end = path->size();
    std::string dir = path->substr(start, end - start);
    if (!dir.empty()) {
      std::string candidate = dir + "/" + std::string(name);
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return {};
}

std::vector<std::string> CopyCommand() {
  std::string p;
  if (Set("WAYLAND_DISPLAY") && !(p = FindProgram("wl-copy")).empty()) {
    return {p, "--type", "text/plain;charset=utf-8"};
  }
  if (!Set("DISPLAY")) return {};
  if (!(p = FindProgram("xclip")).empty()) return {p, "-selection", "clipboard", "-in"};
  if (!(p = FindProgram("xsel")).empty()) return {p, "--clipboard", "--input"};
  return {};
}

std::vector<std::string> PasteCommand() {
  std::string p;
  if (Set("WAYLAND_DISPLAY") && !(p = FindProgram("wl-paste")).empty()) {
    return {p, "--no-newline", "--type", "text"};
  }
  if (!Set("DISPLAY")) return {};
  if (!(p = FindProgram("xclip")).empty()) return {p, "-selection", "clipboard", "-out"};
  if (!(p = FindProgram("xsel")).empty()) return {p, "--clipboard", "--output"};
  return {};
}

bool RunCopyTool(const std::vector<std::string>& argv, std::string_view input, int timeoutMs) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  // The input goes into the pipe before the helper starts: it fits the
  // pipe's buffer, so nothing here can block or meet a closed reader.
  ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
  // The helper receives at most the first 4096 bytes of the text.
  if (input.size() > 4096) input = input.substr(0, 4096);
  while (!input.empty()) {
    ssize_t n = ::write(fds[1], input.data(), input.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    input.remove_prefix(static_cast<std::size_t>(n));
  }
  // Closing the write end first lets the helper reach end of file after the bytes instead of
  // waiting for more.
  CloseFd(fds[1]);
  pid_t pid = Spawn(argv, fds[0], -1);
  CloseFd(fds[0]);
  if (pid < 0) return false;
  return Reap(pid, deadline);
}

std::optional<std::string> RunPasteTool(const std::vector<std::string>& argv, int timeoutMs) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  pid_t pid = Spawn(argv, -1, fds[1]);
  // The parent must drop its write end, or read would never see end of file once the helper exits.
  CloseFd(fds[1]);
  if (pid < 0) {
    CloseFd(fds[0]);
    return std::nullopt;
  }
  std::string out;
  bool ended = false;
  while (!ended) {
    int wait = MsLeft(deadline);
    if (wait == 0) break;
    pollfd p{fds[0], POLLIN, 0};
    int ready = ::poll(&p, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buf[4096];
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended = true;
    } else if (out.size() < kClipboardToolMaxOutput) {
      std::size_t keep = std::min(static_cast<std::size_t>(n), kClipboardToolMaxOutput - out.size());
      out.append(buf, keep);
    }
  }
  CloseFd(fds[0]);
  // Without end of file the deadline becomes now, so Reap checks once and then kills the helper.
  bool ok = Reap(pid, ended ? deadline : Clock::now());
  // A timeout or a nonzero exit discards whatever output was read.
  if (!ok || !ended) return std::nullopt;
  return out;
}

}  // namespace platform
