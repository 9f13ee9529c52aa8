#include "platform/signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <exception>

#include "platform/terminal.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define DOV_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
#define DOV_SANITIZED 1
#endif
#endif

namespace platform::signals {
namespace {

constexpr int kEnding[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrash[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

struct sigaction g_previous[NSIG];
std::terminate_handler g_previousTerminate = nullptr;
bool g_installed = false;

// The resize note and the pipe that wakes a key wait: the handler writes a
// byte, TakeResize reads them all. Both ends never block.
std::atomic<bool> g_resizePending{false};
int g_wake[2] = {-1, -1};

void Unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void OnEnding(int sig) {
  terminal::LeaveFromSignal(false);
  sigaction(sig, &g_previous[sig], nullptr);
  Unblock(sig);
  raise(sig);
}

void OnCrash(int sig, siginfo_t* info, void*) {
  terminal::LeaveFromSignal(false);
  sigaction(sig, &g_previous[sig], nullptr);
  if (sig == SIGABRT || info == nullptr || info->si_code <= 0) {
    // Sent by kill(2) or abort(3): send it again.
    Unblock(sig);
    raise(sig);
  }
  // A real fault: returning runs the faulting instruction again, and the
  // earlier disposition deals with it.
}

void OnStop(int) {
  int savedErrno = errno;
  terminal::LeaveFromSignal(true);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &dfl, &ours);
  Unblock(SIGTSTP);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigaction(SIGTSTP, &ours, nullptr);
  // In an orphaned process group the kernel discards the stop: take the
  // terminal back in any case (after a real stop SIGCONT did it already).
  terminal::ReenterFromSignal();
  errno = savedErrno;
}

void OnContinue(int) {
  int savedErrno = errno;
  terminal::ReenterFromSignal();
  NoteResize();  // the terminal may have changed its size meanwhile
  errno = savedErrno;
}

void OnResize(int) {
  int savedErrno = errno;
  NoteResize();
  errno = savedErrno;
}

void OnTerminate() {
  terminal::LeaveFromSignal(false);
  if (g_previousTerminate != nullptr) g_previousTerminate();
  std::abort();
}

#ifdef DOV_SANITIZED
// A sanitizer's report ends the process without a signal.
void OnSanitizerDeath() { terminal::LeaveFromSignal(false); }
#endif

void Catch(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  for (int s : kEnding) sigaddset(&sa.sa_mask, s);
  sigaddset(&sa.sa_mask, SIGTSTP);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void Install() {
  if (g_installed) return;
  g_installed = true;
  for (int sig : kEnding) {
    sigaction(sig, nullptr, &g_previous[sig]);
    if (g_previous[sig].sa_handler == SIG_IGN) continue;  // e.g. nohup: stay ignored
    Catch(sig, OnEnding, 0);
  }
  for (int sig : kCrash) {
    sigaction(sig, nullptr, &g_previous[sig]);
    struct sigaction sa {};
    sa.sa_sigaction = OnCrash;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO;
    sigaction(sig, &sa, nullptr);
  }
  struct sigaction tstp {};
  sigaction(SIGTSTP, nullptr, &tstp);
  if (tstp.sa_handler != SIG_IGN) Catch(SIGTSTP, OnStop, SA_RESTART);
  WatchResizes();
  g_previousTerminate = std::set_terminate(OnTerminate);
#ifdef DOV_SANITIZED
  __sanitizer_set_death_callback(OnSanitizerDeath);
#endif
}

void WatchResizes() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  if (pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0) g_wake[0] = g_wake[1] = -1;
  // Calls the handlers interrupt (reads and writes of the session's socket)
  // go on by themselves; a key wait is woken by the pipe.
  Catch(SIGCONT, OnContinue, SA_RESTART);
  Catch(SIGWINCH, OnResize, SA_RESTART);
}

void NoteResize() {
  g_resizePending = true;
  if (g_wake[1] >= 0) {
    const char byte = 1;
    ssize_t n = write(g_wake[1], &byte, 1);  // a full pipe wakes the wait already
    (void)n;
  }
}

bool ResizePending() { return g_resizePending; }

void TakeResize() {
  g_resizePending = false;
  if (g_wake[0] < 0) return;
  char buf[64];
  while (read(g_wake[0], buf, sizeof buf) > 0) {
  }
}

int ResizeWakeFd() { return g_wake[0]; }

void BlockInThisThread() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kEnding) sigaddset(&set, s);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  sigaddset(&set, SIGWINCH);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace platform::signals
