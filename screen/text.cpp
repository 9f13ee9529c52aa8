// Cell output and read-back, cursor-based output in CurrentAttr.
#include "screen/screen.h"
#include "screen/window_stack.h"

namespace screen {

std::uint8_t CurrentAttr = 0x07;
int ScreenWidth = 80;
int ScreenHeight = 25;

namespace {

// Window-relative to absolute.
int AbsX(int x) { return platform::TextWindow().X1 + x - 1; }
int AbsY(int y) { return platform::TextWindow().Y1 + y - 1; }

}  // namespace

void InitScreen() {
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
  if (static_cast<int>(text.size()) >= w - 1) {
    std::size_t keep = w > 2 ? static_cast<std::size_t>(w - 2) : 0;
    text = text.substr(text.size() - keep);
  }
  int length = static_cast<int>(text.size());
  WriteAt((w - 1) / 2 + 1 - length / 2, y, text, attr);
}

void WriteHotkey(int x, int y, std::string_view text, std::uint8_t highAttr) {
  Rect w = platform::TextWindow();
  int column = x;
  for (std::size_t i = 0; i < text.size(); ++i, ++column) {
    bool high = i + 1 < text.size() && text[i + 1] == '^';
    platform::WriteCells(w.X1 + column - 1, w.Y1 + y - 1, text.substr(i, 1), high ? highAttr : CurrentAttr);
    if (high) ++i;  // the "^" is not drawn
  }
}

std::string ScreenText(int x, int y, int count) {
  if (count <= 0) return {};
  return platform::ReadChars(AbsX(x), AbsY(y), count);
}

void ColorCells(int x, int y, int count, std::uint8_t attr) {
  if (count <= 0) return;
  int ax = AbsX(x), ay = AbsY(y);
  if (attr == 0) attr = static_cast<std::uint8_t>(platform::ReadCell(ax, ay).Attr ^ 0x7F);
  platform::WriteCells(ax, ay, platform::ReadChars(ax, ay, count), attr);
}

void FillArea(int x1, int y1, int x2, int y2, std::uint8_t attr, char ch) {
  std::string row = RepeatChar(ch, x2 - x1 + 1);
  if (row.empty()) return;
  for (int y = y2; y >= y1; --y) WriteAt(x1, y, row, attr);
}

std::string RepeatChar(char ch, int count) {
  if (count <= 0) return {};
  return std::string(static_cast<std::size_t>(count), ch);
}

void WriteText(std::string_view text) { platform::WriteText(text, CurrentAttr); }

void WriteText(char ch) { platform::WriteText(std::string_view(&ch, 1), CurrentAttr); }

void ClearWindow() { platform::ClearWindow(CurrentAttr); }

void InsertLine() { platform::InsertLine(CurrentAttr); }

void DeleteLine() { platform::DeleteLine(CurrentAttr); }

}  // namespace screen
