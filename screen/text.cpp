// Cell output and read-back, cursor-based output in CurrentAttr.
#include <algorithm>
#include <vector>

#include "platform/utf8.h"
#include "screen/screen.h"
#include "screen/window_stack.h"

namespace screen {

// The attribute used by cursor-based output (WriteText, ClearWindow, InsertLine, DeleteLine) and
// by WriteHotkey for unmarked characters; 0x07 until it is set.
std::uint8_t CurrentAttr = 0x07;
// Defaults until InitScreen reads the console size.
int ScreenWidth = 80;
int ScreenHeight = 25;

namespace {

// Window-relative to absolute.
int AbsX(int x) { return platform::TextWindow().X1 + x - 1; }
// Positions are counted from 1 inside the text window: with the window starting at column 10, x =
// 1 is column 10.
int AbsY(int y) { return platform::TextWindow().Y1 + y - 1; }

}  // namespace

void InitScreen() {
  // The stack is cleared first, which records the current text window as the one to restore when
  // the last window closes.
  ClearWindowStack();
  ScreenWidth = platform::ConsoleWidth();
  ScreenHeight = platform::ConsoleHeight();
}

void WriteAbsolute(int x, int y, std::string_view text, std::uint8_t attr) {
  platform::WriteCells(x, y, text, attr);
}

void WriteAt(int x, int y, std::string_view text, std::uint8_t attr) {
  Rect w = platform::TextWindow();
  platform::WriteCells(w.X1 + x - 1, w.Y1 + y - 1, text, attr);
}

void WriteCentered(int y, std::string_view text, std::uint8_t attr) {
  Rect r = platform::TextWindow();
  int w = r.X2 - r.X1 + 1;
  std::u32string chars = platform::DecodeUtf8(text);
  // Text of w - 1 characters or more is cut to w - 2. A width of 80 and 10 characters put the text
  // at column 39 + 1 - 5 = 35 of the window.
  if (static_cast<int>(chars.size()) >= w - 1) {
    std::size_t keep = w > 2 ? static_cast<std::size_t>(w - 2) : 0;
    chars.erase(0, chars.size() - keep);
  }
  int length = static_cast<int>(chars.size());
  WriteAt((w - 1) / 2 + 1 - length / 2, y, platform::EncodeUtf8(chars), attr);
}

void WriteHotkey(int x, int y, std::string_view text, std::uint8_t highAttr) {
  Rect w = platform::TextWindow();
  int column = x;
  for (std::size_t pos = 0; pos < text.size(); ++column) {
    std::size_t start = pos;
    platform::NextCodePoint(text, pos);
    std::string_view ch = text.substr(start, pos - start);
    // A '^' after a character draws that character in HighAttr and is itself skipped, so "E^xit"
    // shows a highlighted E with "xit" right after it.
    bool high = pos < text.size() && text[pos] == '^';
    platform::WriteCells(w.X1 + column - 1, w.Y1 + y - 1, ch, high ? highAttr : CurrentAttr);
    if (high) ++pos;  // the "^" is not drawn
  }
}

std::string ScreenText(int x, int y, int count) {
  // Nothing is read for a count of zero or less.
  if (count <= 0) return {};
  return platform::ReadChars(AbsX(x), AbsY(y), count);
}

void ColorCells(int x, int y, int count, std::uint8_t attr) {
  int ax = AbsX(x), ay = AbsY(y);
  // Attribute 0 means the first cell's attribute with its low seven bits flipped: 0x07 becomes
  // 0x78.
  if (attr == 0) attr = static_cast<std::uint8_t>(platform::ReadCell(ax, ay).Attr ^ 0x7F);
  // Cell by cell, row by row: the characters stay exactly as they are.
  while (count > 0 && ax >= 1 && ax <= ScreenWidth && ay >= 1 && ay <= ScreenHeight) {
    // A run longer than the rest of the row goes on at column 1 of the next row; the loop stops at
    // the screen's edge.
    int n = std::min(count, ScreenWidth - ax + 1);
    Rect row{ax, ay, ax + n - 1, ay};
    std::vector<platform::Cell> cells = platform::ReadRect(row);
    for (platform::Cell& c : cells) c.Attr = attr;
    platform::WriteRect(row, cells);
    count -= n;
    ax = 1;
    ++ay;
  }
}

void FillArea(int x1, int y1, int x2, int y2, std::uint8_t attr, char32_t ch) {
  std::string row = RepeatChar(ch, x2 - x1 + 1);
  // A right edge left of the left edge gives an empty row, and then nothing is drawn.
  if (row.empty()) return;
  for (int y = y2; y >= y1; --y) WriteAt(x1, y, row, attr);
}

std::string RepeatChar(char32_t ch, int count) {
  std::string one;
  platform::AppendUtf8(one, ch);
  std::string out;
  for (int i = 0; i < count; ++i) out += one;
  return out;
}

int TextCells(std::string_view text) { return static_cast<int>(platform::CharacterCount(text)); }

std::string PadText(std::string_view text, int cells) {
  std::string padded(text);
  const int have = TextCells(text);
  // The width comes from platform::CharacterCount rather than the byte size, so multi-byte
  // characters are not over-counted when padding.
  if (have < cells) padded.append(static_cast<std::size_t>(cells - have), ' ');
  return padded;
}

std::string FitText(std::string_view text, int cells) {
  if (cells <= 0) return {};
  if (TextCells(text) <= cells) return std::string(text);
  // A text that is too long keeps Cells - 1 characters and ends in kCutMark.
  return platform::FirstCharacters(text, static_cast<std::size_t>(cells - 1)) + std::string(kCutMark);
}

std::vector<std::string> WrapText(std::string_view text, int cells) {
  const std::u32string s = platform::DecodeUtf8(text);
  const std::size_t width = cells < 1 ? 1 : static_cast<std::size_t>(cells);
  std::vector<std::string> lines;
  std::size_t start = 0;
  // For width 5 and "ab cd ef", the blank at index 5 ends "ab cd", and the rest, "ef", fits and
  // becomes the last line.
  while (s.size() - start > width) {
    // The last blank that ends a line of at most Width characters.
    std::size_t blank = start + width;
    while (blank > start && s[blank] != U' ') --blank;
    if (blank > start) {
      lines.push_back(platform::EncodeUtf8(std::u32string_view(s).substr(start, blank - start)));
      start = blank + 1;
    } else if (s[start] == U' ') {
      ++start;  // a blank where a line would start
    } else {
      // One word longer than a line.
      lines.push_back(platform::EncodeUtf8(std::u32string_view(s).substr(start, width)));
      start += width;
    }
  }
  lines.push_back(platform::EncodeUtf8(std::u32string_view(s).substr(start)));
  return lines;
}

void WriteText(std::string_view text) { platform::WriteText(text, CurrentAttr); }

void WriteText(char32_t ch) {
  std::string text;
  platform::AppendUtf8(text, ch);
  platform::WriteText(text, CurrentAttr);
}

void ClearWindow() { platform::ClearWindow(CurrentAttr); }

void InsertLine() { platform::InsertLine(CurrentAttr); }

void DeleteLine() { platform::DeleteLine(CurrentAttr); }

}  // namespace screen
