// The main list with 999 accounts, as the operator's terminal sees it: dov
// runs in a pseudo-terminal of 80 x 25 against the legacy sandbox server of
// scripts/bench over its local socket, and every byte it writes to the
// terminal is counted.
//
// Figures: time and bytes from start to the full list drawn; the same time
// over TCP (127.0.0.1 and the server's port); bytes for one Down key (moving
// the bar, and scrolling the list); the peak resident set of the process,
// its private and proportional sets, and what it has resident of each
// mapping (the program, each library, the heap). Then, with 100 accounts of
// random names (4 to 16 characters) and hosts, the bytes of one key that
// moves the bar and of one that scrolls the list by a row, down and up. Targets: moving the bar <=
// 150 bytes; scrolling by one row <= 300 bytes; over TCP within 1.2 times
// the socket's time; peak RSS <= 4 MB with 999 users. Printed, never asserted.
//
// Then MySQL 9, when scripts/bench started it, with its own few accounts:
// start to the full list over its socket, and over TCP with TLS (verified
// against the sandbox's CA), with the peak RSS of each.
//
// With --bytes, only the figures of the random names (scripts/test prints
// them; bytes do not depend on the build).
//
// Needs DOV_TEST_LEGACY_DIR (the server's folder), DOV_SANDBOX_SCRIPT
// (scripts/sandbox-server) and DOV_BINARY (the dov to measure; scripts/bench
// passes its optimised build). The server's table `user` is filled with 999
// accounts for the run and put back afterwards.
//
// The pseudo-terminal answers dov's start-up queries as a plain terminal
// does: the device attributes (CSI c), and nothing to the keyboard
// protocols' queries. Once, for the record, the start against a terminal
// that answers nothing, which dov waits out up to its bound.
#include "platform/terminal_query.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr int kDownKeys = 21;  // 17 bar moves on the first page, then scrolls
constexpr int kScrollKeys = 12;  // scrolls measured each way with random names
const std::string kDown = "\x1b[B";
const std::string kUp = "\x1b[A";
// The primary device attributes: the query, and a plain terminal's answer
// (a VT220 with colours).
const std::string kAttributesQuery = "\x1b[c";
const std::string kAttributesAnswer = "\x1b[?62;22c";

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

std::string ReadFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// Runs the sandbox script with Args; true when it succeeded.
bool Sandbox(const std::string& script, const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    std::vector<char*> argv;
    std::string bash = "bash";
    argv.push_back(bash.data());
    std::string s = script;
    argv.push_back(s.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, STDIN_FILENO);
      dup2(devnull, STDOUT_FILENO);
    }
    execvp("bash", argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One run of dov in a pseudo-terminal. Bytes() counts what dov writes to
// the terminal; what the terminal answers goes to dov's input only.
class PtyRun {
 public:
  // With Silent, the terminal answers no query.
  PtyRun(const std::string& program, const std::string& folder, const std::string& socket,
         bool silent = false)
      : answers_(!silent) {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    start_ = Clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(127);
      setenv("MYSQL_UNIX_PORT", socket.c_str(), 1);
      setenv("TERM", "xterm-256color", 1);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~PtyRun() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // Reads what arrives within TimeoutMs; false once the terminal has closed.
  bool Read(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    int n = poll(&p, 1, timeoutMs);
    if (n <= 0) return true;
    char buffer[65536];
    ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(got));
    last_ = Clock::now();
    AnswerQueries();
    return true;
  }
  // Reads until nothing came for QuietMs (or TimeoutMs passed).
  void ReadUntilQuiet(int quietMs, int timeoutMs = 5000) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t before;
    do {
      before = output_.size();
      if (!Read(quietMs)) return;
    } while (output_.size() != before && Clock::now() < deadline);
  }
  // Reads until Text has come; false after TimeoutMs.
  bool ReadUntil(const std::vector<std::string>& texts, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      bool all = std::all_of(texts.begin(), texts.end(), [&](const std::string& t) {
        return output_.find(t) != std::string::npos;
      });
      if (all) return true;
      if (Clock::now() > deadline || !Read(50)) return false;
    }
  }
  void Send(const std::string& bytes) {
    if (write(master_, bytes.data(), bytes.size()) < 0) std::perror("write to the pty");
  }
  // Waits for the end of dov; its peak resident set in KiB, or -1.
  long WaitEnd(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
      Read(50);
      int status = 0;
      rusage usage{};
      pid_t r = wait4(pid_, &status, WNOHANG, &usage);
      if (r == pid_) {
        ended_ = true;
        return usage.ru_maxrss;
      }
    }
    return -1;
  }

  std::size_t Bytes() const { return output_.size(); }
  // How many device attributes queries were answered.
  int Answered() const { return answered_; }
  double MsSinceStart() const {
    return std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
  }
  double MsSinceLastOutput() const {
    return std::chrono::duration<double, std::milli>(Clock::now() - last_).count();
  }

 private:
  // Answers each device attributes query that came since the last call,
  // also one split across reads.
  void AnswerQueries() {
    if (!answers_) return;
    for (;;) {
      const std::size_t at = output_.find(kAttributesQuery, scanned_);
      if (at == std::string::npos) break;
      scanned_ = at + kAttributesQuery.size();
      Send(kAttributesAnswer);
      ++answered_;
    }
    // A query's first bytes may end this read.
    const std::size_t keep = kAttributesQuery.size() - 1;
    scanned_ = std::max(scanned_, output_.size() > keep ? output_.size() - keep : 0);
  }

  bool answers_;
  std::size_t scanned_ = 0;
  int answered_ = 0;
  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  Clock::time_point start_;
  Clock::time_point last_ = Clock::now();
  std::string output_;
};

