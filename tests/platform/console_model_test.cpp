// The console as data: cursor-based output, scrolling and line insert and
// delete inside the text window, cell access at the screen's edges.
#include "platform/console_model.h"

#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

std::string Row(const ConsoleModel& m, int y, int x1, int x2) { return m.ReadChars(x1, y, x2 - x1 + 1); }

void Write(ConsoleModel& m, std::string_view text, std::uint8_t attr = 0x07) {
  for (char c : text) m.WriteChar(static_cast<unsigned char>(c), attr);
}

TEST(ConsoleModel, TextWrapsAndScrollsInsideTheWindow) {
  ConsoleModel m(20, 10);
  m.WriteCells(1, 1, std::string(20, '#'), 0x07);  // outside the window: must stay
  ASSERT_TRUE(m.SetTextWindow(Rect{3, 2, 6, 4}));  // 4 columns, 3 rows
  Write(m, "abcdefgh", 0x1F);
  EXPECT_EQ(Row(m, 2, 3, 6), "abcd");
  EXPECT_EQ(Row(m, 3, 3, 6), "efgh");
  EXPECT_EQ(m.CursorColumn(), 1);
  EXPECT_EQ(m.CursorRow(), 3);
  Write(m, "ijklmn", 0x1F);  // past the bottom: the window scrolls up
  EXPECT_EQ(Row(m, 2, 3, 6), "efgh");
  EXPECT_EQ(Row(m, 3, 3, 6), "ijkl");
  EXPECT_EQ(Row(m, 4, 3, 6), "mn  ");
  EXPECT_EQ(m.ReadCell(6, 4).Attr, 0x1F);  // the scrolled-in row is blank in the attribute
  EXPECT_EQ(Row(m, 1, 1, 20), std::string(20, '#'));
  EXPECT_EQ(Row(m, 2, 1, 2), "  ");
  EXPECT_EQ(Row(m, 2, 7, 8), "  ");
}

TEST(ConsoleModel, ControlCharacters) {
  ConsoleModel m(20, 5);
  Write(m, "abc\b\bX");
  EXPECT_EQ(Row(m, 1, 1, 4), "aXc ");
  Write(m, "\rY");
  EXPECT_EQ(Row(m, 1, 1, 3), "YXc");
  Write(m, "\nZ");  // down one row, same column
  EXPECT_EQ(m.ReadCell(2, 2).Ch, 'Z');
  Write(m, "\r\b\b");  // not past the first column
  EXPECT_EQ(m.CursorColumn(), 1);
  EXPECT_TRUE(m.WriteChar(7, 0x07));  // the bell writes nothing
  EXPECT_EQ(m.ReadCell(1, 2).Ch, ' ');
  Write(m, "\r\n\r\n\r\n\r\nlast");  // LF at the bottom scrolls
  EXPECT_EQ(Row(m, 5, 1, 4), "last");
  EXPECT_EQ(m.ReadCell(2, 1).Ch, 'Z');
}

TEST(ConsoleModel, InsertAndDeleteLineAtTheCursorRow) {
  ConsoleModel m(10, 6);
  ASSERT_TRUE(m.SetTextWindow(Rect{2, 2, 5, 5}));
  for (int r = 1; r <= 4; ++r) m.WriteCells(2, r + 1, std::string(4, static_cast<char>('0' + r)), 0x07);
  ASSERT_TRUE(m.MoveCursor(3, 2));
  m.InsertLine(0x1F);
  EXPECT_EQ(Row(m, 2, 2, 5), "1111");
  EXPECT_EQ(Row(m, 3, 2, 5), "    ");
  EXPECT_EQ(m.ReadCell(2, 3).Attr, 0x1F);
  EXPECT_EQ(Row(m, 4, 2, 5), "2222");
  EXPECT_EQ(Row(m, 5, 2, 5), "3333");  // 4444 fell off the bottom
  m.DeleteLine(0x70);
  EXPECT_EQ(Row(m, 3, 2, 5), "2222");
  EXPECT_EQ(Row(m, 4, 2, 5), "3333");
  EXPECT_EQ(Row(m, 5, 2, 5), "    ");
  EXPECT_EQ(m.ReadCell(5, 5).Attr, 0x70);
  EXPECT_EQ(m.CursorColumn(), 3);  // neither moves the cursor
  EXPECT_EQ(m.CursorRow(), 2);
}

