/*
 * Runs child processes over pipes, and handles the temporary folders and program copies the tests
 * use. RunProcess builds the environment and argument arrays before fork, so the child only
 * rearranges its descriptors and execs. The parent then polls standard output and error until both
 * close or the deadline passes, feeds standard input as it goes, and finally reaps the child.
 * TempDir owns a mkdtemp folder for its lifetime, CopyProgramTo puts the program from ProgramPath
 * into such a folder, and ReadFile reads back what was written there.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace testsupport {

ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::map<std::string, std::optional<std::string>>& env,
                         const std::string& input, const std::string& workDir,
                         int timeoutSeconds) {
  int in[2], out[2], err[2];
  // O_CLOEXEC keeps the unused pipe ends out of the child after exec; the dup2 copies on 0, 1 and
  // 2 do not carry the flag, so they survive exec.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // Build the child's environment before forking.
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string kv = *e;
    auto eq = kv.find('=');
    if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& [k, v] : env) {
    // A value in Env replaces or adds that variable, nullopt erases it, and a name Env does not
    // mention keeps its current value.
    if (v) vars[k] = *v; else vars.erase(k);
  }
  std::vector<std::string> envStrings;
  for (const auto& [k, v] : vars) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  // Argv is copied because execvp takes non-const char pointers, which are taken from the copies.
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& s : args) argp.push_back(s.data());
  argp.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    setsid();  // no controlling terminal
    // A failed chdir exits with 126 and a failed exec with 127, and the parent reports these as
    // ExitCode.
    if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
    environ = envp.data();
    execvp(argp[0], argp.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);

  ProcessResult r;
  size_t written = 0;
  int inFd = in[1];
  // Empty input closes standard input at once, so the child reads end of file straight away.
  if (input.empty()) { close(inFd); inFd = -1; }
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  fcntl(err[0], F_SETFL, O_NONBLOCK);
  if (inFd >= 0) fcntl(inFd, F_SETFL, O_NONBLOCK);
  // With SIGPIPE ignored, a write after the child has closed its input returns an error that
  // closes inFd, rather than ending the test process.
  signal(SIGPIPE, SIG_IGN);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen) {
    pollfd fds[3];
    int n = 0;
    if (outOpen) fds[n++] = {out[0], POLLIN, 0};
    if (errOpen) fds[n++] = {err[0], POLLIN, 0};
    if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now()).count();
    // Once the deadline passes, the child is killed and the loop stops without draining the pipes;
    // waitpid then reports SIGKILL, so ExitCode becomes 128 + 9 = 137.
    if (left <= 0) {
      r.TimedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    int pr = poll(fds, n, static_cast<int>(left));
    if (pr < 0 && errno == EINTR) continue;
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == inFd) {
        ssize_t w = write(inFd, input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        // A partial write leaves the rest of the input for the next POLLOUT.
        if (w < 0 || written == input.size()) { close(inFd); inFd = -1; }
        continue;
      }
      char buf[4096];
      ssize_t got = read(fds[i].fd, buf, sizeof buf);
      if (got > 0) {
        (fds[i].fd == out[0] ? r.Out : r.Err).append(buf, static_cast<size_t>(got));
      } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        if (fds[i].fd == out[0]) outOpen = false; else errOpen = false;
      }
    }
  }
  if (inFd >= 0) close(inFd);
  close(out[0]);
  close(err[0]);
  int status = 0;
  // waitpid is retried when a signal interrupts it.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  if (WIFEXITED(status)) r.ExitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) r.ExitCode = 128 + WTERMSIG(status);
  return r;
}

TempDir::TempDir() {
  char pattern[] = "/tmp/dov-test.XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps remove_all from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::WriteFile(const std::string& name, const std::string& content) const {
  std::string full = path_ + "/" + name;
  std::ofstream f(full, std::ios::binary);
  f << content;
  if (!f) throw std::runtime_error("cannot write " + full);
  return full;
}

std::string ProgramPath() {
  const char* override = std::getenv("DOV_BINARY");
  // A non-empty DOV_BINARY variable overrides the path built in at compile time.
  if (override != nullptr && *override != '\0') return override;
  return DOV_BINARY;
}

std::string CopyProgramTo(const std::string& dir) {
  std::string target = dir + "/dov";
  std::filesystem::copy_file(ProgramPath(), target,
                             std::filesystem::copy_options::overwrite_existing);
  chmod(target.c_str(), 0755);
  return target;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace testsupport