struct Stats {
  double Min, Median, Max;
};

Stats Of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2], v.back()};
}

// Waits for the clock's next redrawing and the quiet after it, so that a key
// sent now is measured alone: the clock draws again only a second later.
void WaitForClockTick(PtyRun& run) {
  run.ReadUntilQuiet(150);
  std::size_t before = run.Bytes();
  auto deadline = Clock::now() + std::chrono::milliseconds(1500);
  while (run.Bytes() == before && Clock::now() < deadline) run.Read(20);
  run.ReadUntilQuiet(60);
}

// Sends Key Count times, each between two clock drawings, and adds the
// bytes each one made dov write to Into (when not null). Without Into, only
// waits for each key's effect.
void Keys(PtyRun& run, const std::string& key, int count, std::vector<double>* into) {
  for (int k = 0; k < count; ++k) {
    if (into != nullptr) WaitForClockTick(run);
    std::size_t before = run.Bytes();
    run.Send(key);
    run.ReadUntilQuiet(100);
    if (into != nullptr) into->push_back(static_cast<double>(run.Bytes() - before));
  }
}

// 100 accounts with random user names of 4 to 16 characters and hosts of
// the usual forms, the same every run: SQL that puts them in the table.
std::string RandomAccountsSql() {
  std::mt19937 rng(2024);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789_";
  std::string sql = "DELETE FROM user; INSERT INTO user (Host, User) VALUES ";
  std::set<std::string> names;
  for (int i = 0; i < 100; ++i) {
    std::string name;
    while (name.empty() || !names.insert(name).second) {
      name.assign(1, letters[static_cast<std::size_t>(pick(0, 25))]);
      for (int n = pick(4, 16); static_cast<int>(name.size()) < n;) {
        name += letters[static_cast<std::size_t>(pick(0, static_cast<int>(letters.size()) - 1))];
      }
    }
    std::string host;
    switch (pick(0, 4)) {
      case 0: host = "localhost"; break;
      case 1: host = "%"; break;
      case 2: host = "10.0." + std::to_string(pick(0, 255)) + "." + std::to_string(pick(1, 254)); break;
      case 3: host = "app" + std::to_string(pick(1, 40)) + ".example.com"; break;
      default: host = "db-" + std::to_string(pick(1, 9)) + ".internal.example.org"; break;
    }
    if (i > 0) sql += ",";
    sql += "('" + host + "','" + name + "')";
  }
  return sql + ";";
}

void PrintBytes(const char* what, std::vector<double> v, int target) {
  if (v.empty()) return;
  Stats s = Of(std::move(v));
  std::printf("  %-24s %.0f bytes median (min %.0f, max %.0f)   target <= %d\n", what, s.Median, s.Min,
              s.Max, target);
}

