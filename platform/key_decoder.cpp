#include "platform/key_decoder.h"

#include <algorithm>
#include <optional>

#include "platform/utf8.h"

namespace platform {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr char kPasteEnd[] = "\x1b[201~";
constexpr std::size_t kPasteEndLength = sizeof kPasteEnd - 1;

void Put(std::vector<KeyEvent>& out, std::optional<KeyEvent> key) {
  if (key) out.push_back(std::move(*key));
}

KeyEvent Character(char32_t ch) {
  KeyEvent e;
  e.Char = ch;
  return e;
}

// The numeric parameters of a CSI sequence: up to four, separated by ";",
// each with up to three sub-parameters separated by ":". Missing values
// are -1.
struct CsiParams {
  static constexpr int kMax = 4;
  static constexpr int kSub = 3;
  static constexpr int kLargest = 1114111;  // the largest Unicode value
  int Count = 0;
  int Value[kMax][kSub];
  bool Ok = true;

  explicit CsiParams(std::string_view text) {
    for (auto& p : Value) std::fill(std::begin(p), std::end(p), -1);
    if (text.empty()) return;
    int param = 0, sub = 0;
    Count = 1;
    for (char c : text) {
      if (c == ';') {
        if (++param >= kMax) { Ok = false; return; }
        sub = 0;
        Count = param + 1;
      } else if (c == ':') {
        if (++sub >= kSub) { Ok = false; return; }
      } else if (c >= '0' && c <= '9') {
        int& v = Value[param][sub];
        v = (v < 0 ? 0 : v) * 10 + (c - '0');
        if (v > kLargest) { Ok = false; return; }
      } else {
        Ok = false;  // "<", "=", ">" or "?" inside the parameters
        return;
      }
    }
  }
  int Get(int param, int sub = 0) const { return param < kMax && sub < kSub ? Value[param][sub] : -1; }
};

// Modifiers of the xterm and kitty form: 1 + a bit set (1 Shift, 2 Alt,
// 4 Ctrl, 8 Super, 16 Hyper, 32 Meta, 64 Caps Lock, 128 Num Lock). A
// missing value means none. The lock keys are ignored, Meta counts as Alt;
// keys with Super or Hyper are not PC keys (false).
bool DecodeModifiers(int value, Modifiers& m) {
  if (value < 0) value = 1;
  if (value < 1 || value > 256) return false;
  int bits = (value - 1) & ~(64 | 128);
  if (bits & (8 | 16)) return false;
  m.Shift = (bits & 1) != 0;
  m.Alt = (bits & (2 | 32)) != 0;
  m.Ctrl = (bits & 4) != 0;
  return true;
}

// The key of CSI n ~ (xterm, VT220, rxvt, the Linux console).
std::optional<Key> TildeKey(int n) {
  switch (n) {
    case 1: case 7: return Key::Home;
    case 2: return Key::Insert;
    case 3: return Key::Delete;
    case 4: case 8: return Key::End;
    case 5: return Key::PageUp;
    case 6: return Key::PageDown;
    case 11: return Key::F1;
    case 12: return Key::F2;
    case 13: return Key::F3;
    case 14: return Key::F4;
    case 15: return Key::F5;
    case 17: return Key::F6;
    case 18: return Key::F7;
    case 19: return Key::F8;
    case 20: return Key::F9;
    case 21: return Key::F10;
    case 23: return Key::F11;
    case 24: return Key::F12;
    default: return std::nullopt;
  }
}

// A key given by its code (kitty's CSI code u and xterm's modifyOtherKeys
// CSI 27 ; modifiers ; code ~): a Unicode character or one of kitty's
// functional keys.
std::optional<KeyEvent> CodeKey(int code, Modifiers m) {
  switch (code) {
    case 27: return PcKey(Key::Esc, m);
    case 13: return PcKey(Key::Enter, m);
    case 9: return PcKey(Key::Tab, m);
    case 8: case 127: return PcKey(Key::Backspace, m);
    default: break;
  }
  // kitty's keypad keys (reported apart from the main keys).
  if (code >= 57399 && code <= 57408) return PcKey(Key::Char, m, static_cast<char32_t>('0' + code - 57399));
  switch (code) {
    case 57409: return PcKey(Key::Char, m, '.');
    case 57410: return PcKey(Key::Char, m, '/');
    case 57411: return PcKey(Key::Char, m, '*');
    case 57412: return PcKey(Key::Char, m, '-');
    case 57413: return PcKey(Key::Char, m, '+');
    case 57414: return PcKey(Key::Enter, m);
    case 57415: return PcKey(Key::Char, m, '=');
    case 57416: return PcKey(Key::Char, m, ',');
    case 57417: return PcKey(Key::Left, m);
    case 57418: return PcKey(Key::Right, m);
    case 57419: return PcKey(Key::Up, m);
    case 57420: return PcKey(Key::Down, m);
    case 57421: return PcKey(Key::PageUp, m);
    case 57422: return PcKey(Key::PageDown, m);
    case 57423: return PcKey(Key::Home, m);
    case 57424: return PcKey(Key::End, m);
    case 57425: return PcKey(Key::Insert, m);
    case 57426: return PcKey(Key::Delete, m);
    default: break;
  }
  if (code >= 0x20 && code < 0x7F) return PcKey(Key::Char, m, static_cast<char32_t>(code));
  if (code < 0xA0 || (code >= 0xD800 && code <= 0xDFFF) || (code >= 57344 && code <= 63743)) {
    return std::nullopt;  // controls, surrogates, kitty's other functional keys
  }
  return PcKey(Key::Char, m, static_cast<char32_t>(code));  // none with Ctrl or Alt
}

std::optional<KeyEvent> LetterKey(std::uint8_t final, Modifiers m) {
  switch (final) {
    case 'A': return PcKey(Key::Up, m);
    case 'B': return PcKey(Key::Down, m);
    case 'C': return PcKey(Key::Right, m);
    case 'D': return PcKey(Key::Left, m);
    case 'H': return PcKey(Key::Home, m);
    case 'F': return PcKey(Key::End, m);
    case 'P': return PcKey(Key::F1, m);
    case 'Q': return PcKey(Key::F2, m);
    case 'R': return PcKey(Key::F3, m);
    case 'S': return PcKey(Key::F4, m);
    default: return std::nullopt;
  }
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::vector<KeyEvent>& out) {
  for (char c : bytes) Feed(static_cast<std::uint8_t>(c), out);
}

void KeyDecoder::Feed(std::uint8_t b, std::vector<KeyEvent>& out) {
  switch (state_) {
    case State::Ground: Ground(b, out); break;
    case State::Escape: Escape(b, out); break;
    case State::Csi: Csi(b, out); break;
    case State::CsiBracket:
      // The Linux console's F1..F5: ESC [ [ A .. ESC [ [ E.
      state_ = State::Ground;
      if (b >= 'A' && b <= 'E') {
        Put(out, PcKey(static_cast<Key>(static_cast<int>(Key::F1) + (b - 'A')), {}));
      } else if (b < 0x20 || b >= 0x7F) {
        Ground(b, out);
      }
      break;
    case State::Ss3: Ss3(b, out); break;
    case State::Utf8: Utf8(b, out); break;
    case State::Paste: Paste(b, out); break;
  }
}

void KeyDecoder::Ground(std::uint8_t b, std::vector<KeyEvent>& out) {
  if (b == kEsc) {
    state_ = State::Escape;
  } else if (b == 0x00) {
    // Ctrl-Space and Ctrl-@: a 0 would start an extended key. Dropped.
  } else if (b == 0x7F) {
    out.push_back(Character(8));  // Backspace
  } else if (b < 0x80) {
    out.push_back(Character(b));  // characters and control keys as they are
  } else {
    StartUtf8(b, false);
  }
}

void KeyDecoder::Escape(std::uint8_t b, std::vector<KeyEvent>& out) {
  state_ = State::Ground;
  Modifiers alt;
  alt.Alt = true;
  if (b == '[') {
    state_ = State::Csi;
    params_.clear();
    overflow_ = false;
    private_ = 0;
    intermediate_ = 0;
    intermediates_ = 0;
  } else if (b == 'O') {
    state_ = State::Ss3;
    ss3Mod_ = 0;
    ss3Digits_ = 0;
  } else if (b == kEsc) {
    out.push_back(Character(27));  // Esc, and another sequence may follow
    state_ = State::Escape;
  } else if (b == 0x7F || b == 0x08) {
    Put(out, PcKey(Key::Backspace, alt));
  } else if (b == 0x0D) {
    Put(out, PcKey(Key::Enter, alt));
  } else if (b >= 0x20 && b < 0x7F) {
    Put(out, PcKey(Key::Char, alt, b));
  } else if (b >= 0x80) {
    StartUtf8(b, true);  // Alt with a non-ASCII character: no PC code
  }
  // ESC with another control character (Ctrl-Alt combinations): dropped.
}

void KeyDecoder::Csi(std::uint8_t b, std::vector<KeyEvent>& out) {
  if (b >= 0x30 && b <= 0x3F) {
    if (intermediates_ > 0) overflow_ = true;  // parameters after an intermediate
    if (params_.empty() && private_ == 0 && (b == '<' || b == '=' || b == '>' || b == '?')) {
      private_ = static_cast<char>(b);
    } else if (params_.size() < kMaxParams) {
      params_ += static_cast<char>(b);
    } else {
      overflow_ = true;
    }
  } else if (b >= 0x20 && b <= 0x2F) {
    // rxvt ends Shift+key with "$" (ESC [ 2 $ is Shift-Ins).
    if (b == '$' && private_ == 0 && intermediates_ == 0 && !params_.empty() &&
        std::all_of(params_.begin(), params_.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      DispatchCsi(b, out);
      return;
    }
    intermediate_ = static_cast<char>(b);
    ++intermediates_;
  } else if (b >= 0x40 && b <= 0x7E) {
    DispatchCsi(b, out);
  } else if (b == kEsc) {
    state_ = State::Escape;  // the sequence broke off: drop it
  } else {
    state_ = State::Ground;  // likewise, and the byte counts on its own
    Ground(b, out);
  }
}

void KeyDecoder::DispatchCsi(std::uint8_t final, std::vector<KeyEvent>& out) {
  state_ = State::Ground;
  if (overflow_ || private_ != 0) return;  // replies and private reports: not keys
  if (final != '$' && intermediates_ != 0) return;
  if (final == '[' && params_.empty()) {
    state_ = State::CsiBracket;
    return;
  }
  CsiParams p(params_);
  if (!p.Ok) return;
  if (p.Get(1, 1) == 3) return;  // kitty: a key release
  Modifiers m;
  if (!DecodeModifiers(p.Get(1), m)) return;

  switch (final) {
    case '~': case '^': case '@': case '$': {
      int n = p.Get(0);
      if (final == '~' && n == 200 && p.Count == 1) {
        state_ = State::Paste;
        paste_.clear();
        pasteBytes_ = 0;
        markerMatched_ = 0;
        return;
      }
      if (final == '~' && n == 27) {  // modifyOtherKeys
        if (p.Count != 3 || p.Get(2) < 0) return;
        Put(out, CodeKey(p.Get(2), m));
        return;
      }
      if (p.Count > 2) return;
      if (final == '^' || final == '@') m.Ctrl = true;   // rxvt: Ctrl, Ctrl+Shift
      if (final == '$' || final == '@') m.Shift = true;  // rxvt: Shift
      std::optional<Key> key = TildeKey(n);
      if (key) Put(out, PcKey(*key, m));
      return;
    }
    case 'u':
      if (p.Count > 3 || p.Get(0) < 0) return;
      Put(out, CodeKey(p.Get(0), m));
      return;
    case 'A': case 'B': case 'C': case 'D': case 'H': case 'F':
    case 'P': case 'Q': case 'R': case 'S': {
      if (p.Count > 2) return;
      int first = p.Get(0);
      if (p.Count == 2 && first != 1 && first != -1) return;  // also a cursor position report
      if (p.Count == 1 && first > 1) {
        // Old xterm and some others: CSI 5 D for Ctrl-Left.
        if (final == 'R' || !DecodeModifiers(first, m)) return;
      }
      Put(out, LetterKey(final, m));
      return;
    }
    case 'Z':  // Shift-Tab
      if (!params_.empty() && p.Count != 2) return;
      m.Shift = true;
      Put(out, PcKey(Key::Tab, m));
      return;
    case 'a': case 'b': case 'c': case 'd': {  // rxvt: Shift with an arrow
      if (!params_.empty()) return;
      static constexpr Key kArrows[] = {Key::Up, Key::Down, Key::Right, Key::Left};
      m.Shift = true;
      Put(out, PcKey(kArrows[final - 'a'], m));
      return;
    }
    default:
      return;  // focus reports, the keypad's 5, everything else
  }
}

void KeyDecoder::Ss3(std::uint8_t b, std::vector<KeyEvent>& out) {
  if (b >= '0' && b <= '9') {
    if (++ss3Digits_ > 3) {
      state_ = State::Ground;  // no key has such a modifier: drop
      return;
    }
    ss3Mod_ = ss3Mod_ * 10 + (b - '0');
  } else if (b >= 0x40 && b <= 0x7E) {
    DispatchSs3(b, out);
  } else if (b == kEsc) {
    state_ = State::Escape;
  } else {
    state_ = State::Ground;
    Ground(b, out);
  }
}

void KeyDecoder::DispatchSs3(std::uint8_t final, std::vector<KeyEvent>& out) {
  state_ = State::Ground;
  Modifiers m;
  if (!DecodeModifiers(ss3Digits_ > 0 ? ss3Mod_ : -1, m)) return;
  if (final == 'M') {  // keypad Enter
    Put(out, PcKey(Key::Enter, m));
  } else if (final >= 'a' && final <= 'd') {  // rxvt: Ctrl with an arrow
    static constexpr Key kArrows[] = {Key::Up, Key::Down, Key::Right, Key::Left};
    m.Ctrl = true;
    Put(out, PcKey(kArrows[final - 'a'], m));
  } else if (final >= 'p' && final <= 'y') {  // keypad digits in application mode
    Put(out, PcKey(Key::Char, m, static_cast<char32_t>('0' + final - 'p')));
  } else if (final >= 'j' && final <= 'o') {  // keypad * + , - . /
    Put(out, PcKey(Key::Char, m, static_cast<char32_t>("*+,-./"[final - 'j'])));
  } else if (final == 'X') {
    Put(out, PcKey(Key::Char, m, '='));
  } else {
    Put(out, LetterKey(final, m));
  }
}

void KeyDecoder::StartUtf8(std::uint8_t lead, bool drop) {
  Utf8Lead decoded;
  if (!DecodeLead(lead, decoded)) return;  // not a lead byte: dropped
  state_ = State::Utf8;
  utfDrop_ = drop;
  utfNeed_ = decoded.Continuations;
  utfValue_ = decoded.Bits;
  utfMin_ = decoded.Smallest;
}

void KeyDecoder::Utf8(std::uint8_t b, std::vector<KeyEvent>& out) {
  if ((b & 0xC0) != 0x80) {
    state_ = State::Ground;  // cut short: drop it, the byte counts on its own
    Ground(b, out);
    return;
  }
  utfValue_ = (utfValue_ << 6) | (b & 0x3F);
  if (--utfNeed_ > 0) return;
  state_ = State::Ground;
  if (utfDrop_ || utfValue_ < utfMin_ || !IsScalarValue(utfValue_)) return;
  if (IsControl(utfValue_)) return;  // a C1 control: no key
  out.push_back(Character(utfValue_));
}

void KeyDecoder::Paste(std::uint8_t b, std::vector<KeyEvent>& out) {
  ++pasteBytes_;
  if (paste_.size() < kMaxPaste + kPasteEndLength) paste_ += static_cast<char>(b);
  if (b == static_cast<std::uint8_t>(kPasteEnd[markerMatched_])) {
    if (++markerMatched_ == kPasteEndLength) EndPaste(out);
  } else {
    markerMatched_ = b == kEsc ? 1 : 0;
  }
}

void KeyDecoder::EndPaste(std::vector<KeyEvent>& out) {
  std::size_t length = std::min(pasteBytes_ - markerMatched_, kMaxPaste);
  paste_.resize(std::min(length, paste_.size()));
  KeyEvent e;
  e.Char = 0;
  e.Ext = keys::Ins;  // with Shift: the line editor pastes
  e.Shift = true;
  e.Paste = true;
  e.Text = std::move(paste_);
  out.push_back(std::move(e));
  paste_.clear();
  pasteBytes_ = 0;
  markerMatched_ = 0;
  state_ = State::Ground;
}

void KeyDecoder::Settle(std::vector<KeyEvent>& out) {
  switch (state_) {
    case State::Escape:
      out.push_back(Character(27));
      break;
    case State::Ss3:
      if (ss3Digits_ == 0) {  // ESC O alone: Alt-O
        Modifiers alt;
        alt.Alt = true;
        Put(out, PcKey(Key::Char, alt, 'O'));
      }
      break;
    case State::Paste:
      return;
    default:
      break;
  }
  state_ = State::Ground;
}

void KeyDecoder::Finish(std::vector<KeyEvent>& out) {
  if (state_ == State::Paste) {
    EndPaste(out);
  } else {
    Settle(out);
  }
}

}  // namespace platform
