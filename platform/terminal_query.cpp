#include "platform/terminal_query.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace platform {
namespace {

constexpr char kEsc = '\x1b';

// The first two numbers of an answer's parameters ("4;1" gives 4 and 1);
// a missing number is 0, sub-parameters after ":" are ignored, and numbers
// stop growing at a bound far above any flag or level.
struct TwoNumbers {
  int First = 0;
  int Second = 0;
  explicit TwoNumbers(std::string_view params) {
    int index = 0;
    bool sub = false;
    for (char c : params) {
      if (c == ';') {
        ++index;
        sub = false;
      } else if (c == ':') {
        sub = true;
      } else if (!sub && index < 2) {
        int& n = index == 0 ? First : Second;
        if (n < 100000) n = n * 10 + (c - '0');
      }
    }
  }
};

}  // namespace

void KeyboardReplies::Feed(std::string_view bytes, std::string& other) {
  for (char b : bytes) Byte(b, other);
}

void KeyboardReplies::Finish(std::string& other) { Release(other); }

void KeyboardReplies::Release(std::string& other) {
  other += held_;
  held_.clear();
  state_ = State::Ground;
}

void KeyboardReplies::Byte(char b, std::string& other) {
  if (Complete()) {
    other += b;
    return;
  }
  switch (state_) {
    case State::Ground:
      if (b == kEsc) {
        held_ = b;
        state_ = State::Escape;
      } else {
        other += b;
      }
      return;
    case State::Escape:
      if (b == '[') {
        held_ += b;
        state_ = State::Csi;
        return;
      }
      break;
    case State::Csi:
      if (b == '?' || b == '>') {
        held_ += b;
        marker_ = b;
        state_ = State::Params;
        return;
      }
      break;
    case State::Params:
      if (((b >= '0' && b <= '9') || b == ';' || b == ':') && held_.size() < kMaxReply) {
        held_ += b;
        return;
      }
      if (b >= 0x40 && b <= 0x7E && Dispatch(b)) {
        held_.clear();
        state_ = State::Ground;
        return;
      }
      if (b >= 0x40 && b <= 0x7E) {
        // A whole sequence, but no answer of ours: handed on whole.
        held_ += b;
        Release(other);
        return;
      }
      break;
  }
  // Not an answer after all: what was held goes on, and the byte counts on
  // its own (it may begin an answer).
  Release(other);
  Byte(b, other);
}

bool KeyboardReplies::Dispatch(char final) {
  std::string_view params = std::string_view(held_).substr(3);  // after ESC [ marker
  TwoNumbers n(params);
  if (marker_ == '?' && final == 'u') {
    answers_.KittyFlags = n.First;
    return true;
  }
  if (marker_ == '>' && final == 'm' && n.First == 4) {
    answers_.ModifyOtherKeys = n.Second;
    return true;
  }
  if (marker_ == '?' && final == 'c') {
    answers_.Attributes = true;
    return true;
  }
  return false;
}

KeyboardAnswers ReadKeyboardAnswers(int inFd, int waitMs, std::string& typedAhead) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  KeyboardReplies replies;
  while (!replies.Complete()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{inFd, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buf[256];
    ssize_t n = ::read(inFd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;  // input ended: the keyboard finds out for itself
    replies.Feed(std::string_view(buf, static_cast<std::size_t>(n)), typedAhead);
  }
  replies.Finish(typedAhead);
  return replies.Answers();
}

}  // namespace platform
