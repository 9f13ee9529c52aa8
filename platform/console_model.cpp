/*
 * Keeps the console's picture as a grid of cells with 1-based coordinates, a text window inside
 * it, a cursor and its look, and applies each drawing call to that grid. CellBuffer holds width
 * times height cells in one vector. ConsoleModel reads and writes cells by absolute coordinates:
 * what falls off the screen is skipped on writes and given as zeros on reads. Cursor-based output
 * keeps to the text window and scrolls it. Resize makes the window the whole screen again.
 */
#include "platform/console_model.h"

#include "platform/utf8.h"

namespace platform {

// A width or height below 1 becomes 1, so the buffer always has at least one cell; (0, 25) gives 1
// x 25.
CellBuffer::CellBuffer(int width, int height, Cell fill)
    : width_(width < 1 ? 1 : width),
      height_(height < 1 ? 1 : height),
      cells_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

ConsoleModel::ConsoleModel(int width, int height)
    : screen_(width, height), window_{1, 1, screen_.Width(), screen_.Height()} {}

// Only the overlap is copied: 100 x 30 to 80 x 25 keeps columns 1-80 of rows 1-25. The cursor is
// then pulled in so it stays on the smaller screen.
void ConsoleModel::Resize(int width, int height) {
  CellBuffer resized(width, height);
  for (int y = 1; y <= resized.Height() && y <= screen_.Height(); ++y) {
    for (int x = 1; x <= resized.Width() && x <= screen_.Width(); ++x) resized.At(x, y) = screen_.At(x, y);
  }
  screen_ = std::move(resized);
  window_ = Rect{1, 1, screen_.Width(), screen_.Height()};
  if (cursorX_ > screen_.Width()) cursorX_ = screen_.Width();
  if (cursorY_ > screen_.Height()) cursorY_ = screen_.Height();
}

// Wrapping follows the screen's right edge, not the window's. On 80 x 25, three characters from
// (79, 25) fill columns 79 and 80, and the third is dropped.
void ConsoleModel::WriteCells(int x, int y, std::string_view chars, std::uint8_t attr) {
  if (!screen_.Contains(x, y)) return;
  for (std::size_t pos = 0; pos < chars.size();) {
    screen_.At(x, y) = Cell{NextCodePoint(chars, pos), attr};
    if (++x > Width()) {
      x = 1;
      if (++y > Height()) return;
    }
  }
}

Cell ConsoleModel::ReadCell(int x, int y) const {
  if (!screen_.Contains(x, y)) return Cell{0, 0};
  return screen_.At(x, y);
}

// Once the position leaves the screen, the rest of Count is filled with NUL bytes: Count 5 from
// (79, 25) gives two characters, then three NULs.
std::string ConsoleModel::ReadChars(int x, int y, int count) const {
  if (count <= 0) return {};
  std::string out;
  out.reserve(static_cast<std::size_t>(count));
  int i = 0;
  for (; i < count && screen_.Contains(x, y); ++i) {
    AppendUtf8(out, screen_.At(x, y).Ch);
    if (++x > Width()) {
      x = 1;
      ++y;
    }
  }
  out.append(static_cast<std::size_t>(count - i), '\0');  // off the screen
  return out;
}

std::vector<Cell> ConsoleModel::ReadRect(const Rect& r) const {
  std::vector<Cell> out;
  if (r.X2 < r.X1 || r.Y2 < r.Y1) return out;
  out.reserve(static_cast<std::size_t>(r.X2 - r.X1 + 1) * static_cast<std::size_t>(r.Y2 - r.Y1 + 1));
  for (int y = r.Y1; y <= r.Y2; ++y) {
    for (int x = r.X1; x <= r.X2; ++x) out.push_back(ReadCell(x, y));
  }
  return out;
}

// The index advances for off-screen cells too, so Cells stays aligned with ReadRect's row order. A
// short vector ends the write early.
void ConsoleModel::WriteRect(const Rect& r, const std::vector<Cell>& cells) {
  if (r.X2 < r.X1 || r.Y2 < r.Y1) return;
  std::size_t i = 0;
  for (int y = r.Y1; y <= r.Y2; ++y) {
    for (int x = r.X1; x <= r.X2; ++x, ++i) {
      if (i >= cells.size()) return;
      if (screen_.Contains(x, y)) screen_.At(x, y) = cells[i];
    }
  }
}

bool ConsoleModel::SetTextWindow(const Rect& r) {
  if (r.X1 > r.X2 || r.Y1 > r.Y2) return false;
  if (!screen_.Contains(r.X1, r.Y1) || !screen_.Contains(r.X2, r.Y2)) return false;
  window_ = r;
  cursorX_ = r.X1;
  cursorY_ = r.Y1;
  return true;
}

// Column and row count from 1 at the window's top left. With the window at (10, 5), MoveCursor(2,
// 3) puts the cursor at (11, 7).
bool ConsoleModel::MoveCursor(int column, int row) {
  int x = window_.X1 + column - 1;
  int y = window_.Y1 + row - 1;
  if (column < 1 || row < 1 || x > window_.X2 || y > window_.Y2) return false;
  cursorX_ = x;
  cursorY_ = y;
  return true;
}

// Only 7 returns true, and it changes nothing; the caller sounds the bell. A character past the
// window's right edge wraps to its left column, and on the last row the window scrolls.
bool ConsoleModel::WriteChar(char32_t ch, std::uint8_t attr) {
  switch (ch) {
    case 7:
      return true;
    case 8:
      if (cursorX_ > window_.X1) --cursorX_;
      return false;
    case 13:
      cursorX_ = window_.X1;
      return false;
    case 10:
      if (cursorY_ < window_.Y2) {
        ++cursorY_;
      } else {
        ScrollUp(window_, attr);
      }
      return false;
    default:
      break;
  }
  screen_.At(cursorX_, cursorY_) = Cell{ch, attr};
  if (++cursorX_ > window_.X2) {
    cursorX_ = window_.X1;
    if (cursorY_ < window_.Y2) {
      ++cursorY_;
    } else {
      ScrollUp(window_, attr);
    }
  }
  return false;
}

void ConsoleModel::ClearWindow(std::uint8_t attr) {
  for (int y = window_.Y1; y <= window_.Y2; ++y) BlankRow(y, attr);
  cursorX_ = window_.X1;
  cursorY_ = window_.Y1;
}

// Rows from the cursor down shift one row lower within the window's columns. The window's bottom
// row is lost.
void ConsoleModel::InsertLine(std::uint8_t attr) {
  for (int y = window_.Y2; y > cursorY_; --y) {
    for (int x = window_.X1; x <= window_.X2; ++x) screen_.At(x, y) = screen_.At(x, y - 1);
  }
  BlankRow(cursorY_, attr);
}

void ConsoleModel::DeleteLine(std::uint8_t attr) {
  ScrollUp(Rect{window_.X1, cursorY_, window_.X2, window_.Y2}, attr);
}

// Hiding keeps the shape, so GetCursorShape gives the shape from the last visible call.
void ConsoleModel::SetCursor(bool visible, CursorShape shape) {
  cursorVisible_ = visible;
  if (visible) shape_ = shape;
  shapeSet_ = true;
}

// The bottom row of R becomes blanks in Attr.
void ConsoleModel::ScrollUp(const Rect& r, std::uint8_t attr) {
  for (int y = r.Y1; y < r.Y2; ++y) {
    for (int x = r.X1; x <= r.X2; ++x) screen_.At(x, y) = screen_.At(x, y + 1);
  }
  for (int x = r.X1; x <= r.X2; ++x) screen_.At(x, r.Y2) = Cell{' ', attr};
}

void ConsoleModel::BlankRow(int y, std::uint8_t attr) {
  for (int x = window_.X1; x <= window_.X2; ++x) screen_.At(x, y) = Cell{' ', attr};
}

}  // namespace platform
