// Windows open over the screen with frame, title and shadow, and give back
// exactly what lay beneath, text window included, when they close.
#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "tests/screen/screen_fixture.h"

namespace screen {
namespace {

// Every cell different from its neighbours, so a misplaced restore shows.
void FillPattern() {
  for (int y = 1; y <= ScreenHeight; ++y) {
    std::string row;
    for (int x = 1; x <= ScreenWidth; ++x) row += static_cast<char>('!' + (x * 7 + y * 13) % 90);
    WriteAbsolute(1, y, row, static_cast<std::uint8_t>((y * 16 + y) & 0x7F));
  }
}

TEST_F(ScreenTest, ThreeWindowsCloseBackToExactlyTheScreenBefore) {
  FillPattern();
  SetTextWindow(2, 2, 79, 24);
  struct Step {
    Rect Frame;
    std::vector<platform::Cell> Before;
    Rect WindowBefore;
  };
  // The third window touches the screen's right and bottom edges: its
  // shadow falls off the screen.
  std::vector<Step> steps = {{{10, 5, 50, 15}, {}, {}}, {{30, 10, 70, 20}, {}, {}}, {{60, 18, 80, 25}, {}, {}}};
  for (Step& s : steps) {
    s.Before = Snapshot();
    s.WindowBefore = TextWindow();
    OpenWindow(s.Frame.X1, s.Frame.Y1, s.Frame.X2, s.Frame.Y2, 0x1F, "[T]");
    EXPECT_EQ(TextWindow(), (Rect{s.Frame.X1 + 1, s.Frame.Y1 + 1, s.Frame.X2 - 1, s.Frame.Y2 - 1}));
  }
  EXPECT_EQ(WindowDepth(), 3);
  for (auto s = steps.rbegin(); s != steps.rend(); ++s) {
    CloseWindow();
    EXPECT_EQ(Snapshot(), s->Before) << "after closing the window at " << s->Frame.X1 << "," << s->Frame.Y1;
    EXPECT_EQ(TextWindow(), s->WindowBefore);
  }
  EXPECT_EQ(WindowDepth(), 0);
  EXPECT_EQ(TextWindow(), (Rect{2, 2, 79, 24}));  // the one before the first window
  std::vector<platform::Cell> now = Snapshot();
  CloseWindow();  // none open: nothing happens
  EXPECT_EQ(Snapshot(), now);
  EXPECT_EQ(TextWindow(), (Rect{2, 2, 79, 24}));
}

TEST_F(ScreenTest, CloseAllWindowsLeavesTheWholeScreen) {
  SetTextWindow(5, 5, 20, 20);
  OpenWindow(10, 5, 50, 15, 0x1F, "");
  OpenWindow(12, 6, 40, 12, 0x4F, "");
  CloseAllWindows();
  EXPECT_EQ(WindowDepth(), 0);
  EXPECT_EQ(TextWindow(), (Rect{1, 1, 80, 25}));
}

TEST_F(ScreenTest, WindowHasFrameTitleShadowAndAClearedInterior) {
  WriteAbsolute(1, 16, std::string(80, 'x'), 0x1E);
  for (int y = 1; y <= 25; ++y) WriteAbsolute(51, y, "y", 0x1E);
  OpenWindow(10, 5, 50, 15, 0x4F, "[Error]");
  // Frame in double lines.
  EXPECT_EQ(ScreenText(0, 0, 1), "\u2554");  // window-relative (0, 0) is the top left corner
  EXPECT_EQ(platform::ReadChars(10, 5, 41), "\u2554" + RepeatChar(U'\u2550', 16) + "[Error]" + RepeatChar(U'\u2550', 16) + "\u2557");
  EXPECT_EQ(platform::ReadChars(10, 15, 41), "\u255A" + RepeatChar(U'\u2550', 39) + "\u255D");
  EXPECT_EQ(At(10, 10).Ch, U'\u2551');
  EXPECT_EQ(At(50, 10).Ch, U'\u2551');
  EXPECT_EQ(At(10, 5).Attr, 0x4F);
  // Title at X1 + (X2 - X1) div 2 - length div 2 = 10 + 20 - 3.
  EXPECT_EQ(platform::ReadChars(27, 5, 7), "[Error]");
  // Shadow: the row below from X1 + 1 and the column right from Y1 + 1,
  // their characters kept, in light grey on black.
  EXPECT_EQ(At(10, 16), (platform::Cell{'x', 0x1E}));
  for (int x = 11; x <= 51; ++x) EXPECT_EQ(At(x, 16), (platform::Cell{static_cast<std::uint8_t>(x == 51 ? 'y' : 'x'), 0x07})) << x;
  EXPECT_EQ(At(52, 16), (platform::Cell{'x', 0x1E}));  // beyond the shadow: untouched
  EXPECT_EQ(At(51, 5), (platform::Cell{'y', 0x1E}));
  for (int y = 6; y <= 16; ++y) EXPECT_EQ(At(51, y), (platform::Cell{'y', 0x07})) << y;
  // Interior cleared in the window's colour, the cursor at its top left.
  EXPECT_EQ(platform::ReadChars(11, 6, 39), std::string(39, ' '));
  EXPECT_EQ(At(11, 6).Attr, 0x4F);
  EXPECT_EQ(At(49, 14).Attr, 0x4F);
  EXPECT_EQ(CurrentAttr, 0x4F);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(platform::TextWindow(), (Rect{11, 6, 49, 14}));
}

TEST_F(ScreenTest, CenteredWindowCorners) {
  struct Case {
    int Width, Height, Top;
    Rect Frame;
  } cases[] = {
      {68, 12, 0, {6, 6, 74, 18}},   // the help window
      {36, 4, 0, {22, 10, 58, 14}},  // the error box for short messages
      {42, 4, 0, {19, 10, 61, 14}},  // a 39-character message
      {51, 19, 0, {15, 3, 66, 22}},  // the main list
      {40, 10, 4, {20, 4, 60, 14}},  // a given top row
  };
  for (const Case& c : cases) {
    OpenCenteredWindow(c.Width, c.Height, c.Top, 0x1F, "");
    EXPECT_EQ(TextWindow(), (Rect{c.Frame.X1 + 1, c.Frame.Y1 + 1, c.Frame.X2 - 1, c.Frame.Y2 - 1})) << c.Width;
    EXPECT_EQ(At(c.Frame.X1, c.Frame.Y1).Ch, U'\u2554') << c.Width;
    EXPECT_EQ(At(c.Frame.X2, c.Frame.Y2).Ch, U'\u255D') << c.Width;
    CloseWindow();
  }
}

TEST_F(ScreenTest, CloseKeepsCurrentAttr) {
  CurrentAttr = 0x07;
  OpenWindow(10, 5, 50, 15, 0x4F, "");
  CurrentAttr = 0x2A;
  CloseWindow();
  EXPECT_EQ(CurrentAttr, 0x2A);
}

TEST_F(ScreenTest, FrameStyles) {
  struct Case {
    int Style;
    const char* Chars;  // code page 437: top left, top right, bottom left, bottom right, horizontal, vertical
  } cases[] = {{1, "\xDA\xBF\xC0\xD9\xC4\xB3"}, {2, "\xD6\xB7\xD3\xBD\xC4\xBA"},
               {3, "\xC9\xBB\xC8\xBC\xCD\xBA"}, {4, "\xD5\xB8\xD4\xBE\xCD\xB3"}};
  for (const Case& c : cases) {
    CurrentAttr = static_cast<std::uint8_t>(0x10 + c.Style);
    DrawFrame(c.Style, 3, 4, 7, 6);
    auto f = [&](int i) { return platform::Cp437Text(std::string(1, c.Chars[i])); };
    std::string line = f(4) + f(4) + f(4);
    EXPECT_EQ(platform::ReadChars(3, 4, 5), f(0) + line + f(1)) << c.Style;
    EXPECT_EQ(platform::ReadChars(3, 5, 5), f(5) + "   " + f(5)) << c.Style;
    EXPECT_EQ(platform::ReadChars(3, 6, 5), f(2) + line + f(3)) << c.Style;
    EXPECT_EQ(At(7, 6).Attr, 0x10 + c.Style);
  }
  std::vector<platform::Cell> before = Snapshot();
  DrawFrame(5, 3, 4, 7, 6);  // no such style: nothing drawn
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace screen
