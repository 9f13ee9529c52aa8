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