// What a running process has resident of one mapped file (or of its heap,
// its stack, its anonymous memory), in KiB: the resident set, the
// proportional set (shared pages divided among the processes that map
// them) and the private pages (Private_Clean + Private_Dirty).
struct Mapping {
  std::string Name;
  double Rss = 0, Pss = 0, Private = 0;
};

// The mappings of a running process from /proc/PID/smaps, one entry a file
// (its segments added up), largest resident set first; empty when the
// process is gone.
std::vector<Mapping> MappingsOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  std::vector<Mapping> all;
  std::string line;
  Mapping* current = nullptr;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    if (first.empty()) continue;
    if (first.back() != ':') {  // a mapping's header: range perms offset dev inode [path]
      std::string perms, offset, dev, inode, path;
      fields >> perms >> offset >> dev >> inode >> path;
      std::string name = path.empty() ? "[anonymous]" : path.substr(path.rfind('/') + 1);
      auto same = std::find_if(all.begin(), all.end(), [&](const Mapping& m) { return m.Name == name; });
      current = same != all.end() ? &*same : &all.emplace_back(Mapping{name});
      continue;
    }
    double kib = 0;
    if (current == nullptr || !(fields >> kib)) continue;
    if (first == "Rss:") current->Rss += kib;
    if (first == "Pss:") current->Pss += kib;
    if (first == "Private_Clean:" || first == "Private_Dirty:") current->Private += kib;
  }
  std::sort(all.begin(), all.end(), [](const Mapping& a, const Mapping& b) { return a.Rss > b.Rss; });
  return all;
}

// The 999 accounts: start-up, one Down key, memory; kRuns runs.
struct LargeList {
  std::vector<double> TcpMs, StartMs, StartBytes, MoveBytes, ScrollBytes, RssKiB, PrivateKiB, PssKiB;
  double SilentMs = -1;  // one start against a terminal that answers nothing
  std::vector<Mapping> Mappings;  // the first run's, the list shown
};

LargeList MeasureLargeList(const std::string& program, const std::string& folder,
                           const std::string& tcpFolder, const std::string& socket) {
  LargeList f;
  for (int i = 0; i < kRuns; ++i) {
    PtyRun run(tcpFolder + "/dov", tcpFolder, socket);
    if (!run.Started() || !run.ReadUntil({"u0018", "001/999"}, 20000)) {
      std::printf("TCP run %d: the list did not show\n", i + 1);
      break;
    }
    f.TcpMs.push_back(run.MsSinceStart());
    run.Send("\x1bx");  // Alt-X
    run.WaitEnd(10000);
  }
  for (int i = 0; i < kRuns; ++i) {
    PtyRun run(program, folder, socket);
    if (!run.Started()) break;
    // The full list: the 18th user of the first page and the counter.
    if (!run.ReadUntil({"u0018", "001/999"}, 20000)) {
      std::printf("run %d: the list did not show\n", i + 1);
      break;
    }
    f.StartMs.push_back(run.MsSinceStart());
    f.StartBytes.push_back(static_cast<double>(run.Bytes()));
    if (run.Answered() != 1) std::printf("run %d: %d queries answered\n", i + 1, run.Answered());
    if (i == 0) {
      // Down keys, each between two clock drawings; the first 17 move the
      // bar on the first page, the rest scroll the list.
      Keys(run, kDown, 17, &f.MoveBytes);
      Keys(run, kDown, kDownKeys - 17, &f.ScrollBytes);
    }
    run.ReadUntilQuiet(100);
    std::vector<Mapping> mappings = MappingsOf(run.Pid());
    if (!mappings.empty()) {
      double priv = 0, pss = 0;
      for (const Mapping& m : mappings) {
        priv += m.Private;
        pss += m.Pss;
      }
      f.PrivateKiB.push_back(priv);
      f.PssKiB.push_back(pss);
      if (i == 0) f.Mappings = std::move(mappings);
    }
    run.Send("\x1bx");  // Alt-X
    long rss = run.WaitEnd(10000);
    if (rss >= 0) f.RssKiB.push_back(static_cast<double>(rss));
  }
  PtyRun silent(program, folder, socket, true);
  if (silent.Started() && silent.ReadUntil({"u0018", "001/999"}, 20000)) {
    f.SilentMs = silent.MsSinceStart();
    silent.Send("\x1bx");  // Alt-X
    silent.WaitEnd(10000);
  }
  return f;
}

