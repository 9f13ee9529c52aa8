// Turns the bytes a terminal sends for key presses into PC key codes.
//
// Understands the forms of xterm and its kin (VTE, foot, tmux), the kitty
// keyboard protocol's first level (CSI code ; modifiers u), xterm's
// modifyOtherKeys (CSI 27 ; modifiers ; code ~), rxvt and the Linux console:
// cursor and editing keys in CSI and SS3 form, function keys, Alt as an ESC
// prefix, UTF-8 characters (delivered as their code points), and bracketed
// paste.
//
// Bytes in, keys out, no I/O: the caller feeds what it read and, when an
// incomplete sequence has waited long enough (a lone ESC is the Esc key),
// calls Settle. Sequences are bounded; unknown sequences, parameters out of
// range, malformed UTF-8 and C1 controls are dropped whole, never passed on
// as stray characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc_keys.h"

namespace platform {

class KeyDecoder {
 public:
  // Longest paste kept (its start); the rest is read and dropped.
  static constexpr std::size_t kMaxPaste = 65536;
  // How long the caller lets an incomplete sequence wait for its next byte.
  static constexpr int kSettleMs = 40;

  // Decodes Bytes; completed keys are appended to Out in order.
  void Feed(std::string_view bytes, std::vector<KeyEvent>& out);
  void Feed(std::uint8_t byte, std::vector<KeyEvent>& out);

  // An escape sequence or a UTF-8 character has begun and is not complete.
  bool Pending() const { return state_ != State::Ground && state_ != State::Paste; }
  // A bracketed paste has begun and its end marker has not come yet.
  bool InPaste() const { return state_ == State::Paste; }

  // No further byte came in time: a lone ESC is the Esc key, ESC O is Alt-O,
  // anything else incomplete is dropped. A paste goes on.
  void Settle(std::vector<KeyEvent>& out);
  // The input has ended: as Settle, and a paste in progress is delivered
  // with what came of it.
  void Finish(std::vector<KeyEvent>& out);

 private:
  enum class State { Ground, Escape, Csi, CsiBracket, Ss3, Utf8, Paste };

  void Ground(std::uint8_t b, std::vector<KeyEvent>& out);
  void Escape(std::uint8_t b, std::vector<KeyEvent>& out);
  void Csi(std::uint8_t b, std::vector<KeyEvent>& out);
  void Ss3(std::uint8_t b, std::vector<KeyEvent>& out);
  void Utf8(std::uint8_t b, std::vector<KeyEvent>& out);
  void Paste(std::uint8_t b, std::vector<KeyEvent>& out);
  void StartUtf8(std::uint8_t lead, bool drop);
  void DispatchCsi(std::uint8_t final, std::vector<KeyEvent>& out);
  void DispatchSs3(std::uint8_t final, std::vector<KeyEvent>& out);
  void EndPaste(std::vector<KeyEvent>& out);

  State state_ = State::Ground;
  // CSI: parameter bytes (bounded), the private marker, intermediates.
  static constexpr std::size_t kMaxParams = 32;
  std::string params_;
  bool overflow_ = false;
  char private_ = 0;
  char intermediate_ = 0;
  int intermediates_ = 0;
  // SS3: modifier digits.
  int ss3Mod_ = 0;
  int ss3Digits_ = 0;
  // UTF-8: bytes still needed, the value so far, its smallest valid value,
  // and whether the character is to be dropped (it followed an ESC).
  int utfNeed_ = 0;
  char32_t utfValue_ = 0;
  char32_t utfMin_ = 0;
  bool utfDrop_ = false;
  // Paste: the text so far, bytes seen, how much of the end marker matched.
  std::string paste_;
  std::size_t pasteBytes_ = 0;
  std::size_t markerMatched_ = 0;
};

}  // namespace platform
