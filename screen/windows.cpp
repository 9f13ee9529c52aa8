// Frames and windows: the window stack of saved areas, each holding what a
// window and its shadow covered and how the window is drawn again.
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "screen/screen.h"
#include "screen/window_stack.h"

namespace screen {
namespace {

// One open window: its corners, the cells it covers from (X1, Y1) to
// (X2 + 1, Y2 + 1), row by row, and what draws it again at another size.
struct SavedArea {
  Rect Window;
  std::vector<platform::Cell> Cells;
  std::uint8_t Attr = 0x07;
  std::string Title;
  Painter Paint;                           // none: the frame comes back empty
  std::vector<std::pair<int, Painter>> Over;  // the PaintOvers, by their ids
};

// Main thread only.
struct WindowStack {
  std::vector<SavedArea> Areas;  // the most recent last
  Rect Outer;                    // the text window before the first window
};

WindowStack& Stack() {
  static WindowStack stack;
  return stack;
}

Rect Covered(const Rect& window) { return Rect{window.X1, window.Y1, window.X2 + 1, window.Y2 + 1}; }

int g_lastPaintOver = 0;

// Frame characters (code page 437): top left, top right, bottom left,
// bottom right, horizontal, vertical.
constexpr char kFrames[4][6] = {
    {'\xDA', '\xBF', '\xC0', '\xD9', '\xC4', '\xB3'},
    {'\xD6', '\xB7', '\xD3', '\xBD', '\xC4', '\xBA'},
    {'\xC9', '\xBB', '\xC8', '\xBC', '\xCD', '\xBA'},
    {'\xD5', '\xB8', '\xD4', '\xBE', '\xCD', '\xB3'},
};

// Greys cells of the shadow: their characters stay, their attribute is
// 0x07. Precondition: the whole screen is the text window.
void Shade(int x, int y, int count) {
  // Keep to the row: a shadow never wraps onto the next one.
  if (y < 1 || y > ScreenHeight || x > ScreenWidth) return;
  if (x < 1) {
    count += x - 1;
    x = 1;
  }
  if (x + count - 1 > ScreenWidth) count = ScreenWidth - x + 1;
  if (count <= 0) return;
  ColorCells(x, y, count, 0x07);
}

}  // namespace

void ClearWindowStack() {
  Stack().Areas.clear();
  Stack().Outer = platform::TextWindow();
}

void DrawFrame(int style, int x1, int y1, int x2, int y2) {
  if (style < 1 || style > 4) return;
  // The characters of the frame: its corners, its horizontal and vertical
  // lines, in kFrames' order.
  auto glyph = [&](int i, int count = 1) {
    return RepeatChar(platform::Cp437ToUnicode(static_cast<std::uint8_t>(kFrames[style - 1][i])), count);
  };
  std::string horizontal = glyph(4, x2 - x1 - 1);
  WriteAbsolute(x1 + 1, y1, horizontal, CurrentAttr);
  WriteAbsolute(x1 + 1, y2, horizontal, CurrentAttr);
  std::string vertical = glyph(5);
  for (int y = y1 + 1; y <= y2 - 1; ++y) WriteAbsolute(x1, y, vertical, CurrentAttr);
  for (int y = y1 + 1; y <= y2 - 1; ++y) WriteAbsolute(x2, y, vertical, CurrentAttr);
  WriteAbsolute(x1, y1, glyph(0), CurrentAttr);
  WriteAbsolute(x2, y1, glyph(1), CurrentAttr);
  WriteAbsolute(x1, y2, glyph(2), CurrentAttr);
  WriteAbsolute(x2, y2, glyph(3), CurrentAttr);
}

void RepaintWindows() {
  WindowStack& s = Stack();
  // No window: nothing to draw (and in line output nothing may be drawn).
  if (s.Areas.empty()) return;
  std::vector<SavedArea> old = std::move(s.Areas);
  s.Areas.clear();
  platform::SetTextWindow(1, 1, ScreenWidth, ScreenHeight);
  s.Outer = platform::TextWindow();
  for (SavedArea& window : old) {
    const std::size_t depth = s.Areas.size();
    if (window.Paint) {
      window.Paint();
    } else {
      const Rect& r = window.Window;
      OpenWindow(r.X1, r.Y1, r.X2, r.Y2, window.Attr, window.Title);
    }
    if (s.Areas.size() <= depth) continue;  // a painter that opened nothing
    s.Areas[depth].Paint = std::move(window.Paint);
    s.Areas[depth].Over = std::move(window.Over);
    for (std::size_t i = 0; i < s.Areas[depth].Over.size(); ++i) {
      Painter over = s.Areas[depth].Over[i].second;
      over();
    }
  }
}

void OpenPainted(const Painter& paint) {
  const std::size_t depth = Stack().Areas.size();
  paint();
  if (Stack().Areas.size() > depth) Stack().Areas[depth].Paint = paint;
}

PaintOver::PaintOver(Painter paint) {
  if (Stack().Areas.empty()) return;
  id_ = ++g_lastPaintOver;
  Stack().Areas.back().Over.emplace_back(id_, std::move(paint));
}

PaintOver::~PaintOver() {
  if (id_ == 0) return;
  for (SavedArea& window : Stack().Areas) {
    std::erase_if(window.Over, [this](const std::pair<int, Painter>& o) { return o.first == id_; });
  }
}

void SaveArea(int x1, int y1, int x2, int y2) {
  SavedArea area;
  area.Window = Rect{x1, y1, x2, y2};
  area.Cells = platform::ReadRect(Covered(area.Window));
  Stack().Areas.push_back(std::move(area));
}

void OpenWindow(int x1, int y1, int x2, int y2, std::uint8_t attr, std::string_view title) {
  WindowStack& s = Stack();
  if (s.Areas.empty()) s.Outer = platform::TextWindow();
  platform::SetTextWindow(1, 1, ScreenWidth, ScreenHeight);
  SaveArea(x1, y1, x2, y2);
  s.Areas.back().Attr = attr;
  s.Areas.back().Title = std::string(title);
  CurrentAttr = attr;
  DrawFrame(kDoubleFrame, x1, y1, x2, y2);
  if (!title.empty()) {
    WriteAt(x1 + (x2 - x1) / 2 - TextCells(title) / 2, y1, title, attr);
  }
  CurrentAttr = 0x07;
  Shade(x1 + 1, y2 + 1, x2 - x1 + 1);
  for (int y = y1 + 1; y <= y2 + 1; ++y) Shade(x2 + 1, y, 1);
  platform::SetTextWindow(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  CurrentAttr = attr;
  ClearWindow();
}

void OpenCenteredWindow(int width, int height, int top, std::uint8_t attr, std::string_view title) {
  int x1 = ScreenWidth / 2 - width / 2;
  int y1 = top != 0 ? top : ScreenHeight / 2 - height / 2;
  OpenWindow(x1, y1, x1 + width, y1 + height, attr, title);
}

void CloseWindow() {
  WindowStack& s = Stack();
  if (s.Areas.empty()) return;
  const SavedArea& top = s.Areas.back();
  platform::WriteRect(Covered(top.Window), top.Cells);
  s.Areas.pop_back();
  if (s.Areas.empty()) {
    platform::SetTextWindow(s.Outer.X1, s.Outer.Y1, s.Outer.X2, s.Outer.Y2);
  } else {
    const Rect& w = s.Areas.back().Window;
    platform::SetTextWindow(w.X1 + 1, w.Y1 + 1, w.X2 - 1, w.Y2 - 1);
  }
}

void CloseAllWindows() {
  while (!Stack().Areas.empty()) CloseWindow();
  platform::SetTextWindow(1, 1, ScreenWidth, ScreenHeight);
}

int WindowDepth() { return static_cast<int>(Stack().Areas.size()); }

}  // namespace screen
