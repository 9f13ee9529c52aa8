#include "app/line_editor.h"

#include <algorithm>

#include "platform/clipboard.h"
#include "platform/utf8.h"
#include "screen/screen.h"

namespace app {

bool LeaveRequested = false;
bool SaveRequested = false;
bool BackRequested = false;

FieldExit ExitOf(const screen::KeyEvent& key) {
  namespace k = screen::keys;
  switch (key.Char) {
    case k::Enter: case k::Tab: return FieldExit::Next;
    case k::Esc: return FieldExit::Cancel;
    case k::CtrlEnter: case k::CtrlS: return FieldExit::Save;
    case 0: break;
    default: return FieldExit::None;
  }
  switch (key.Ext) {
    case k::Down: return FieldExit::Next;
    case k::Up: case k::ShiftTab: return FieldExit::Back;
    case k::F2: return FieldExit::Save;
    default: return FieldExit::None;
  }
}

void NoteFieldExit(FieldExit exit) {
  LeaveRequested = exit == FieldExit::Cancel || exit == FieldExit::Save;
  SaveRequested = exit == FieldExit::Save;
  BackRequested = exit == FieldExit::Back;
}

namespace {

using screen::keys::Backspace;
using screen::keys::CtrlT;
namespace ext = screen::keys;

bool IsBlank(char32_t c) { return c == ' '; }

// A character that a paste may put into a field: no control character and
// no byte that is not UTF-8.
bool Pastable(char32_t c) { return !platform::IsControl(c) && !platform::IsEscapedByte(c); }

// Which part of a value of Length characters a field of Width cells shows
// when its first shown character is First: a mark in the first cell when
// First > 0, a mark in the last cell when the characters do not all fit into
// the cells that are left. Fields of fewer than 3 cells have no marks.
struct View {
  int Width;
  int Length;
  int First;

  bool MoreLeft() const { return Width >= 3 && First > 0; }
  bool MoreRight() const { return Width >= 3 && Length - First > Width - (MoreLeft() ? 1 : 0); }
  // The cells that show characters.
  int TextCells() const { return Width - (MoreLeft() ? 1 : 0) - (MoreRight() ? 1 : 0); }
  // The cell (from 0) of the character at Pos, or of the cursor behind the
  // last character.
  int CellOf(int pos) const { return (MoreLeft() ? 1 : 0) + pos - First; }
  bool Shows(int pos) const { return pos >= First && CellOf(pos) <= Width - 1 - (MoreRight() ? 1 : 0); }

  // The field's cells: the marks and the characters in view (asterisks when
  // Masked), filled up with blanks.
  std::string Image(const std::u32string& value, bool masked) const {
    std::string out;
    if (MoreLeft()) out += kMoreLeft;
    int shown = std::min(TextCells(), Length - First);
    for (int i = 0; i < shown; ++i) {
      platform::AppendUtf8(out, masked ? U'*' : value[static_cast<std::size_t>(First + i)]);
    }
    out.append(static_cast<std::size_t>(TextCells() - shown), ' ');
    if (MoreRight()) out += kMoreRight;
    return out;
  }
};

// One call of EditLine. Pos is the cursor's offset in the value, 0 to its
// length (behind the last character); First is the first character in view.
class Editor {
 public:
  Editor(int x, int y, std::uint8_t editAttr, std::uint8_t normalAttr, int width, bool masked,
         const std::string& start, const DialogKeys& dialogKeys, bool placeholder)
      : x_(x),
        y_(y),
        width_(width),
        editAttr_(editAttr),
        normalAttr_(normalAttr),
        masked_(masked),
        start_(platform::DecodeUtf8(start)),
        placeholder_(placeholder),
        holdsPlaceholder_(placeholder),
        value_(start_),
        dialogKeys_(dialogKeys) {}

  // Whether the field still holds the placeholder it started with.
  bool KeptPlaceholder() const { return HoldsPlaceholder(); }