void Print(const LargeList& f) {
  Stats t = Of(f.StartMs), b = Of(f.StartBytes);
  std::printf("dov with 999 accounts over the local socket, 80 x 25, %zu runs\n", f.StartMs.size());
  std::printf("  start to full list:      %.1f ms median (min %.1f, max %.1f)\n", t.Median, t.Min, t.Max);
  std::printf("  bytes to the terminal:   %.0f median (min %.0f, max %.0f), progress lines included\n",
              b.Median, b.Min, b.Max);
  if (!f.TcpMs.empty()) {
    Stats tcp = Of(f.TcpMs);
    std::printf("  the same over TCP:       %.1f ms median (min %.1f, max %.1f), %.2f of the socket's"
                "   target <= 1.20\n",
                tcp.Median, tcp.Min, tcp.Max, tcp.Median / t.Median);
  }
  if (f.SilentMs >= 0) {
    std::printf("  start, silent terminal:  %.1f ms (one run over the socket: no answer to CSI c,\n"
                "                           so dov waits out its bound of %d ms)\n",
                f.SilentMs, platform::kKeyboardQueryWaitMs);
  }
  PrintBytes("one Down, bar moves:", f.MoveBytes, 150);
  PrintBytes("one Down, list scrolls:", f.ScrollBytes, 300);
  if (!f.RssKiB.empty()) {
    Stats r = Of(f.RssKiB);
    std::printf("  peak RSS:                %.0f KiB median (min %.0f, max %.0f)   target <= 4096 KiB\n",
                r.Median, r.Min, r.Max);
  }
  if (!f.PrivateKiB.empty()) {
    Stats p = Of(f.PrivateKiB), q = Of(f.PssKiB);
    std::printf("  list shown: private      %.0f KiB median, Pss %.0f KiB median (the rest of the RSS\n"
                "                           is shared library pages)\n",
                p.Median, q.Median);
  }
  if (!f.Mappings.empty()) {
    std::printf("  resident by mapping, list shown (first run), KiB:     Rss     Pss  private\n");
    for (const Mapping& m : f.Mappings) {
      if (m.Rss <= 0) continue;
      std::printf("    %-48s %7.0f %7.0f %8.0f\n", m.Name.c_str(), m.Rss, m.Pss, m.Private);
    }
  }
}

// The 100 random names: bar moves, then scrolls down, then back up to the
// first row of the page and scrolls up. False when the list did not show.
bool MeasureRandomNames(const std::string& program, const std::string& folder, const std::string& socket) {
  std::vector<double> move, down, up;
  PtyRun run(program, folder, socket);
  if (!run.Started() || !run.ReadUntil({"001/100"}, 20000)) {
    std::printf("the list of 100 random names did not show\n");
    return false;
  }
  Keys(run, kDown, 17, &move);
  Keys(run, kDown, kScrollKeys, &down);
  Keys(run, kUp, 17, nullptr);
  Keys(run, kUp, kScrollKeys, &up);
  run.Send("\x1bx");
  run.WaitEnd(10000);
  std::printf("dov with 100 accounts of random names (4 to 16 characters), 80 x 25\n");
  PrintBytes("one Down, bar moves:", move, 150);
  PrintBytes("one Down, list scrolls:", down, 300);
  PrintBytes("one Up, list scrolls:", up, 300);
  return true;
}

// A folder with a copy of Binary and a dov.cfg holding CfgText.
std::string ProgramFolder(const std::string& binary, const std::string& cfgText) {
  char pattern[] = "/tmp/dov-bench.XXXXXX";
  if (mkdtemp(pattern) == nullptr) return "";
  const std::string f = pattern;
  std::filesystem::copy_file(binary, f + "/dov");
  std::filesystem::permissions(f + "/dov", std::filesystem::perms::owner_all);
  std::ofstream(f + "/dov.cfg") << cfgText;
  chmod((f + "/dov.cfg").c_str(), 0600);
  return f;
}