TEST(ConsoleModel, WindowAndCursorOutsideAreIgnored) {
  ConsoleModel m(80, 25);
  ASSERT_TRUE(m.SetTextWindow(Rect{10, 5, 20, 8}));
  EXPECT_FALSE(m.SetTextWindow(Rect{5, 5, 4, 8}));    // X1 > X2
  EXPECT_FALSE(m.SetTextWindow(Rect{5, 9, 8, 8}));    // Y1 > Y2
  EXPECT_FALSE(m.SetTextWindow(Rect{5, 5, 81, 8}));   // beyond the right edge
  EXPECT_FALSE(m.SetTextWindow(Rect{5, 5, 8, 26}));   // beyond the bottom
  EXPECT_EQ(m.TextWindow(), (Rect{10, 5, 20, 8}));
  ASSERT_TRUE(m.MoveCursor(11, 4));
  EXPECT_FALSE(m.MoveCursor(12, 4));
  EXPECT_FALSE(m.MoveCursor(1, 5));
  EXPECT_FALSE(m.MoveCursor(0, 1));
  EXPECT_EQ(m.CursorX(), 20);
  EXPECT_EQ(m.CursorY(), 8);
  m.ClearWindow(0x1F);
  EXPECT_EQ(m.CursorX(), 10);
  EXPECT_EQ(m.CursorY(), 5);
}

TEST(ConsoleModel, CellRunsWrapAtTheRightEdgeAndStopAtTheEnd) {
  ConsoleModel m(10, 3);
  m.WriteCells(9, 1, "abcd", 0x1F);
  EXPECT_EQ(Row(m, 1, 9, 10), "ab");
  EXPECT_EQ(Row(m, 2, 1, 2), "cd");
  m.WriteCells(9, 3, "xyz", 0x1F);  // stops at the last cell
  EXPECT_EQ(Row(m, 3, 9, 10), "xy");
  EXPECT_EQ(m.ReadCell(1, 1).Ch, ' ');
  m.WriteCells(0, 1, "q", 0x1F);   // off the screen: nothing
  m.WriteCells(11, 1, "q", 0x1F);
  EXPECT_EQ(m.ReadChars(1, 1, 10).find('q'), std::string::npos);
  EXPECT_EQ(m.ReadChars(9, 3, 4), std::string("xy\0\0", 4));  // off the screen reads 0
  EXPECT_EQ(m.ReadCell(11, 1), (Cell{0, 0}));
  EXPECT_EQ(m.ReadChars(1, 1, 0), "");
}

// A cell holds one character of a UTF-8 text, whatever it is; reading the
// cells back gives the text byte for byte.
TEST(ConsoleModel, EveryCharacterTakesOneCellAndReadsBackExactly) {
  ConsoleModel m(12, 2);
  const std::string text = "j\xc3\xbcrgen\xe6\x97\xa5\xcc\x81\xfc\x1b";  // ü, Han, combining, latin1, ESC
  m.WriteCells(1, 1, text, 0x1F);
  EXPECT_EQ(m.ReadCell(2, 1).Ch, U'\u00FC');
  EXPECT_EQ(m.ReadCell(7, 1).Ch, U'\u65E5');
  EXPECT_EQ(m.ReadCell(8, 1).Ch, U'\u0301');
  EXPECT_EQ(m.ReadCell(9, 1).Ch, EscapedByte(0xFC));
  EXPECT_EQ(m.ReadCell(10, 1).Ch, 0x1Bu);
  EXPECT_EQ(m.ReadCell(11, 1).Ch, U' ');
  EXPECT_EQ(m.ReadChars(1, 1, 10), text);
  EXPECT_EQ(m.ReadChars(11, 2, 3), std::string("  \0", 3));  // off the screen: 0
  // Cursor output too: one character, one cell.
  m.WriteChar(U'\u010D', 0x07);
  EXPECT_EQ(m.ReadChars(1, 1, 1), "\xc4\x8d");
}

