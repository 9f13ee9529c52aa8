#include "app/line_editor.h"

#include <algorithm>

#include "platform/clipboard.h"
#include "screen/screen.h"

namespace app {

bool LeaveRequested = false;
bool SaveRequested = false;

namespace {

// Key bytes: characters, and the extended codes that follow a 0.
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kCtrlEnter = 10;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kCtrlT = 20;
constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kCopyChar = 224;  // Ctrl-Ins as some keyboards deliver it
constexpr std::uint8_t kAltBackspace = 0x0E;
constexpr std::uint8_t kAltY = 0x15;
constexpr std::uint8_t kHome = 0x47;
constexpr std::uint8_t kLeft = 0x4B;
constexpr std::uint8_t kRight = 0x4D;
constexpr std::uint8_t kEnd = 0x4F;
constexpr std::uint8_t kIns = 0x52;
constexpr std::uint8_t kDel = 0x53;
constexpr std::uint8_t kCtrlLeft = 0x73;
constexpr std::uint8_t kCtrlRight = 0x74;
constexpr std::uint8_t kCtrlIns = 0x92;

constexpr std::size_t kMaxPaste = 255;

bool IsBlank(char c) { return c == ' '; }

// One call of EditLine. Pos is the cursor's offset in the field, 0 to Width;
// Pos = Width is shown on the last cell.
class Editor {
 public:
  Editor(int x, int y, std::uint8_t editAttr, std::uint8_t normalAttr, int width, bool masked)
      : x_(x), y_(y), width_(width), editAttr_(editAttr), normalAttr_(normalAttr), masked_(masked) {}

  std::string Run(const std::string& start) {
    LeaveRequested = false;
    SaveRequested = false;
    screen::MoveCursor(x_, y_);
    if (masked_) {
      startText_ = start.substr(0, static_cast<std::size_t>(width_));
      startText_.resize(static_cast<std::size_t>(width_), ' ');
    } else {
      startText_ = screen::ScreenText(x_, y_, width_);
    }
    Show(startText_, editAttr_);
    for (;;) {
      screen::CurrentAttr = editAttr_;
      SetShape();
      std::uint8_t ch = screen::GetKey();
      std::uint8_t code = ch == 0 ? screen::GetKey() : 0;
      screen::HideCursor();
      ++keyCount_;
      if (ch == kEnter || ch == kEsc || ch == kCtrlEnter) {
        std::string text = Read();
        Show(text, normalAttr_);
        screen::HideCursor();
        LeaveRequested = ch != kEnter;
        SaveRequested = ch == kCtrlEnter;
        return TrimField(text);
      }
      std::string s = Read();
      if (ch == 0) {
        Extended(code, s);
      } else {
        Character(ch, s);
      }
      Show(s, editAttr_);
      screen::MoveCursor(x_ + std::min(pos_, width_ - 1), y_);
    }
  }

 private:
  // The field text: the screen's cells, or the masked field's own text.
  std::string Read() const { return masked_ ? text_ : screen::ScreenText(x_, y_, width_); }

  // Makes S the field text and draws it (or its mask) in Attr.
  void Show(const std::string& s, std::uint8_t attr) {
    if (masked_) {
      text_ = s;
      screen::WriteAt(x_, y_, MaskOf(s, width_), attr);
    } else {
      screen::WriteAt(x_, y_, s, attr);
    }
  }

  // A thin cursor low in the cell for insert mode, a tall block for
  // overwrite mode; either makes the cursor visible.
  void SetShape() const {
    if (insert_) {
      screen::SetCursorShape(-80, -90);
    } else {
      screen::SetCursorShape(-15, -70);
    }
  }

  void Character(std::uint8_t ch, std::string& s) {
    const std::size_t pos = static_cast<std::size_t>(pos_);
    if (ch == kCopyChar) {
      if (pos_ < width_) CopyField(x_, y_, width_, masked_);
    } else if (ch >= 32) {
      if (pos_ >= width_) return;  // the field is full at the cursor
      if (keyCount_ == 1) s.assign(static_cast<std::size_t>(width_), ' ');
      if (insert_) {
        s.insert(pos, 1, static_cast<char>(ch));
        s.resize(static_cast<std::size_t>(width_));  // the last character falls off
      } else {
        s[pos] = static_cast<char>(ch);
      }
      ++pos_;
    } else if (ch == kCtrlT) {
      DeleteWord(s);
    } else if (ch == kBackspace) {
      if (pos_ == width_) {
        if (IsBlank(s[pos - 1])) {
          pos_ = std::max(width_ - 2, 0);
        } else {
          s[pos - 1] = ' ';
          pos_ = width_ - 1;
        }
      } else if (pos_ > 0) {
        s.erase(pos - 1, 1);
        s += ' ';
        --pos_;
      }
    }
  }