// MySQL 9: start to the list (its counter) and peak RSS over the socket and
// over TCP with TLS. False when the list did not show.
bool MeasureMySQL9(const std::string& binary, const std::string& dir) {
  const std::string socket = ReadFirstLine(dir + "/socket");
  const std::string port = ReadFirstLine(dir + "/port");
  const struct {
    const char* Name;
    std::string Cfg;
  } ways[] = {
      {"the socket", "MYHOST localhost\nMYSOCKET " + socket + "\nMYUSER dov\nMYPASSWORD\n"},
      {"TCP with TLS", "MYHOST 127.0.0.1\nMYPORT " + port + "\nMYUSER dov\nMYPASSWORD\n"
                       "MYTLS VERIFY_IDENTITY\nMYTLSCA " + dir + "/ca.pem\n"},
  };
  std::printf("dov on MySQL 9 with its own accounts, 80 x 25, %d runs\n", kRuns);
  bool ok = true;
  for (const auto& way : ways) {
    const std::string folder = ProgramFolder(binary, way.Cfg);
    std::vector<double> ms, rss;
    for (int i = 0; i < kRuns && ok; ++i) {
      PtyRun run(folder + "/dov", folder, socket);
      if (!run.Started() || !run.ReadUntil({"001/"}, 20000)) {
        std::printf("  over %s: the list did not show\n", way.Name);
        ok = false;
        break;
      }
      ms.push_back(run.MsSinceStart());
      run.ReadUntilQuiet(100);
      run.Send("\x1bx");  // Alt-X
      const long peak = run.WaitEnd(10000);
      if (peak >= 0) rss.push_back(static_cast<double>(peak));
    }
    std::filesystem::remove_all(folder);
    if (!ok) break;
    const Stats t = Of(ms);
    std::printf("  over %-13s start to full list %.1f ms median (min %.1f, max %.1f)", way.Name,
                t.Median, t.Min, t.Max);
    if (!rss.empty()) std::printf(", peak RSS %.0f KiB median", Of(rss).Median);
    std::printf("\n");
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const bool bytesOnly = argc > 1 && std::string(argv[1]) == "--bytes";
  const std::string dir = Env("DOV_TEST_LEGACY_DIR");
  const std::string script = Env("DOV_SANDBOX_SCRIPT");
  const std::string binary = Env("DOV_BINARY");
  if (dir.empty() || script.empty() || binary.empty()) {
    std::printf("bench_main_list: needs DOV_TEST_LEGACY_DIR, DOV_SANDBOX_SCRIPT and DOV_BINARY "
                "(run it through scripts/bench)\n");
    return 1;
  }
  const std::string socket = ReadFirstLine(dir + "/socket");
  const std::string port = ReadFirstLine(dir + "/port");

  // Two folders, each with the program and its dov.cfg: one for the local
  // socket, one for TCP.
  std::vector<std::string> folders;
  for (const std::string& cfgText :
       {std::string("MYHOST localhost\nMYUSER dov\nMYPASSWORD\n"),
        "MYHOST 127.0.0.1\nMYPORT " + port + "\nMYUSER dov\nMYPASSWORD\n"}) {
    const std::string f = ProgramFolder(binary, cfgText);
    if (f.empty()) return 1;
    folders.push_back(f);
  }
  const std::string folder = folders[0];
  const std::string program = folder + "/dov";

  bool ok = Sandbox(script, {"reset", dir});
  if (ok && !bytesOnly) {
    ok = Sandbox(script, {"sql", dir,
                          "DELETE FROM user; INSERT INTO user (Host, User) SELECT 'localhost', "
                          "CONCAT('u', LPAD(seq, 4, '0')) FROM seq_1_to_999;"});
    LargeList large;
    if (ok) large = MeasureLargeList(program, folder, folders[1], socket);
    ok = !large.StartMs.empty();
    if (ok) Print(large);
  }
  if (ok) ok = Sandbox(script, {"sql", dir, RandomAccountsSql()}) && MeasureRandomNames(program, folder, socket);

  for (const std::string& f : folders) std::filesystem::remove_all(f);
  Sandbox(script, {"reset", dir});
  const std::string mysql9 = Env("DOV_TEST_MYSQL9_DIR");
  if (ok && !bytesOnly && !mysql9.empty()) ok = MeasureMySQL9(binary, mysql9);
  if (!ok) std::printf("bench_main_list: a measurement could not run\n");
  return ok ? 0 : 1;
}
