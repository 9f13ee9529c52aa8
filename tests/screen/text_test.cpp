// Writing, reading back and colouring text on the screen.
#include <gtest/gtest.h>

#include <thread>

#include "platform/utf8.h"
#include "tests/screen/screen_fixture.h"

namespace screen {
namespace {

TEST_F(ScreenTest, WriteCenteredCutsLongTextsToTheirEnd) {
  OpenCenteredWindow(37, 4, 0, 0x4F, "");  // interior 36 columns wide
  ASSERT_EQ(TextWindow().X2 - TextWindow().X1 + 1, 36);
  std::string forty = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
  WriteCentered(1, forty, 0x4E);
  EXPECT_EQ(ScreenText(1, 1, 36), forty.substr(6) + "  ");  // the last 34 from column 1
  WriteCentered(2, "Press any key to continue", 0x4F);
  // Column (35 div 2) + 1 - (25 div 2) = 6.
  EXPECT_EQ(ScreenText(1, 2, 36), std::string(5, ' ') + "Press any key to continue" + std::string(6, ' '));
  WriteCentered(3, std::string(35, 'w'), 0x4F);  // w - 1 characters: cut too
  EXPECT_EQ(ScreenText(1, 3, 36), std::string(34, 'w') + "  ");
}

// Texts are UTF-8, one character per cell: centring, hotkeys, titles and
// reading back count characters, not bytes.
TEST_F(ScreenTest, TextsAreUtf8OneCharacterPerCell) {
  const std::string name = "j\u00FCrgen \u010De\u0148ek \u65E5\u672C";  // jürgen čeněk 日本
  WriteAt(3, 2, name, 0x1F);
  EXPECT_EQ(ScreenText(3, 2, 15), name);
  EXPECT_EQ(At(4, 2).Ch, U'\u00FC');
  EXPECT_EQ(At(16, 2).Ch, U'\u65E5');
  EXPECT_EQ(At(17, 2).Ch, U'\u672C');
  EXPECT_EQ(At(18, 2).Ch, U' ');
  EXPECT_EQ(TextCells(name), 15);
  // Centred by characters: w = 80, column 40 - 7 = 33.
  WriteCentered(3, name, 0x1F);
  EXPECT_EQ(ScreenText(33, 3, 15), name);
  // The hotkey of a non-ASCII character.
  CurrentAttr = 0x70;
  WriteHotkey(1, 4, "\u00DC^ber", 0x74);
  EXPECT_EQ(ScreenText(1, 4, 5), "\u00DCber ");
  EXPECT_EQ(At(1, 4).Attr, 0x74);
  EXPECT_EQ(At(2, 4).Attr, 0x70);
  // A title is centred by its characters too.
  OpenWindow(10, 10, 30, 14, 0x4F, "[\u00BB\u00AB]");
  EXPECT_EQ(platform::ReadChars(18, 10, 4), "[\u00BB\u00AB]");
  CloseWindow();
}

// Recolouring keeps every cell's character, also bytes that are not UTF-8
// standing in cells side by side (which, read back as a text, would make a
// character of their own).
TEST_F(ScreenTest, ColorCellsKeepsEscapedBytesApart) {
  WriteAt(1, 5, "\xc3", 0x1F);
  WriteAt(2, 5, "\xbc", 0x1F);
  ColorCells(1, 5, 3, 0);
  EXPECT_EQ(At(1, 5), (platform::Cell{platform::EscapedByte(0xC3), 0x60}));
  EXPECT_EQ(At(2, 5), (platform::Cell{platform::EscapedByte(0xBC), 0x60}));
  EXPECT_EQ(At(3, 5), (platform::Cell{U' ', 0x60}));
  EXPECT_EQ(At(4, 5).Attr, 0x07);
  // A run that passes the right edge goes on in the next row.
  ColorCells(79, 6, 4, 0x1E);
  EXPECT_EQ(At(80, 6).Attr, 0x1E);
  EXPECT_EQ(At(2, 7).Attr, 0x1E);
  EXPECT_EQ(At(3, 7).Attr, 0x07);
}

// Lines break between words; a blank at a break goes, every other
// character stays; only a word longer than a line is broken inside it.
TEST(WrapText, BreaksBetweenWordsAndNeverLosesACharacter) {
  using V = std::vector<std::string>;
  const struct {
    const char* Name;
    std::string Text;
    int Cells;
    V Lines;
  } cases[] = {
      {"fits", "short text", 20, {"short text"}},
      {"exactly fits", "0123456789", 10, {"0123456789"}},
      {"the empty text", "", 5, {""}},
      {"breaks before the word that goes beyond", "aaa bbb ccc", 7, {"aaa bbb", "ccc"}},
      {"a blank right at the edge", "aaaa bbbb", 4, {"aaaa", "bbbb"}},
      {"a word longer than a line", "x " + std::string(12, 'y') + " z", 5,
       {"x", "yyyyy", "yyyyy", "yy z"}},
      {"blanks inside a line are kept", "a  b c", 4, {"a  b", "c"}},
      {"characters, not bytes", "\u00fc\u00fc \u65e5\u672c\u65e5", 3,
       {"\u00fc\u00fc", "\u65e5\u672c\u65e5"}},
      {"a server's refusal", "Access denied for user 'weak'@'%' (using password: NO)", 24,
       {"Access denied for user", "'weak'@'%' (using", "password: NO)"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WrapText(c.Text, c.Cells), c.Lines) << c.Name;
    for (const std::string& line : WrapText(c.Text, c.Cells)) {
      EXPECT_LE(TextCells(line), c.Cells) << c.Name;
    }
  }
}

TEST_F(ScreenTest, FitTextCutsWithAMark) {
  EXPECT_EQ(FitText("abcdef", 6), "abcdef");
  EXPECT_EQ(FitText("abcdefg", 6), "abcde\u2026");
  EXPECT_EQ(FitText("\u00FC\u00FC\u00FC", 2), "\u00FC\u2026");
  EXPECT_EQ(FitText("m\xfcller", 3), "m\xfc\u2026");  // a byte that is not UTF-8 is one character
  EXPECT_EQ(FitText("ab", 0), "");
  EXPECT_EQ(TextCells(FitText(std::string(300, 'x'), 16)), 16);
}

TEST_F(ScreenTest, PadTextFillsCellsNotBytes) {
  EXPECT_EQ(PadText("ab", 4), "ab  ");
  EXPECT_EQ(PadText("\u00FC\u00FC", 3), "\u00FC\u00FC ");  // two bytes each, one cell each
  EXPECT_EQ(PadText("abcdef", 4), "abcdef");                 // never cut
  EXPECT_EQ(PadText("", 0), "");
}

TEST_F(ScreenTest, WriteHotkeyHighlightsTheCharacterBeforeTheCaret) {
  CurrentAttr = 0x70;
  SetTextWindow(11, 6, 60, 10);
  WriteHotkey(2, 1, "Y^es  N^o", 0x74);
  EXPECT_EQ(ScreenText(2, 1, 8), "Yes  No ");
  std::string attrs;
  for (int x = 12; x <= 18; ++x) attrs += At(x, 6).Attr == 0x74 ? 'H' : At(x, 6).Attr == 0x70 ? '.' : '?';
  EXPECT_EQ(attrs, "H....H.");
  WriteHotkey(1, 2, "a^", 0x74);  // the a highlighted and nothing else
  EXPECT_EQ(ScreenText(1, 2, 2), "a ");
  EXPECT_EQ(At(11, 7).Attr, 0x74);
  WriteHotkey(1, 3, "^", 0x74);  // a caret in last place is drawn
  EXPECT_EQ(ScreenText(1, 3, 1), "^");
  EXPECT_EQ(At(11, 8).Attr, 0x70);
  WriteHotkey(1, 4, "b^^", 0x74);
  EXPECT_EQ(ScreenText(1, 4, 3), "b^ ");
  EXPECT_EQ(At(11, 9).Attr, 0x74);
  EXPECT_EQ(At(12, 9).Attr, 0x70);
}

TEST_F(ScreenTest, ColorCellsKeepsTheCharacters) {
  SetTextWindow(16, 4, 65, 21);
  WriteAt(1, 3, " root             localhost", 0x1F);
  ColorCells(1, 3, 50, 0);  // attribute 0: the first cell's, inverted
  EXPECT_EQ(At(16, 6).Attr, 0x60);
  EXPECT_EQ(At(65, 6).Attr, 0x60);
  EXPECT_EQ(At(66, 6).Attr, 0x07);
  EXPECT_EQ(ScreenText(1, 3, 11), " root      ");
  ColorCells(1, 3, 50, 0x1F);
  EXPECT_EQ(At(40, 6).Attr, 0x1F);
  WriteAbsolute(1, 1, "z", 0x9C);  // bit 7 is kept by the inversion
  SetTextWindow(1, 1, 80, 25);
  ColorCells(1, 1, 1, 0);
  EXPECT_EQ(At(1, 1).Attr, 0x9C ^ 0x7F);
}

TEST_F(ScreenTest, ScreenTextHasTheLengthAskedFor) {
  EXPECT_EQ(ScreenText(3, 3, 0), "");
  EXPECT_EQ(ScreenText(3, 3, 5), "     ");
  EXPECT_EQ(ScreenText(79, 25, 4), std::string("  \0\0", 4));  // off the screen: 0
  WriteAt(3, 3, "abc", 0x07);
  SetTextWindow(2, 2, 10, 10);
  EXPECT_EQ(ScreenText(2, 2, 3), "abc");  // window-relative
}

TEST_F(ScreenTest, FillAreaAndRepeatChar) {
  EXPECT_EQ(RepeatChar(U'\u2591', 3), "\u2591\u2591\u2591");
  EXPECT_EQ(RepeatChar('x', 0), "");
  SetTextWindow(11, 6, 60, 10);
  FillArea(2, 2, 5, 3, 0x17, U'\u2591');
  EXPECT_EQ(ScreenText(1, 2, 6), " \u2591\u2591\u2591\u2591 ");
  EXPECT_EQ(ScreenText(1, 3, 6), " \u2591\u2591\u2591\u2591 ");
  EXPECT_EQ(ScreenText(1, 4, 6), "      ");
  EXPECT_EQ(At(12, 7).Attr, 0x17);
}

TEST_F(ScreenTest, WriteAbsoluteMovesNeitherCursorNorCurrentAttr) {
  SetTextWindow(11, 6, 60, 10);
  MoveCursor(4, 2);
  CurrentAttr = 0x1E;
  WriteAbsolute(70, 1, "Wed, 09:05", 0x1F);
  EXPECT_EQ(CursorColumn(), 4);
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(CurrentAttr, 0x1E);
  WriteText("ab");
  EXPECT_EQ(ScreenText(4, 2, 2), "ab");
  EXPECT_EQ(At(14, 7).Attr, 0x1E);
  EXPECT_EQ(CursorColumn(), 6);
}

TEST_F(ScreenTest, CursorBasedOutputUsesCurrentAttr) {
  SetTextWindow(11, 6, 20, 8);
  CurrentAttr = 0x2F;
  ClearWindow();
  EXPECT_EQ(At(20, 8).Attr, 0x2F);
  WriteText('x');
  WriteText("\r\n");
  WriteText("y");
  EXPECT_EQ(ScreenText(1, 1, 1), "x");
  EXPECT_EQ(ScreenText(1, 2, 1), "y");
  MoveCursor(1, 1);
  CurrentAttr = 0x30;
  InsertLine();
  EXPECT_EQ(ScreenText(1, 2, 1), "x");
  EXPECT_EQ(At(11, 6).Attr, 0x30);
  DeleteLine();
  EXPECT_EQ(ScreenText(1, 1, 1), "x");
  EXPECT_EQ(At(11, 8).Attr, 0x30);
}

TEST_F(ScreenTest, HideTwiceShowOnceGivesTheFirstRememberedShape) {
  SetCursorShape(-80, -90);
  HideCursor();
  EXPECT_FALSE(platform::CursorVisible());
  SetCursorShape(-15, -70);  // a visible shape...
  SetCursorShape(0x20, 0);   // ...hidden again by the hide code
  HideCursor();              // already hidden: remembers nothing
  ShowCursor();
  EXPECT_TRUE(platform::CursorVisible());
  EXPECT_EQ(platform::GetCursorShape(), (platform::CursorShape{-80, -90}));
  ShowCursor();  // visible: nothing
  EXPECT_EQ(platform::GetCursorShape(), (platform::CursorShape{-80, -90}));
}

TEST_F(ScreenTest, EachThreadRemembersItsOwnShape) {
  SetCursorShape(-15, -70);
  HideCursor();  // the main thread remembers the block
  std::thread other([] {
    SetCursorShape(-80, -90);
    HideCursor();  // this thread remembers the underline
    ShowCursor();
  });
  other.join();
  SetCursorShape(0x20, 0);  // hidden without remembering anything
  ShowCursor();
  EXPECT_EQ(platform::GetCursorShape(), (platform::CursorShape{-15, -70}));
}

TEST_F(ScreenTest, ShowCursorInAThreadThatNeverHidItUsesShapeZero) {
  HideCursor();
  std::thread other([] { ShowCursor(); });
  other.join();
  EXPECT_TRUE(platform::CursorVisible());
  EXPECT_EQ(platform::GetCursorShape(), (platform::CursorShape{0, 0}));
}

}  // namespace
}  // namespace screen
