#include "platform/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <vector>

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/signals.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

struct Keyboard {
  int Fd = -1;
  bool Eof = false;
  KeyDecoder Decoder;
  std::deque<KeyEvent> Queue;
  Clock::time_point LastByte;
};

// Main thread only: no lock.
Keyboard& K() {
  static Keyboard* keyboard = new Keyboard;
  return *keyboard;
}

bool g_ctrlEnterApart = false;

void Take(Keyboard& k, std::vector<KeyEvent>& keys) {
  for (KeyEvent& e : keys) k.Queue.push_back(std::move(e));
  keys.clear();
}

// Reads what input is there within TimeoutMs (-1: wait for it); returns
// false when nothing came. A resize ends the wait too.
bool ReadInput(Keyboard& k, int timeoutMs) {
  if (k.Fd < 0 || k.Eof) return false;
  pollfd p[2] = {{k.Fd, POLLIN, 0}, {signals::ResizeWakeFd(), POLLIN, 0}};
  int ready = poll(p, 2, timeoutMs);  // a descriptor of -1 is left out
  if (ready <= 0) return false;  // timeout, or a signal came (EINTR)
  if (p[0].revents == 0) return false;  // only the resize woke us
  char buf[4096];
  ssize_t n = ::read(k.Fd, buf, sizeof buf);
  std::vector<KeyEvent> keys;
  if (n > 0) {
    k.Decoder.Feed(std::string_view(buf, static_cast<std::size_t>(n)), keys);
    k.LastByte = Clock::now();
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    k.Eof = true;  // end of input, or the terminal went away
    k.Decoder.Finish(keys);
  }
  Take(k, keys);
  return n > 0;
}

int MsSinceLastByte(const Keyboard& k) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - k.LastByte).count());
}

// An incomplete sequence that waited long enough is settled (a lone ESC is
// the Esc key).
void SettleIfDue(Keyboard& k) {
  if (!k.Decoder.Pending() || MsSinceLastByte(k) < KeyDecoder::kSettleMs) return;
  std::vector<KeyEvent> keys;
  k.Decoder.Settle(keys);
  Take(k, keys);
}

KeyEvent Deliver(Keyboard& k) {
  KeyEvent e = std::move(k.Queue.front());
  k.Queue.pop_front();
  return e;
}

// The event that tells the caller to take in the terminal's new size.
KeyEvent TakeResizeEvent() {
  signals::TakeResize();
  KeyEvent e;
  e.Resize = true;
  return e;
}

}  // namespace

void AttachKeyboard(int fd, std::string_view typedAhead) {
  Keyboard& k = K();
  k = Keyboard{};
  k.Fd = fd;
  std::vector<KeyEvent> keys;
  k.Decoder.Feed(typedAhead, keys);
  k.LastByte = Clock::now();
  Take(k, keys);
}

bool CtrlEnterApart() { return g_ctrlEnterApart; }

void SetCtrlEnterApart(bool apart) { g_ctrlEnterApart = apart; }

bool ResizePending() { return signals::ResizePending(); }

KeyEvent GetKey() {
  Keyboard& k = K();
  for (;;) {
    // A resize first: the screen at the old size is not worth showing.
    if (signals::ResizePending()) return TakeResizeEvent();
    FlushConsole();  // also repaints after the program was continued
    if (!k.Queue.empty()) return Deliver(k);
    if (k.Eof || k.Fd < 0) ExitProgram(1);
    int timeout = -1;
    if (k.Decoder.Pending()) {
      timeout = KeyDecoder::kSettleMs - MsSinceLastByte(k);
      if (timeout < 0) timeout = 0;
    }
    ReadInput(k, timeout);
    SettleIfDue(k);
  }
}

bool KeyAvailable() {
  Keyboard& k = K();
  if (signals::ResizePending()) return true;
  FlushConsole();
  // Read everything that is there (a long paste comes in several reads).
  for (int i = 0; i < 256 && ReadInput(k, 0); ++i) {
  }
  SettleIfDue(k);
  return !k.Queue.empty();
}

bool InputEnded() {
  Keyboard& k = K();
  return k.Eof && k.Queue.empty();
}

}  // namespace platform
