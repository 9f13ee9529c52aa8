// The renderer sends only what changed, and what it sends makes the terminal
// show the screen: checked by replaying its bytes in a small emulator.
#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/ansi_writer.h"
#include "platform/cell_width.h"
#include "platform/utf8.h"
#include "tests/platform/mini_terminal.h"

namespace platform {
namespace {

using testsupport::MiniTerminal;

std::string Utf8(char32_t ch) {
  std::string s;
  AppendUtf8(s, ch);
  return s;
}

// The emulator shows exactly the buffer and the cursor.
void ExpectShows(const MiniTerminal& t, const CellBuffer& b, const CursorView& cursor, const std::string& when) {
  for (int y = 1; y <= b.Height(); ++y) {
    for (int x = 1; x <= b.Width(); ++x) {
      const Cell& c = b.At(x, y);
      const MiniTerminal::Cell& shown = t.At(x, y);
      ASSERT_EQ(shown.Glyph, Utf8(GlyphOf(c.Ch).Shown)) << when << " at " << x << "," << y;
      ASSERT_EQ(shown.Reverse, GlyphOf(c.Ch).Marked) << when << " at " << x << "," << y;
      ASSERT_EQ(shown.Fg, SgrForeground(c.Attr)) << when << " at " << x << "," << y;
      ASSERT_EQ(shown.Bg, SgrBackground(c.Attr)) << when << " at " << x << "," << y;
    }
  }
  EXPECT_EQ(t.CursorVisible(), cursor.Visible) << when;
  if (cursor.Visible) {
    EXPECT_EQ(t.CursorX(), cursor.X) << when;
    EXPECT_EQ(t.CursorY(), cursor.Y) << when;
  }
  EXPECT_EQ(t.Scrolls(), 0) << when;
  EXPECT_TRUE(t.WholeScrollRegion()) << when;
}

int Count(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

TEST(Renderer, RandomChangesAlwaysReachTheTerminal) {
  std::mt19937 rng(437);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Characters of every kind: ASCII, controls, Latin and box drawing, wide
  // and combining ones, escaped bytes, anything up to beyond U+10FFFF.
  auto character = [&]() -> char32_t {
    switch (pick(0, 5)) {
      case 0: return static_cast<char32_t>(pick(0x20, 0x7E));
      case 1: return static_cast<char32_t>(pick(0, 0xA0));
      case 2: return static_cast<char32_t>(pick(0xA0, 0x2600));
      case 3: return static_cast<char32_t>(pick(0x2E80, 0xFFFF));
      case 4: return static_cast<char32_t>(pick(0xDC80, 0xDCFF));
      default: return static_cast<char32_t>(pick(0x10000, 0x110010));
    }
  };
  const int w = 30, h = 8;
  CellBuffer screen(w, h);
  Renderer renderer(w, h, false);
  MiniTerminal term(w, h);
  for (int round = 0; round < 300; ++round) {
    int changes = pick(0, 6);
    for (int i = 0; i < changes; ++i) {
      // Runs of cells, sometimes reaching the last column or the last row.
      int x = pick(1, w), y = pick(1, h), n = pick(1, w);
      auto attr = static_cast<std::uint8_t>(pick(0, 3) == 0 ? pick(0, 255) : 0x1F);
      for (int k = 0; k < n && x + k <= w; ++k) {
        screen.At(x + k, y) = Cell{character(), attr};
      }
    }
    CursorView cursor{pick(1, w), pick(1, h), pick(0, 1) == 1,
                      static_cast<CursorStyle>(pick(0, 2))};
    if (round % 97 == 0) {
      renderer.Invalidate();
      term = MiniTerminal(w, h);
    }
    std::string out;
    renderer.Render(screen, cursor, out);
    term.Feed(out);
    ExpectShows(term, screen, cursor, "round " + std::to_string(round));
    if (HasFatalFailure()) return;
  }
}

// Bands of rows that move up or down by one, with changes around them, in
// random frames: the renderer moves what it finds worth moving, and the
// terminal always ends up showing the screen (rows that come in are left
// empty by the emulator, so nothing counts on what a terminal puts there).
TEST(Renderer, MovedBandsReachTheTerminalExactly) {
  std::mt19937 rng(1049);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto randomCell = [&]() {
    const char32_t glyphs[] = {U'a', U'b', U'\u2591', U'\u2551', U' ', U'\u00e9', U'\u65E5'};
    return Cell{glyphs[pick(0, 6)], static_cast<std::uint8_t>(pick(0, 2) == 0 ? pick(0, 255) : 0x1F)};
  };
  const int w = 24, h = 10;
  CellBuffer screen(w, h);
  for (int y = 1; y <= h; ++y) {
    for (int x = 1; x <= w; ++x) screen.At(x, y) = randomCell();
  }
  Renderer renderer(w, h, false);
  MiniTerminal term(w, h);
  int moved = 0;
  for (int round = 0; round < 400; ++round) {
    if (pick(0, 2) != 0) {
      // A band from Top to Bottom moves by one; the row that comes in is new.
      int top = pick(1, h - 1), bottom = pick(top + 1, h);
      bool up = pick(0, 1) == 1;
      if (up) {
        for (int y = top; y < bottom; ++y) {
          for (int x = 1; x <= w; ++x) screen.At(x, y) = screen.At(x, y + 1);
        }
      } else {
        for (int y = bottom; y > top; --y) {
          for (int x = 1; x <= w; ++x) screen.At(x, y) = screen.At(x, y - 1);
        }
      }
      int in = up ? bottom : top;
      for (int x = 1; x <= w; ++x) screen.At(x, in) = pick(0, 1) ? randomCell() : Cell{U' ', 0x1F};
    }
    for (int i = pick(0, 3); i > 0; --i) screen.At(pick(1, w), pick(1, h)) = randomCell();
    CursorView cursor{pick(1, w), pick(1, h), pick(0, 1) == 1, CursorStyle::Default};
    std::string out;
    renderer.Render(screen, cursor, out);
    moved += Count(out, "\x1b[M") + Count(out, "\x1b[L");
    term.Feed(out);
    ExpectShows(term, screen, cursor, "round " + std::to_string(round));
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(moved, 100) << "the moves were found";
}

// The main list's interior scrolled by one row, as the list does it (a line
// deleted at the top of its text window, the new row written, the bar moved
// to it): the rows of the band move with the frame, the shade and the
// shadow beside them, and only the new row and the bar's colours are sent.
TEST(Renderer, AScrolledListSendsTheMoveAndTheNewRowOnly) {
  ConsoleModel m(80, 25);
  const std::uint8_t normal = 0x1F, bar = 0x4E;
  for (int y = 2; y <= 24; ++y) {
    std::string shade;
    for (int x = 1; x <= 80; ++x) shade += "\u2591";
    m.WriteCells(1, y, shade, normal);
  }
  // The frame of the list window (15,3)-(66,22) and its shadow.
  for (int y = 4; y <= 21; ++y) {
    m.WriteCells(15, y, "\u2551", normal);
    m.WriteCells(66, y, "\u2551", normal);
  }
  for (int y = 4; y <= 23; ++y) m.WriteCells(67, y, "\u2591", 0x07);
  for (int x = 16; x <= 67; ++x) m.WriteCells(x, 23, "\u2591", 0x07);
  auto rowText = [](int i) {
    std::string s = " user" + std::to_string(i);
    s += std::string(18 - s.size(), ' ') + "host" + std::to_string(i) + ".example.org";
    return s + std::string(50 - s.size(), ' ');
  };
  ASSERT_TRUE(m.SetTextWindow(Rect{16, 4, 65, 21}));
  for (int i = 1; i <= 18; ++i) m.WriteCells(16, 3 + i, rowText(i), normal);
  auto paintBar = [&](int y, std::uint8_t attr) {
    for (int x = 16; x <= 65; ++x) m.WriteCells(x, y, m.ReadChars(x, y, 1), attr);
  };
  paintBar(21, bar);
  Renderer renderer(80, 25, false);
  MiniTerminal term(80, 25);
  CursorView hidden{1, 1, false, CursorStyle::Default};
  std::string out;
  renderer.Render(m.Screen(), hidden, out);
  term.Feed(out);

  for (int next = 19; next <= 23; ++next) {
    SCOPED_TRACE(next);
    paintBar(21, normal);
    m.DeleteLine(normal);  // the cursor stands on the interior's first row
    m.WriteCells(16, 21, rowText(next), normal);
    paintBar(21, bar);
    out.clear();
    renderer.Render(m.Screen(), hidden, out);
    // The band starts at the interior's first row; it may end above the
    // bar's row when that row costs less to change where it is.
    EXPECT_EQ(out.rfind("\x1b[4;2", 0), 0u) << out;
    EXPECT_NE(out.find("r\x1b[4H\x1b[M\x1b[r"), std::string::npos) << out;
    EXPECT_LE(out.size(), 250u) << out;
    term.Feed(out);
    ExpectShows(term, m.Screen(), hidden, "after the scroll");
  }
  // And back up: the band moves down.
  paintBar(21, normal);
  ASSERT_TRUE(m.MoveCursor(1, 1));
  m.InsertLine(normal);
  m.WriteCells(16, 4, rowText(5), normal);
  paintBar(4, bar);
  out.clear();
  renderer.Render(m.Screen(), hidden, out);
  EXPECT_NE(out.find("\x1b[L"), std::string::npos) << out;
  term.Feed(out);
  ExpectShows(term, m.Screen(), hidden, "after the scroll down");
}

TEST(Renderer, AScreenOfAnotherSizeIsSentWhole) {
  CellBuffer small(20, 5, Cell{U'x', 0x1F});
  Renderer renderer(20, 5, false);
  CursorView hidden{1, 1, false, CursorStyle::Default};
  std::string out;
  renderer.Render(small, hidden, out);
  CellBuffer large(30, 8, Cell{U'y', 0x2F});
  out.clear();
  renderer.Render(large, hidden, out);
  MiniTerminal term(30, 8);
  term.Feed(out);
  ExpectShows(term, large, hidden, "after the size changed");
}

// Whatever a cell holds, the terminal gets one glyph of one cell for it;
// what does not take one cell becomes the reverse-video placeholder, and no
// control character ever goes out.
TEST(Renderer, CharactersThatDoNotTakeOneCellBecomeMarkedPlaceholders) {
  const struct {
    const char* Name;
    char32_t Ch;
    bool Placeholder;
  } cases[] = {
      {"ASCII", U'a', false},
      {"u umlaut", U'\u00FC', false},
      {"c caron", U'\u010D', false},
      {"Cyrillic", U'\u0438', false},
      {"box drawing", U'\u2554', false},
      {"replacement character itself", U'\uFFFD', false},
      {"no-break space", U'\u00A0', false},
      {"combining acute", U'\u0301', true},
      {"zero width joiner", U'\u200D', true},
      {"right-to-left override", U'\u202E', true},
      {"soft hyphen", U'\u00AD', true},
      {"Han (wide)", U'\u65E5', true},
      {"fullwidth A", U'\uFF21', true},
      {"emoji (wide)", U'\U0001F600', true},
      {"variation selector", U'\uFE0F', true},
      {"NUL", 0, true},
      {"BEL", 7, true},
      {"ESC", 0x1B, true},
      {"DEL", 0x7F, true},
      {"C1 CSI", 0x9B, true},
      {"C1 NEL", 0x85, true},
      {"escaped byte", EscapedByte(0xFC), true},
      {"private use", U'\uE000', true},
      {"unassigned", 0x0378, true},
      {"line separator", U'\u2028', true},
      {"beyond Unicode", 0x110000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(TakesOneCell(c.Ch), !c.Placeholder);
    CellBuffer screen(10, 2);
    Renderer renderer(10, 2, false);
    CursorView hidden{1, 1, false, CursorStyle::Default};
    std::string out;
    renderer.Render(screen, hidden, out);
    screen.At(3, 1) = Cell{c.Ch, 0x1F};
    out.clear();
    renderer.Render(screen, hidden, out);
    // The colour change goes with it; the placeholder adds reverse video.
    std::string want = c.Placeholder ? "\x1b[1;3H\x1b[97;44;7m\xef\xbf\xbd"
                                     : "\x1b[1;3H\x1b[97;44m" + Utf8(c.Ch);
    EXPECT_EQ(out, want);
    MiniTerminal t(10, 2);
    std::string all;
    Renderer fresh(10, 2, false);
    fresh.Render(screen, hidden, all);
    ASSERT_NO_THROW(t.Feed(all));
    EXPECT_EQ(t.At(3, 1).Glyph, c.Placeholder ? "\xef\xbf\xbd" : Utf8(c.Ch));
    EXPECT_EQ(t.At(3, 1).Reverse, c.Placeholder);
    EXPECT_FALSE(t.At(4, 1).Reverse) << "the mark ends with the cell";
  }
}

TEST(Renderer, NothingChangedSendsNothing) {
  CellBuffer screen(80, 25);
  Renderer renderer(80, 25, false);
  CursorView cursor{5, 7, true, CursorStyle::Default};
  std::string first;
  renderer.Render(screen, cursor, first);
  EXPECT_GT(first.size(), 2000u);
  std::string second;
  renderer.Render(screen, cursor, second);
  EXPECT_EQ(second, "");
}

TEST(Renderer, OneCellSendsAMoveAndTheGlyph) {
  CellBuffer screen(80, 25);
  Renderer renderer(80, 25, false);
  CursorView hidden{1, 1, false, CursorStyle::Default};
  std::string out;
  renderer.Render(screen, hidden, out);
  screen.At(10, 5).Ch = U'\u2591';  // the light shade, same colours as around it
  out.clear();
  renderer.Render(screen, hidden, out);
  EXPECT_EQ(out, "\x1b[5;10H\xe2\x96\x91");
}

TEST(Renderer, ColoursChangeOnlyWhatDiffers) {
  CellBuffer screen(80, 25);
  Renderer renderer(80, 25, false);
  CursorView hidden{1, 1, false, CursorStyle::Default};
  std::string out;
  renderer.Render(screen, hidden, out);
  // PC blue background and white foreground: ANSI 44 and 97 (red and blue
  // swap places).
  screen.At(1, 2) = Cell{'a', 0x1F};
  // Then only the foreground changes (yellow, 93), then only the background
  // (red, 41), then the bright background bit (bright green, 102).
  screen.At(2, 2) = Cell{'b', 0x1E};
  screen.At(3, 2) = Cell{'c', 0x4E};
  screen.At(4, 2) = Cell{'d', 0xAE};
  out.clear();
  renderer.Render(screen, hidden, out);
  EXPECT_EQ(out, "\x1b[2H\x1b[97;44ma\x1b[93mb\x1b[41mc\x1b[102md");
}

TEST(Renderer, CursorGoesBackWithItsStyleAfterDrawing) {
  CellBuffer screen(80, 25);
  Renderer renderer(80, 25, false);
  std::string out;
  renderer.Render(screen, CursorView{1, 1, false, CursorStyle::Default}, out);
  screen.At(70, 1) = Cell{'9', 0x1F};  // the clock's cell
  out.clear();
  renderer.Render(screen, CursorView{12, 8, true, CursorStyle::Underline}, out);
  EXPECT_EQ(out, "\x1b[1;70H\x1b[97;44m9\x1b[3 q\x1b[8;12H\x1b[?25h");
  // The next change hides the cursor while drawing and shows it again.
  screen.At(71, 1) = Cell{'8', 0x1F};
  out.clear();
  renderer.Render(screen, CursorView{12, 8, true, CursorStyle::Block}, out);
  EXPECT_EQ(out, "\x1b[?25l\x1b[1;71H8\x1b[1 q\x1b[8;12H\x1b[?25h");
  EXPECT_TRUE(renderer.CursorStyled());
}

TEST(Renderer, LinuxConsoleHasItsOwnCursorStyles) {
  CellBuffer screen(80, 25);
  Renderer renderer(80, 25, true);
  std::string out;
  renderer.Render(screen, CursorView{1, 1, false, CursorStyle::Default}, out);
  out.clear();
  renderer.Render(screen, CursorView{1, 1, true, CursorStyle::Underline}, out);
  EXPECT_NE(out.find("\x1b[?2c"), std::string::npos) << out;
  EXPECT_EQ(out.find(" q"), std::string::npos) << out;
}

TEST(Renderer, RecolouringARowSendsOneMoveOneColourAndTheGlyphs) {
  CellBuffer screen(80, 25);
  for (int x = 16; x <= 65; ++x) screen.At(x, 4) = Cell{'a', 0x1F};
  Renderer renderer(80, 25, false);
  std::string out;
  CursorView hidden{1, 1, false, CursorStyle::Default};
  renderer.Render(screen, hidden, out);
  for (int x = 16; x <= 65; ++x) screen.At(x, 4).Attr = 0x70;
  out.clear();
  renderer.Render(screen, hidden, out);
  EXPECT_EQ(out, "\x1b[4;16H\x1b[30;47m" + std::string(50, 'a'));
}

TEST(CursorStyle, ThinShapesAreUnderlinesTallOnesBlocks) {
  EXPECT_EQ(CursorStyleFor(-80, -90), CursorStyle::Underline);  // insert mode
  EXPECT_EQ(CursorStyleFor(-15, -70), CursorStyle::Block);      // overwrite mode
  EXPECT_EQ(CursorStyleFor(6, 7), CursorStyle::Underline);      // the PC's usual cursor
  EXPECT_EQ(CursorStyleFor(1, 7), CursorStyle::Block);
  EXPECT_EQ(CursorStyleFor(0, 0), CursorStyle::Underline);
}

}  // namespace
}  // namespace platform
