#include "platform/renderer.h"

#include <algorithm>

#include "platform/cell_width.h"

namespace platform {
namespace {

// The bytes of Glyph's character in UTF-8.
int GlyphBytes(const Glyph& glyph) {
  const char32_t u = glyph.Shown;
  return u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4;
}

// A band is moved only when it saves more bytes than this: the scroll
// region and the line delete or insert, and a cursor move after them.
constexpr int kScrollWorth = 24;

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

void Renderer::Resize(int width, int height) {
  width_ = width;
  height_ = height;
  shown_ = CellBuffer(width, height);
  known_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), false);
  writer_.Resize(width, height);
}

bool Renderer::Same(const CellBuffer& screen, int x, int y) const {
  std::size_t i = static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(width_) +
                  static_cast<std::size_t>(x - 1);
  return known_[i] && shown_.At(x, y) == screen.At(x, y);
}

Glyph Renderer::GlyphAt(const CellBuffer& screen, int x, int y) {
  Glyph& glyph = glyphs_[static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(width_) +
                         static_cast<std::size_t>(x - 1)];
  // A glyph never shows 0 (a control character shows the placeholder).
  if (glyph.Shown == 0) glyph = GlyphOf(screen.At(x, y).Ch);
  return glyph;
}

int Renderer::RowBytes(const CellBuffer& screen, int y, int shownY, bool whole) {
  // Roughly what Render sends for the row: the glyphs of the cells that
  // differ, a colour change where the colour changes, and between runs of
  // such cells the unchanged ones (up to four) or a cursor move.
  constexpr int kMove = 6, kColour = 8, kBridge = 4;
  int bytes = 0;
  int last = 0;  // the last column sent
  bool penSet = false;
  std::uint8_t pen = 0;
  std::size_t i = static_cast<std::size_t>(shownY - 1) * static_cast<std::size_t>(width_);
  for (int x = 1; x <= width_; ++x, ++i) {
    const Cell& c = screen.At(x, y);
    if (!whole && known_[i] && shown_.At(x, shownY) == c) continue;
    int gap = x - last - 1;
    if (last == 0 || gap > kBridge) {
      bytes += kMove;
    } else {
      bytes += gap;
    }
    if (!penSet || pen != c.Attr) bytes += kColour;
    penSet = true;
    pen = c.Attr;
    bytes += GlyphBytes(GlyphAt(screen, x, y));
    last = x;
  }
  return bytes;
}

void Renderer::ScrollIfCheaper(const CellBuffer& screen, bool& hidden, std::string& out) {
  if (height_ < 2) return;
  // Stay[y]: about the bytes row Y costs as things are. The row that comes
  // into a moved band costs at least a byte per cell, so a band can save at
  // most what all rows cost less the width.
  std::vector<int> stay(static_cast<std::size_t>(height_ + 1), 0);
  int total = 0;
  for (int y = 1; y <= height_; ++y) {
    stay[static_cast<std::size_t>(y)] = RowBytes(screen, y, y, false);
    total += stay[static_cast<std::size_t>(y)];
  }
  if (total - width_ <= kScrollWorth) return;

  // Moving rows Top..Bottom up by one: rows Top..Bottom-1 then show what
  // rows Top+1..Bottom show now, and row Bottom is sent whole. The saving
  // is the sum over the moved rows of (cost staying - cost moved), plus
  // (cost staying - cost whole) for the row that comes in: the best band
  // is a maximum-sum run, found in one pass. Moving down is the mirror
  // image.
  int bestSaving = kScrollWorth, bestTop = 0, bestBottom = 0;
  bool bestUp = true;
  for (int pass = 0; pass < 2; ++pass) {
    bool up = pass == 0;
    int run = 0;       // the best sum of a run of moved rows ending next to Y
    int runStart = 0;  // where that run starts (0: none yet)
    for (int step = 1; step <= height_; ++step) {
      int y = up ? step : height_ + 1 - step;  // the row that comes in, if the band ends here
      std::size_t iy = static_cast<std::size_t>(y);
      if (runStart != 0 && run + stay[iy] - width_ > bestSaving) {
        int saving = run + stay[iy] - RowBytes(screen, y, y, true);
        if (saving > bestSaving) {
          bestSaving = saving;
          bestUp = up;
          bestTop = up ? runStart : y;
          bestBottom = up ? y : runStart;
        }
      }
      // Row Y as a moved row: it would show the row after it (moving up) or
      // before it (moving down).
      int from = up ? y + 1 : y - 1;
      if (from < 1 || from > height_) break;
      int gain = stay[iy] - RowBytes(screen, y, from, false);
      if (runStart == 0 || run <= 0) {
        run = gain;
        runStart = y;
      } else {
        run += gain;
      }
    }
  }
  if (bestTop == 0) return;
  if (!hidden) {
    writer_.SetCursorVisible(out, false);
    hidden = true;
  }
  ScrollBand(bestTop, bestBottom, bestUp, out);
}

void Renderer::ScrollBand(int top, int bottom, bool up, std::string& out) {
  writer_.ScrollRegion(out, top, bottom, up);
  auto row = [this](int y) {
    return static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(width_);
  };
  std::size_t w = static_cast<std::size_t>(width_);
  if (up) {
    for (int y = top; y < bottom; ++y) {
      for (int x = 1; x <= width_; ++x) shown_.At(x, y) = shown_.At(x, y + 1);
      std::copy_n(known_.begin() + static_cast<std::ptrdiff_t>(row(y + 1)), w,
                  known_.begin() + static_cast<std::ptrdiff_t>(row(y)));
    }
  } else {
    for (int y = bottom; y > top; --y) {
      for (int x = 1; x <= width_; ++x) shown_.At(x, y) = shown_.At(x, y - 1);
      std::copy_n(known_.begin() + static_cast<std::ptrdiff_t>(row(y - 1)), w,
                  known_.begin() + static_cast<std::ptrdiff_t>(row(y)));
    }
  }
  // What a terminal puts in the row that comes in varies (colours): it is
  // sent whole.
  std::size_t in = row(up ? bottom : top);
  std::fill_n(known_.begin() + static_cast<std::ptrdiff_t>(in), w, false);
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
    const Glyph glyph = GlyphAt(screen, cx, y);
    if (!Same(screen, cx, y) || !writer_.PenIs(screen.At(cx, y).Attr, glyph.Marked)) return;
    cost += GlyphBytes(glyph);
  }
  if (cost >= writer_.MoveCost(x, y)) return;
  for (int cx = from; cx < x; ++cx) writer_.PutGlyph(out, GlyphAt(screen, cx, y));
}

void Renderer::Render(const CellBuffer& screen, const CursorView& cursor, std::string& out) {
  if (screen.Width() != width_ || screen.Height() != height_) Resize(screen.Width(), screen.Height());
  glyphs_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), Glyph{0, false});
  bool hidden = false;
  ScrollIfCheaper(screen, hidden, out);
  for (int y = 1; y <= height_; ++y) {
    for (int x = 1; x <= width_; ++x) {
      if (Same(screen, x, y)) continue;
      if (!hidden) {
        // Keep the cursor from flickering across the screen while we draw.
        writer_.SetCursorVisible(out, false);
        hidden = true;
      }
      const Cell& c = screen.At(x, y);
      const Glyph glyph = GlyphAt(screen, x, y);
      BridgeGap(screen, x, y, out);
      writer_.MoveTo(out, x, y);
      writer_.SetAttr(out, c.Attr, glyph.Marked);
      writer_.PutGlyph(out, glyph);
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
