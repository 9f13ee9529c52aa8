#include "platform/renderer.h"

#include "platform/cell_width.h"

namespace platform {
namespace {

int GlyphBytes(char32_t ch) {
  char32_t u = GlyphOf(ch).Shown;
  return u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4;
}

}  // namespace

Renderer::Renderer(int width, int height, bool linuxConsole)
    : width_(width),
      height_(height),
      shown_(width, height),
      known_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), false),
      writer_(width, height, linuxConsole) {}

void Renderer::Invalidate() {
  known_.assign(known_.size(), false);
  writer_.Forget();
}

bool Renderer::Same(const CellBuffer& screen, int x, int y) const {
  std::size_t i = static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(width_) +
                  static_cast<std::size_t>(x - 1);
  return known_[i] && shown_.At(x, y) == screen.At(x, y);
}

void Renderer::BridgeGap(const CellBuffer& screen, int x, int y, std::string& out) {
  // The cells between the terminal cursor and X on the same row are already
  // right; rewriting them costs their glyphs' bytes, all in the current pen.
  int cost = 0;
  int from = x;
  for (int cx = x - 1; cx >= 1; --cx) {
    if (writer_.CursorAt(cx, y)) {
      from = cx;
      break;
    }
    if (x - cx > 4) return;
  }
  if (from == x) return;
  for (int cx = from; cx < x; ++cx) {
    const Cell& c = screen.At(cx, y);
    if (!Same(screen, cx, y) || !writer_.PenIs(c.Attr, GlyphOf(c.Ch).Marked)) return;
    cost += GlyphBytes(screen.At(cx, y).Ch);
  }
  if (cost >= writer_.MoveCost(x, y)) return;
  for (int cx = from; cx < x; ++cx) writer_.PutGlyph(out, screen.At(cx, y).Ch);
}

void Renderer::Render(const CellBuffer& screen, const CursorView& cursor, std::string& out) {
  bool hidden = false;
  for (int y = 1; y <= height_; ++y) {
    for (int x = 1; x <= width_; ++x) {
      if (Same(screen, x, y)) continue;
      if (!hidden) {
        // Keep the cursor from flickering across the screen while we draw.
        writer_.SetCursorVisible(out, false);
        hidden = true;
      }
      const Cell& c = screen.At(x, y);
      BridgeGap(screen, x, y, out);
      writer_.MoveTo(out, x, y);
      writer_.SetAttr(out, c.Attr, GlyphOf(c.Ch).Marked);
      writer_.PutGlyph(out, c.Ch);
      shown_.At(x, y) = c;
      known_[static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(width_) +
             static_cast<std::size_t>(x - 1)] = true;
    }
  }
  if (cursor.Visible) {
    writer_.SetCursorStyle(out, cursor.Style);
    writer_.MoveTo(out, cursor.X, cursor.Y);
    writer_.SetCursorVisible(out, true);
  } else {
    writer_.SetCursorVisible(out, false);
  }
}

}  // namespace platform
