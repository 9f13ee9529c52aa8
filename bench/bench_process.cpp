// The whole fetch of dov_bench.t (100,000 rows x 17 short text columns, see
// bench_table.h) as a process: this program's own fetch (connect over TCP,
// Query + StoreResult, every row written tab-separated to standard output)
// against the server package's command, `mariadb -N -B -e ...`, both with
// their output going to /dev/null, both over TLS (as the command connects by
// default) and both in the clear. Wall time from start to exit, best and
// median of several runs each, against each sandbox server of scripts/bench
// (MariaDB 10.11, MySQL 9). Prints figures; asserts nothing.
//
//   bench_process                measure (needs the sandbox of scripts/bench)
//   bench_process --fetch P TLS  the fetch itself, from the server at port P,
//                                over TLS when TLS is 1
#include "bench/bench_table.h"
#include "protocol/protocol.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRuns = 7;

// Writes every row as the command's batch mode does: values separated by
// tabs, "NULL" for NULL, one line per row.
int Fetch(int port, bool tls) {
  protocol::ClientConnection c;
  bench::Connect(c, port, tls);
  if (protocol::Query(&c, bench::kSelect) != 0) bench::Fail(c.Net.LastError);
  protocol::ResultSet* r = protocol::StoreResult(&c);
  if (r == nullptr) bench::Fail(c.Net.LastError);
  static char out[1 << 16];
  std::setvbuf(stdout, out, _IOFBF, sizeof out);
  while (char** row = protocol::FetchRow(r)) {
    for (std::uint32_t i = 0; i < r->FieldCount; ++i) {
      if (i > 0) std::fputc('\t', stdout);
      std::fputs(row[i] != nullptr ? row[i] : "NULL", stdout);
    }
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
  protocol::FreeResult(r);
  protocol::Close(&c);
  return 0;
}

// Runs Argv with standard output to /dev/null: seconds from start to exit.
double TimeProcess(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  std::vector<std::string> copies = argv;
  for (std::string& a : copies) args.push_back(a.data());
  args.push_back(nullptr);
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) bench::Fail("fork failed");
  if (pid == 0) {
    const int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, STDOUT_FILENO);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) bench::Fail("a run failed: " + argv[0]);
  return seconds;
}

struct Stats {
  double best, median;
};

Stats Of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2]};
}



// Ours against the command, over TLS or in the clear.
void Compare(const bench::Server& server, bool tls) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) bench::Fail("cannot find this program");
  self[n] = '\0';
  const std::string port = std::to_string(server.Port);
  const std::vector<std::string> ours = {self, "--fetch", port, tls ? "1" : "0"};
  std::vector<std::string> theirs = {"mariadb", "--no-defaults", "-h127.0.0.1", "-P" + port, "-udov",
                                     "-N", "-B", "-e", bench::kSelect};
  if (!tls) theirs.insert(theirs.begin() + 2, "--skip-ssl");
  TimeProcess(ours);  // warm the server's caches
  TimeProcess(theirs);
  std::vector<double> oursSeconds, theirsSeconds;
  for (int i = 0; i < kRuns; ++i) {
    oursSeconds.push_back(TimeProcess(ours));
    theirsSeconds.push_back(TimeProcess(theirs));
  }
  const Stats a = Of(oursSeconds), b = Of(theirsSeconds);
  std::printf("%s: the fetch of %d rows x %d columns as a whole process over TCP %s, output to "
              "/dev/null (%d runs each)\n",
              bench::Describe(server).c_str(), bench::kRows, bench::kColumns,
              tls ? "with TLS" : "in the clear", kRuns);
  std::printf("  this engine                 %.3f s best, %.3f s median\n", a.best, a.median);
  std::printf("  mariadb -N -B -e            %.3f s best, %.3f s median\n", b.best, b.median);
  std::printf("  engine / mariadb, median    %.2f   (target: at most 0.80)\n", a.median / b.median);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--fetch") == 0) {
    return Fetch(std::atoi(argv[2]), std::strcmp(argv[3], "1") == 0);
  }
  for (const bench::Server& server : bench::Servers()) {
    {
      protocol::ClientConnection c;
      bench::Connect(c, server.Port, false);
      bench::CreateTable(c);
      protocol::Close(&c);
    }
    Compare(server, true);
    Compare(server, false);
  }
  return 0;
}
