// The renderer sends only what changed, and what it sends makes the terminal
// show the screen: checked by replaying its bytes in a small emulator.
#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/ansi_writer.h"
#include "platform/cp437.h"
#include "tests/platform/mini_terminal.h"

namespace platform {
namespace {

using testsupport::MiniTerminal;

std::string Glyph(std::uint8_t ch) {
  std::string s;
  AppendCp437Glyph(s, ch);
  return s;
}

// The emulator shows exactly the buffer and the cursor.
void ExpectShows(const MiniTerminal& t, const CellBuffer& b, const CursorView& cursor, const std::string& when) {
  for (int y = 1; y <= b.Height(); ++y) {
    for (int x = 1; x <= b.Width(); ++x) {
      const Cell& c = b.At(x, y);
      const MiniTerminal::Cell& shown = t.At(x, y);
      ASSERT_EQ(shown.Glyph, Glyph(c.Ch)) << when << " at " << x << "," << y;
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
}

TEST(Renderer, RandomChangesAlwaysReachTheTerminal) {
  std::mt19937 rng(437);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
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
        screen.At(x + k, y) = Cell{static_cast<std::uint8_t>(pick(0, 255)), attr};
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
  screen.At(10, 5).Ch = 0xB0;  // same colours as around it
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