  void Extended(std::uint8_t code, std::string& s) {
    switch (code) {
      case kLeft:
        if (pos_ > 0) pos_ = std::min(pos_, width_ - 1) - 1;
        if (pos_ < 0) pos_ = 0;
        break;
      case kRight:
        if (pos_ < width_ - 1) ++pos_;
        break;
      case kIns:
        if (screen::ShiftPressed()) {
          Paste(s);
        } else {
          insert_ = !insert_;
        }
        break;
      case kHome:
        pos_ = 0;
        break;
      case kEnd: {
        int blanks = 0;
        while (blanks < width_ && IsBlank(s[static_cast<std::size_t>(width_ - 1 - blanks)])) ++blanks;
        pos_ = width_ - blanks;
        break;
      }
      case kDel:
        if (pos_ == width_) pos_ = width_ - 1;
        s.erase(static_cast<std::size_t>(pos_), 1);
        s += ' ';
        break;
      case kCtrlIns:
        CopyField(x_, y_, width_, masked_);
        break;
      case kAltY:
        pos_ = 0;
        s.assign(static_cast<std::size_t>(width_), ' ');
        break;
      case kAltBackspace:
        s = startText_;
        break;
      case kCtrlLeft:
        while (pos_ > 0 && IsBlank(s[static_cast<std::size_t>(pos_ - 1)])) --pos_;
        while (pos_ > 0 && !IsBlank(s[static_cast<std::size_t>(pos_ - 1)])) --pos_;
        break;
      case kCtrlRight:
        if (pos_ < width_) {
          // P counts from 1 as the character under the cursor; S[P] is s[P - 1].
          int p = pos_ + 1;
          while (!IsBlank(s[static_cast<std::size_t>(p - 1)]) && p < width_ - 1) ++p;
          while (IsBlank(s[static_cast<std::size_t>(p - 1)]) && p < width_) ++p;
          pos_ = p - 1;
        }
        break;
      default:
        break;  // other keys do nothing here
    }
  }

  // Ctrl-T: from the cursor's character, the blanks, then the word, then the
  // blanks after it go; the rest moves left.
  void DeleteWord(std::string& s) const {
    std::size_t i = static_cast<std::size_t>(pos_);
    auto eraseWhile = [&](bool blank) {
      while (i < s.size() && IsBlank(s[i]) == blank) s.erase(i, 1);
    };
    eraseWhile(true);
    eraseWhile(false);
    eraseWhile(true);
    s.resize(static_cast<std::size_t>(width_), ' ');
  }

  // Shift-Ins: the clipboard's characters overwrite from the cursor on,
  // control characters skipped, as far as the field goes.
  void Paste(std::string& s) {
    std::string t = PasteText();
    for (char c : t) {
      if (pos_ >= width_) break;
      if (static_cast<std::uint8_t>(c) < 32) continue;
      s[static_cast<std::size_t>(pos_)] = c;
      ++pos_;
    }
    if (pos_ == width_) pos_ = width_ - 1;
  }

  const int x_, y_, width_;
  const std::uint8_t editAttr_, normalAttr_;
  const bool masked_;
  std::string startText_;
  std::string text_;  // masked field only
  int pos_ = 0;
  bool insert_ = true;
  int keyCount_ = 0;
};

}  // namespace

std::string EditLine(int x, int y, std::uint8_t editAttr, std::uint8_t normalAttr, int width,
                     bool masked, const std::string& start) {
  width = std::clamp(width, 1, 255);
  Editor editor(x, y, editAttr, normalAttr, width, masked);
  return editor.Run(start);
}

void CopyField(int x, int y, int width, bool masked) {
  if (masked) return;
  platform::PutClipboard(TrimField(screen::ScreenText(x, y, width)));
}

std::string PasteText() {
  std::string text;
  if (platform::LastKeyWasPaste()) {
    // This Shift-Ins was a bracketed paste: its text is what the terminal's
    // clipboard holds.
    std::string pasted = platform::PastedText();
    platform::NotePastedText(pasted);
    text = pasted;
  } else {
    text = platform::GetClipboard();
  }
  std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  if (text.size() > kMaxPaste) text.resize(kMaxPaste);
  return text;
}

std::string TrimField(std::string_view text) {
  auto low = [](char c) { return static_cast<std::uint8_t>(c) <= 32; };
  std::size_t b = 0, e = text.size();
  while (b < e && low(text[b])) ++b;
  while (e > b && low(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

std::string MaskOf(std::string_view text, int width) {
  std::string mask(static_cast<std::size_t>(std::max(width, 0)), ' ');
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return mask;
  std::size_t last = text.find_last_not_of(' ');
  for (std::size_t i = first; i <= last && i < mask.size(); ++i) mask[i] = '*';
  return mask;
}

}  // namespace app
