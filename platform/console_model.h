// The console as data: the screen's cells, the text window, the cursor and
// its look, with the cursor-based output (text, line breaks, scrolling, line
// insert and delete) of a PC text console. No I/O and no locking: the
// console services in platform/console.h keep one ConsoleModel behind a
// mutex and show it on the terminal.
//
// Coordinates are 1-based, column first. Absolute coordinates count from the
// top left cell of the screen; window-relative ones from the top left cell of
// the text window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One screen cell: a character (a Unicode code point, or the escape of a
// byte that is not UTF-8, platform/utf8.h) and a PC attribute byte (bits 0-3
// foreground, 4-6 background, 7 bright background). What the terminal shows
// for it is in platform/cell_width.h.
struct Cell {
  char32_t Ch = ' ';
  std::uint8_t Attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// A rectangle of absolute coordinates, corners included.
struct Rect {
  int X1 = 1, Y1 = 1, X2 = 1, Y2 = 1;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The cursor's shape: first and last line inside the cell, counted from the
// top; negative numbers are per cent of the cell height.
struct CursorShape {
  int Start = 6;
  int End = 7;
  friend bool operator==(const CursorShape&, const CursorShape&) = default;
};

// A width x height grid of cells.
class CellBuffer {
 public:
  CellBuffer(int width, int height, Cell fill = Cell{});
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Contains(int x, int y) const { return x >= 1 && y >= 1 && x <= width_ && y <= height_; }
  // Precondition: Contains(x, y).
  Cell& At(int x, int y) { return cells_[Index(x, y)]; }
  const Cell& At(int x, int y) const { return cells_[Index(x, y)]; }

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x - 1);
  }
  int width_;
  int height_;
  std::vector<Cell> cells_;
};

class ConsoleModel {
 public:
  // A blank screen (blanks in light grey on black), the whole screen as text
  // window, the cursor visible in the top left corner.
  ConsoleModel(int width, int height);

  const CellBuffer& Screen() const { return screen_; }
  int Width() const { return screen_.Width(); }
  int Height() const { return screen_.Height(); }

  // The screen becomes Width x Height: the cells that fit keep their place,
  // new ones are blanks in light grey on black. The text window is the whole
  // screen; the cursor keeps its place, moved onto the last column or row
  // when it is beyond it; its look stays.
  void Resize(int width, int height);

  // --- Cell access (absolute coordinates) ---
  // Writes the characters of the UTF-8 text Chars, one per cell, from (x, y)
  // to the right, all with Attr; a run that
  // passes the right edge goes on at the start of the next row, and stops at
  // the end of the screen. Nothing is written when (x, y) is off the screen.
  // Neither the cursor nor the text window changes.
  void WriteCells(int x, int y, std::string_view chars, std::uint8_t attr);
  // The cell at (x, y), or character 0 with attribute 0 off the screen.
  Cell ReadCell(int x, int y) const;
  // Count characters from (x, y) onwards as UTF-8, wrapping like WriteCells;
  // cells off the screen read as character 0; nothing when Count is
  // negative. A cell holding a byte that is not UTF-8 gives that byte, so
  // writing the result back with WriteCells gives the same cells unless
  // neighbouring such bytes make a valid UTF-8 sequence together (they then
  // come back as one character).
  std::string ReadChars(int x, int y, int count) const;
  // The cells of the rectangle, row by row; cells off the screen read as
  // {0, 0}. Empty when X2 < X1 or Y2 < Y1.
  std::vector<Cell> ReadRect(const Rect& r) const;
  // Writes cells read by ReadRect back; cells off the screen are skipped.
  // Precondition: Cells.size() is the rectangle's cell count.
  void WriteRect(const Rect& r, const std::vector<Cell>& cells);

  // --- Text window and cursor position ---
  // Makes R the text window and puts the cursor at its top left. Ignored
  // (returns false) when X1 > X2, Y1 > Y2, or a corner lies off the screen.
  bool SetTextWindow(const Rect& r);
  const Rect& TextWindow() const { return window_; }
  // Window-relative; a position outside the text window is ignored.
  bool MoveCursor(int column, int row);
  int CursorColumn() const { return cursorX_ - window_.X1 + 1; }
  int CursorRow() const { return cursorY_ - window_.Y1 + 1; }
  int CursorX() const { return cursorX_; }  // absolute
  int CursorY() const { return cursorY_; }  // absolute

  // --- Cursor-based output ---
  // Writes one character at the cursor in Attr and advances the cursor,
  // going on at the start of the next row past the window's right edge and
  // scrolling the window up past its bottom row. Character 8 moves one
  // column left (not past the first), 13 to the first column, 10 one row
  // down (scrolling at the bottom); 7 writes nothing and returns true (the
  // caller sounds the bell). Returns false for every other character.
  bool WriteChar(char32_t ch, std::uint8_t attr);
  // Blanks the text window in Attr; the cursor goes to its top left.
  void ClearWindow(std::uint8_t attr);
  // Moves the window's rows from the cursor row down by one (the bottom row
  // is lost) and blanks the cursor row in Attr.
  void InsertLine(std::uint8_t attr);
  // Moves the window's rows below the cursor row up by one and blanks the
  // bottom row in Attr.
  void DeleteLine(std::uint8_t attr);

  // --- Cursor look ---
  bool CursorVisible() const { return cursorVisible_; }
  // The shape last set while visible (start 6, end 7 before any was set).
  CursorShape Shape() const { return shape_; }
  // True once SetCursor has been called: until then the terminal keeps its
  // own cursor style.
  bool ShapeSet() const { return shapeSet_; }
  void SetCursor(bool visible, CursorShape shape);

 private:
  void ScrollUp(const Rect& r, std::uint8_t attr);
  void BlankRow(int y, std::uint8_t attr);

  CellBuffer screen_;
  Rect window_;
  int cursorX_ = 1;
  int cursorY_ = 1;
  bool cursorVisible_ = true;
  bool shapeSet_ = false;
  CursorShape shape_;
};

}  // namespace platform
