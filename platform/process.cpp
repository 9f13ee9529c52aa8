/*
 * Wraps Linux process services: finding the running executable through /proc/self/exe, reading
 * environment variables, sleeping across signal interruptions, and turning errno values into
 * one-line messages. The functions share no state.
 */
#include "platform/process.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace platform {

std::string ExecutablePath() {
  std::vector<char> buf(4096);
  for (;;) {
    // readlink adds no terminator and truncates without saying so, so a result that fills the
    // buffer may be cut. The buffer then doubles from 4096 bytes, and the path is given up at 1
    // MiB.
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
    if (buf.size() >= (1u << 20)) return {};
    buf.resize(buf.size() * 2);
  }
}

std::string ExecutableDir() {
  std::string path = ExecutablePath();
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // The slash is kept: /usr/bin/tool gives /usr/bin/.
  return path.substr(0, slash + 1);
}

std::optional<std::string> GetEnv(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

void SleepMs(int milliseconds) {
  if (milliseconds <= 0) return;
  // For example, 1500 ms becomes 1 s plus 500000000 ns.
  timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  // nanosleep stores the time left in left, so a sleep interrupted by a signal resumes with only
  // the rest. Any other error ends the sleep.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

std::string SystemMessage(int errorCode) {
  char buf[256];
  // The GNU strerror_r returns the text, which may or may not be in buf.
  const char* text = strerror_r(errorCode, buf, sizeof buf);
  std::string out;
  bool blank = false;
  for (const char* p = text; *p != '\0'; ++p) {
    char c = *p;
    // Each run of whitespace becomes one blank, and blanks before the first or after the last
    // character are dropped.
    if (c == '\n' || c == '\r' || c == ' ' || c == '\t') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

}  // namespace platform