  std::string Run() {
    NoteFieldExit(FieldExit::None);
    screen::MoveCursor(x_, y_);
    Show(editAttr_);
    // Drawn again at a new size: the value as edited, in view as it was,
    // and the cursor on its cell.
    const screen::PaintOver over([this] {
      Show(editAttr_);
      screen::MoveCursor(x_ + ViewAt(first_).CellOf(pos_), y_);
    });
    for (;;) {
      screen::CurrentAttr = editAttr_;
      SetShape();
      screen::KeyEvent key = screen::GetKey();
      screen::HideCursor();
      ++keyCount_;
      FieldExit exit = ExitOf(key);
      if (exit != FieldExit::None) {
        first_ = 0;
        Show(normalAttr_);
        screen::HideCursor();
        NoteFieldExit(exit);
        std::string value = platform::EncodeUtf8(value_);
        return masked_ ? value : TrimField(value);
      }
      if (key.Char == 0) {
        Extended(key);
      } else {
        Character(key);
      }
      // Once edited away, the placeholder is gone: the same text typed
      // again is a text like any other.
      if (value_ != start_) holdsPlaceholder_ = false;
      Scroll();
      Show(editAttr_);
      screen::MoveCursor(x_ + ViewAt(first_).CellOf(pos_), y_);
    }
  }

 private:
  int Length() const { return static_cast<int>(value_.size()); }
  View ViewAt(int first) const { return View{width_, Length(), first}; }
  std::size_t At(int pos) const { return static_cast<std::size_t>(pos); }

  void Show(std::uint8_t attr) const {
    screen::WriteAt(x_, y_, ViewAt(first_).Image(value_, masked_), attr);
  }

