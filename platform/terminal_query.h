// Asking the terminal at start how it reports keys: whether Ctrl-Enter comes
// apart from Enter.
//
// Three queries go out together, after the keyboard modes are switched on:
// the kitty keyboard protocol's flags (CSI ? u, answered CSI ? flags u),
// xterm's modifyOtherKeys level (CSI ? 4 m, answered CSI > 4 ; level m) and
// the primary device attributes (CSI c, answered CSI ? ... c). Every
// terminal answers the last one and answers in order, while a terminal that
// does not know a query stays silent: the attributes' answer is the
// sentinel after which nothing more is to come. tmux answers the
// attributes itself and neither of the others.
//
// KeyboardReplies is the parser: bytes in, answers out, no I/O. Bytes that
// are no answer (keys typed meanwhile) are handed on unchanged, in order.
// ReadKeyboardAnswers does the reading, bounded in time, so that a silent
// or absent terminal never holds up the start. An answer that comes too
// late reaches the key decoder, which drops it whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The queries, in the order they are written.
inline constexpr std::string_view kKeyboardQueries = "\x1b[?u\x1b[?4m\x1b[c";

// How long the start waits for the answers at most, in milliseconds.
inline constexpr int kKeyboardQueryWaitMs = 500;

struct KeyboardAnswers {
  int KittyFlags = -1;       // the kitty protocol's flags; -1: no answer
  int ModifyOtherKeys = -1;  // xterm's modifyOtherKeys level; -1: no answer
  bool Attributes = false;   // the device attributes came: all answers are in

  // Ctrl-Enter comes apart from Enter: the kitty protocol's "disambiguate"
  // flag is set, or modifyOtherKeys is on.
  bool CtrlEnterApart() const { return (KittyFlags > 0 && (KittyFlags & 1) != 0) || ModifyOtherKeys >= 1; }
};

class KeyboardReplies {
 public:
  // The longest answer taken; a longer sequence is handed on as it is.
  static constexpr std::size_t kMaxReply = 64;

  // Parses Bytes; bytes that belong to no answer are appended to Other.
  // Once the attributes' answer has come, every byte goes to Other.
  void Feed(std::string_view bytes, std::string& other);
  // No more bytes will come: an answer begun and not finished goes to
  // Other as it came.
  void Finish(std::string& other);

  bool Complete() const { return answers_.Attributes; }
  const KeyboardAnswers& Answers() const { return answers_; }

 private:
  enum class State { Ground, Escape, Csi, Params };
  void Byte(char b, std::string& other);
  void Release(std::string& other);
  bool Dispatch(char final);

  State state_ = State::Ground;
  std::string held_;  // the answer so far, from its ESC
  char marker_ = 0;   // "?" or ">"
  KeyboardAnswers answers_;
};

// Reads InFd (a terminal in raw mode, the queries just written) until the
// attributes' answer has come, input ends or WaitMs have passed. Bytes that
// were no answer are appended to TypedAhead.
KeyboardAnswers ReadKeyboardAnswers(int inFd, int waitMs, std::string& typedAhead);

}  // namespace platform