TEST(ConsoleModel, RectanglesClipAtTheScreen) {
  ConsoleModel m(10, 3);
  m.WriteCells(9, 2, "ab", 0x1F);
  std::vector<Cell> saved = m.ReadRect(Rect{9, 2, 11, 4});
  ASSERT_EQ(saved.size(), 9u);
  EXPECT_EQ(saved[0], (Cell{'a', 0x1F}));
  EXPECT_EQ(saved[2], (Cell{0, 0}));  // column 11 is off the screen
  m.WriteCells(9, 2, "zz", 0x70);
  m.WriteRect(Rect{9, 2, 11, 4}, saved);
  EXPECT_EQ(m.ReadCell(9, 2), (Cell{'a', 0x1F}));
  EXPECT_EQ(m.ReadCell(10, 2), (Cell{'b', 0x1F}));
  EXPECT_TRUE(m.ReadRect(Rect{5, 1, 4, 1}).empty());
}

// A resize keeps what fits, blanks what is new, makes the whole screen the
// text window and keeps the cursor on the screen, its look unchanged.
TEST(ConsoleModel, ResizeKeepsWhatFits) {
  ConsoleModel m(10, 4);
  m.WriteCells(1, 1, "0123456789", 0x1F);
  m.WriteCells(1, 4, "bottom", 0x4E);
  ASSERT_TRUE(m.SetTextWindow(Rect{2, 2, 9, 4}));
  ASSERT_TRUE(m.MoveCursor(8, 3));  // absolute (9, 4)
  m.SetCursor(true, CursorShape{-80, -90});
  m.SetCursor(false, CursorShape{});

  m.Resize(6, 3);
  EXPECT_EQ(m.Width(), 6);
  EXPECT_EQ(m.Height(), 3);
  EXPECT_EQ(Row(m, 1, 1, 6), "012345");
  EXPECT_EQ(m.ReadCell(1, 1).Attr, 0x1F);
  EXPECT_EQ(m.TextWindow(), (Rect{1, 1, 6, 3}));
  EXPECT_EQ(m.CursorX(), 6);
  EXPECT_EQ(m.CursorY(), 3);
  EXPECT_FALSE(m.CursorVisible());

  m.Resize(12, 5);
  EXPECT_EQ(Row(m, 1, 1, 12), "012345      ");
  EXPECT_EQ(Row(m, 4, 1, 12), std::string(12, ' ')) << "cut off before, blank now";
  EXPECT_EQ(m.ReadCell(12, 5), (Cell{' ', 0x07}));
  EXPECT_EQ(m.TextWindow(), (Rect{1, 1, 12, 5}));
  EXPECT_EQ(m.CursorX(), 6);
  EXPECT_EQ(m.Shape(), (CursorShape{-80, -90}));
  EXPECT_TRUE(m.ShapeSet());
}

TEST(ConsoleModel, CursorShapeIsKeptWhileHidden) {
  ConsoleModel m(80, 25);
  EXPECT_TRUE(m.CursorVisible());
  EXPECT_EQ(m.Shape(), (CursorShape{6, 7}));
  EXPECT_FALSE(m.ShapeSet());
  m.SetCursor(true, CursorShape{-80, -90});
  m.SetCursor(false, CursorShape{0x20, 0});
  EXPECT_FALSE(m.CursorVisible());
  EXPECT_EQ(m.Shape(), (CursorShape{-80, -90}));
}

}  // namespace
}  // namespace platform