  // Brings the cursor into view, moving the view as little as it can; when
  // the value got shorter, the view moves left as long as no characters are
  // hidden on the right and the cursor stays in view.
  void Scroll() {
    if (pos_ < first_) first_ = pos_;
    while (!ViewAt(first_).Shows(pos_)) ++first_;
    while (first_ > 0 && ViewAt(first_ - 1).Shows(pos_) && !ViewAt(first_ - 1).MoreRight()) --first_;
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

  // Puts Text at the cursor (inserting or overwriting by the mode) and moves
  // the cursor behind it; what would go beyond kMaxValueLength is dropped.
  void Put(std::u32string_view text) {
    std::size_t at = At(pos_);
    // Overwriting replaces up to the value's end; the rest is inserted.
    std::size_t over = insert_ ? 0 : std::min(text.size(), value_.size() - at);
    value_.replace(at, over, text.substr(0, over));
    std::size_t room = kMaxValueLength - std::min(kMaxValueLength, value_.size());
    std::u32string_view rest = text.substr(over, std::min(text.size() - over, room));
    value_.insert(at + over, rest);
    pos_ += static_cast<int>(over + rest.size());
  }

  // The first key of the call, when it is a character or a paste, takes
  // the place of the value the field started with.
  // So does every character or paste while the field still holds a
  // placeholder.
  void ReplaceOnFirstKey() {
    if (keyCount_ != 1 && !HoldsPlaceholder()) return;
    value_.clear();
    pos_ = 0;
  }

  // A placeholder is no text to edit: a key that would delete from it
  // empties the field.
  bool HoldsPlaceholder() const { return holdsPlaceholder_; }
  void EmptyPlaceholder() {
    if (!HoldsPlaceholder()) return;
    value_.clear();
    pos_ = 0;
  }

  void Character(const screen::KeyEvent& key) {
    char32_t ch = key.Char;
    if (ch >= 32) {
      ReplaceOnFirstKey();
      Put(std::u32string_view(&ch, 1));
    } else if (ch == CtrlT) {
      EmptyPlaceholder();
      DeleteWord();
    } else if (ch == Backspace) {
      EmptyPlaceholder();
      if (pos_ > 0) {
        value_.erase(At(pos_ - 1), 1);
        --pos_;
      }
    } else {
      ToDialog(key);
    }
  }

  // A key the field has no use for: the dialog's, if it wants it.
  void ToDialog(const screen::KeyEvent& key) {
    if (dialogKeys_) dialogKeys_(key, nullptr);
  }

  void Extended(const screen::KeyEvent& key) {
    switch (key.Ext) {
      case ext::Left:
        if (pos_ > 0) --pos_;
        break;
      case ext::Right:
        if (pos_ < Length()) ++pos_;
        break;
      case ext::Ins:
        if (key.Shift) {
          Paste(PasteText(key, masked_));
        } else {
          insert_ = !insert_;
        }
        break;
      case ext::AltV:
        Paste(platform::ProcessCopy());
        break;
      case ext::Home:
        pos_ = 0;
        break;
      case ext::End:
        pos_ = Length();
        break;
      case ext::Del:
        EmptyPlaceholder();
        if (pos_ < Length()) value_.erase(At(pos_), 1);
        break;
      case ext::CtrlIns:
      case ext::AltC:
        CopyField(platform::EncodeUtf8(value_), masked_);
        break;
      case ext::AltY:
        value_.clear();
        pos_ = 0;
        break;
      case ext::AltBackspace:
        value_ = start_;
        holdsPlaceholder_ = placeholder_;
        pos_ = std::min(pos_, Length());
        break;
      case ext::CtrlLeft:
        while (pos_ > 0 && IsBlank(value_[At(pos_ - 1)])) --pos_;
        while (pos_ > 0 && !IsBlank(value_[At(pos_ - 1)])) --pos_;
        break;
      case ext::CtrlRight:
        // To the first character of the next word, or behind the last one.
        while (pos_ < Length() && !IsBlank(value_[At(pos_)])) ++pos_;
        while (pos_ < Length() && IsBlank(value_[At(pos_)])) ++pos_;
        break;
      default:
        ToDialog(key);
        break;
    }
  }

  // Ctrl-T: from the cursor's character, the blanks, then the word, then the
  // blanks after it go; the rest moves left.
  void DeleteWord() {
    std::size_t end = At(pos_);
    while (end < value_.size() && IsBlank(value_[end])) ++end;
    while (end < value_.size() && !IsBlank(value_[end])) ++end;
    while (end < value_.size() && IsBlank(value_[end])) ++end;
    value_.erase(At(pos_), end - At(pos_));
  }

  // Shift-Ins, Alt-V: Utf8's characters go in at the cursor as if typed,
  // control characters skipped.
  void Paste(std::string_view utf8) {
    std::u32string text = platform::DecodeUtf8(utf8);
    std::erase_if(text, [](char32_t c) { return !Pastable(c); });
    if (text.empty()) return;  // nothing to paste: the field stays as it is
    ReplaceOnFirstKey();
    Put(text);
  }

  const int x_, y_, width_;
  const std::uint8_t editAttr_, normalAttr_;
  const bool masked_;
  const std::u32string start_;
  const bool placeholder_;
  bool holdsPlaceholder_;
  std::u32string value_;
  int pos_ = 0;
  int first_ = 0;
  bool insert_ = true;
  int keyCount_ = 0;
  const DialogKeys& dialogKeys_;
};

}  // namespace

std::string EditLine(int x, int y, std::uint8_t editAttr, std::uint8_t normalAttr, int width,
                     bool masked, const std::string& start, const DialogKeys& dialogKeys,
                     bool placeholder, bool* keptPlaceholder) {
  width = std::clamp(width, 1, 255);
  Editor editor(x, y, editAttr, normalAttr, width, masked, start, dialogKeys, placeholder);
  std::string value = editor.Run();
  if (keptPlaceholder != nullptr) *keptPlaceholder = editor.KeptPlaceholder();
  return value;
}

std::string FieldImage(std::string_view text, int width, bool masked) {
  std::u32string value = platform::DecodeUtf8(text);
  return View{std::max(width, 0), static_cast<int>(value.size()), 0}.Image(value, masked);
}

void CopyField(std::string_view text, bool masked) {
  if (masked) return;
  platform::PutClipboard(TrimField(text));
}

std::string PasteText(const screen::KeyEvent& key, bool masked) {
  std::string text;
  if (key.Paste) {
    // This Shift-Ins was a bracketed paste: its text is what the terminal's
    // clipboard holds.
    text = key.Text;
    if (!masked) platform::NotePastedText(text);
  } else {
    text = platform::GetClipboard();
  }
  std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

std::string TrimField(std::string_view text) {
  auto low = [](char c) { return static_cast<std::uint8_t>(c) <= 32; };
  std::size_t b = 0, e = text.size();
  while (b < e && low(text[b])) ++b;
  while (e > b && low(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

}  // namespace app
