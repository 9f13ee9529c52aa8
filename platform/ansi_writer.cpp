#include "platform/ansi_writer.h"

#include <cstdlib>

#include "platform/cell_width.h"
#include "platform/utf8.h"

namespace platform {
namespace {

int AnsiColour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

int Digits(int n) {
  int d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

}  // namespace

CursorStyle CursorStyleFor(int start, int end) {
  int height;  // per cent of the cell
  if (start < 0 || end < 0) {
    height = std::abs(std::abs(end) - std::abs(start));
  } else {
    height = (std::abs(end - start) + 1) * 100 / 8;
  }
  return height <= 50 ? CursorStyle::Underline : CursorStyle::Block;
}

int SgrForeground(std::uint8_t attr) {
  int c = AnsiColour(attr & 7);
  return (attr & 0x08) ? 90 + c : 30 + c;
}

int SgrBackground(std::uint8_t attr) {
  int c = AnsiColour((attr >> 4) & 7);
  return (attr & 0x80) ? 100 + c : 40 + c;
}

AnsiWriter::AnsiWriter(int width, int height, bool linuxConsole)
    : width_(width), height_(height), linux_(linuxConsole) {}

void AnsiWriter::Forget() {
  posKnown_ = false;
  pendingWrap_ = false;
  penKnown_ = false;
  visKnown_ = false;
  styleKnown_ = false;
}

void AnsiWriter::Resize(int width, int height) {
  width_ = width;
  height_ = height;
  Forget();
}

void AnsiWriter::ScrollRegion(std::string& out, int top, int bottom, bool up) {
  // Setting the region puts the cursor in the top left corner. At the
  // band's first row, a line delete moves the rows below it up and a line
  // insert moves it and the rows below it down, inside the region.
  bool whole = top == 1 && bottom == height_;
  if (!whole) {
    out += "\x1b[";
    AppendNumber(out, top);
    out += ';';
    AppendNumber(out, bottom);
    out += 'r';
  }
  out += "\x1b[";
  if (top != 1) AppendNumber(out, top);
  out += 'H';
  out += up ? "\x1b[M" : "\x1b[L";
  if (!whole) out += "\x1b[r";
  posKnown_ = false;
  pendingWrap_ = false;
}

int AnsiWriter::MoveCost(int x, int y) const {
  if (CursorAt(x, y)) return 0;
  if (posKnown_ && x == 1 && y == y_ + 1 && y_ < height_) return 2;  // CR LF
  if (posKnown_ && !pendingWrap_ && y == y_ && x > x_) {
    int n = x - x_;
    return n == 1 ? 3 : 3 + Digits(n);  // CSI C / CSI n C
  }
  if (x == 1 && y == 1) return 3;                              // CSI H
  if (x == 1) return 3 + Digits(y);                            // CSI y H
  return 4 + Digits(y) + Digits(x);                            // CSI y ; x H
}

void AnsiWriter::MoveTo(std::string& out, int x, int y) {
  if (CursorAt(x, y)) return;
  if (posKnown_ && x == 1 && y == y_ + 1 && y_ < height_) {
    out += "\r\n";
  } else if (posKnown_ && !pendingWrap_ && y == y_ && x > x_) {
    out += "\x1b[";
    if (x - x_ > 1) AppendNumber(out, x - x_);
    out += 'C';
  } else {
    out += "\x1b[";
    if (x != 1 || y != 1) AppendNumber(out, y);
    if (x != 1) {
      out += ';';
      AppendNumber(out, x);
    }
    out += 'H';
  }
  posKnown_ = true;
  pendingWrap_ = false;
  x_ = x;
  y_ = y;
}

void AnsiWriter::SetAttr(std::string& out, std::uint8_t attr, bool marked) {
  if (PenIs(attr, marked)) return;
  bool fg = !penKnown_ || ((pen_ ^ attr) & 0x0F) != 0;
  bool bg = !penKnown_ || ((pen_ ^ attr) & 0xF0) != 0;
  bool mark = penKnown_ ? marked_ != marked : marked;
  out += "\x1b[";
  if (!penKnown_) out += "0;";  // clear bold, underline and the like as well
  bool first = true;
  auto param = [&](int n) {
    if (!first) out += ';';
    AppendNumber(out, n);
    first = false;
  };
  if (fg) param(SgrForeground(attr));
  if (bg) param(SgrBackground(attr));
  if (mark) param(marked ? 7 : 27);
  out += 'm';
  penKnown_ = true;
  pen_ = attr;
  marked_ = marked;
}

void AnsiWriter::ResetAttr(std::string& out) {
  out += "\x1b[0m";
  penKnown_ = false;
}

void AnsiWriter::PutGlyph(std::string& out, const Glyph& glyph) {
  AppendUtf8(out, glyph.Shown);
  if (!posKnown_) return;
  if (pendingWrap_) {  // the terminal wrapped first: we did not plan this
    posKnown_ = false;
    return;
  }
  if (x_ < width_) {
    ++x_;
  } else {
    pendingWrap_ = true;
  }
}

void AnsiWriter::SetCursorVisible(std::string& out, bool visible) {
  if (visKnown_ && visible_ == visible) return;
  out += visible ? "\x1b[?25h" : "\x1b[?25l";
  visKnown_ = true;
  visible_ = visible;
}

void AnsiWriter::SetCursorStyle(std::string& out, CursorStyle style) {
  if (styleKnown_ && style_ == style) return;
  if (linux_) {
    // The Linux console: CSI ? n c, 0 default, 2 underline, 8 full block.
    out += style == CursorStyle::Default ? "\x1b[?0c" : style == CursorStyle::Underline ? "\x1b[?2c" : "\x1b[?8c";
  } else {
    // DECSCUSR: 0 default, 1 blinking block, 3 blinking underline (the PC
    // cursor blinks).
    out += style == CursorStyle::Default ? "\x1b[0 q" : style == CursorStyle::Underline ? "\x1b[3 q" : "\x1b[1 q";
  }
  if (style != CursorStyle::Default) styleChanged_ = true;
  styleKnown_ = true;
  style_ = style;
}

}  // namespace platform
