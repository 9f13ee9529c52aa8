/*
 * Emulates a small terminal screen. Feed splits the bytes into CSI sequences, the controls CR, LF,
 * BEL, BS and CAN, and UTF-8 glyphs, and keeps a sequence or character cut at the end in partial_
 * for the next call. Csi parses the parameters and moves the cursor, sets the scroll region,
 * inserts or deletes lines, sets the SGR pen and records private modes. Put writes a glyph with
 * the pen into cells_, which is row-major with 1-based coordinates. LineFeed scrolls only between
 * top_ and bottom_, and SwitchScreen saves and restores the normal screen for mode ?1049.
 */
#include "tests/platform/mini_terminal.h"

#include <algorithm>
#include <stdexcept>

namespace testsupport {

// cells_ starts as width*height default cells, and bottom_ starts at height, so the scroll region
// is the whole screen.
MiniTerminal::MiniTerminal(int width, int height)
    : width_(width), height_(height), cells_(static_cast<std::size_t>(width * height)), bottom_(height) {}

// A row emptied by ShiftRows adds nothing for its empty glyphs, so such a row reads shorter than
// the width.
std::string MiniTerminal::Row(int y) const {
  std::string s;
  for (int x = 1; x <= width_; ++x) s += At(x, y).Glyph;
  return s;
}

// Off the bottom margin the cursor only moves down and stops at the last row, so a line feed below
// the region never scrolls; on the margin the region's rows move up by one and the new last row is
// blanked in the current background.
void MiniTerminal::LineFeed() {
  if (y_ != bottom_) {
    if (y_ < height_) ++y_;
    return;
  }
  ++scrolls_;
  // first points at row top_, and end points one past row bottom_; rows outside the region stay
  // put.
  auto first = cells_.begin() + (top_ - 1) * width_;
  auto end = cells_.begin() + bottom_ * width_;
  std::rotate(first, first + width_, end);
  Cell blank;
  blank.Bg = bg_;
  std::fill(end - width_, end, blank);
}

void MiniTerminal::ShiftRows(int from, int count, bool insert) {
  if (from < top_ || from > bottom_) return;  // outside the region: nothing
  // Moves at most the rows from From to the bottom margin: with From 4, bottom 5 and Count 10,
  // Count becomes 2.
  if (count > bottom_ - from + 1) count = bottom_ - from + 1;
  auto first = cells_.begin() + (from - 1) * width_;
  auto end = cells_.begin() + bottom_ * width_;
  Cell empty;
  empty.Glyph.clear();
  if (insert) {
    // For an insert, the rotate brings the region's last Count rows to row From, and they are then
    // emptied.
    std::rotate(first, end - count * width_, end);
    std::fill(first, first + count * width_, empty);
  } else {
    std::rotate(first, first + count * width_, end);
    std::fill(end - count * width_, end, empty);
  }
  x_ = 1;
  pendingWrap_ = false;
}

void MiniTerminal::SwitchScreen(bool alternate) {
  if (alternate == alternate_) return;
  alternate_ = alternate;
  // std::tie yields references to the live members, so saved_ = live copies them out and live =
  // saved_ writes them back.
  auto live = std::tie(cells_, x_, y_, fg_, bg_, reverse_);
  if (alternate) {
    // As xterm's 1049: save the cursor (with the pen), switch, clear.
    saved_ = live;
    std::fill(cells_.begin(), cells_.end(), Cell{});
  } else {
    live = saved_;
  }
  pendingWrap_ = false;
}

void MiniTerminal::Put(const std::string& glyph) {
  // The wrap is deferred: a glyph in the last column leaves the cursor there and wraps only when
  // the next glyph comes, so the bottom-right cell does not scroll by itself.
  if (pendingWrap_) {
    x_ = 1;
    LineFeed();
    pendingWrap_ = false;
  }
  Cell& c = cells_[static_cast<std::size_t>((y_ - 1) * width_ + (x_ - 1))];
  c.Glyph = glyph;
  c.Fg = fg_;
  c.Bg = bg_;
  c.Reverse = reverse_;
  if (x_ < width_) {
    ++x_;
  } else {
    pendingWrap_ = true;
  }
}

void MiniTerminal::Csi(const std::string& params, char final) {
  std::string p = params;
  std::vector<int> n;
  char marker = 0;
  if (!p.empty() && (p[0] == '?' || p[0] == '>' || p[0] == '<')) {
    marker = p[0];
    p.erase(0, 1);
  }
  bool space = !p.empty() && p.back() == ' ';
  if (space) p.pop_back();
  std::string num;
  // The appended ';' flushes the last number, and an empty field becomes -1 so that arg gives its
  // default: "5;;3" gives {5, -1, 3}.
  for (char c : p + ";") {
    if (c == ';') {
      n.push_back(num.empty() ? -1 : std::stoi(num));
      num.clear();
    } else if (c >= '0' && c <= '9') {
      num += c;
    } else {
      throw std::runtime_error("bad CSI parameters: " + params + final);
    }
  }
  // A bare sequence such as "m" would give {-1}; clearing it leaves every arg at its default.
  if (p.empty()) n.clear();
  auto arg = [&](std::size_t i, int dflt) { return i < n.size() && n[i] >= 0 ? n[i] : dflt; };
  if (marker != 0) {
    // Keeps the marker, the parameters and the final byte, such as "?2004h"; only ?25 and ?1049
    // change the state.
    modes_.push_back(std::string(1, marker) + p + final);
    if (marker == '?' && p == "25") visible_ = final == 'h';
    if (marker == '?' && p == "1049") SwitchScreen(final == 'h');
    return;
  }
  if (space && final == 'q') {
    style_ = arg(0, 0);
    return;
  }
  switch (final) {
    case 'H':
      y_ = arg(0, 1);
      x_ = arg(1, 1);
      if (y_ > height_) y_ = height_;
      if (x_ > width_) x_ = width_;
      pendingWrap_ = false;
      return;
    case 'C':
      x_ += arg(0, 1);
      if (x_ > width_) x_ = width_;
      pendingWrap_ = false;
      return;
    case 'r': {
      int top = arg(0, 1), bottom = arg(1, height_);
      // The region needs at least two rows inside the screen; once it is set, the cursor goes
      // home.
      if (top < 1 || bottom > height_ || top >= bottom) throw std::runtime_error("bad scroll region " + params);
      top_ = top;
      bottom_ = bottom;
      x_ = 1;
      y_ = 1;
      pendingWrap_ = false;
      return;
    }
    case 'L':
    case 'M':
      ShiftRows(y_, arg(0, 1), final == 'L');
      return;
    case 'm':
      if (n.empty()) n.push_back(0);
      for (int v : n) {
        // A 0 or an empty field resets the whole pen; any SGR not listed throws.
        if (v <= 0) { fg_ = -1; bg_ = -1; reverse_ = false; }
        else if (v == 7) reverse_ = true;
        else if (v == 27) reverse_ = false;
        else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) fg_ = v;
        else if (v == 39) fg_ = -1;
        else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) bg_ = v;
        else if (v == 49) bg_ = -1;
        else throw std::runtime_error("unknown SGR " + std::to_string(v));
      }
      return;
    default:
      throw std::runtime_error(std::string("unknown CSI final ") + final);
  }
}

void MiniTerminal::Feed(std::string_view bytes) {
  std::string data = partial_ + std::string(bytes);
  partial_.clear();
  std::size_t i = 0;
  while (i < data.size()) {
    auto b = static_cast<unsigned char>(data[i]);
    if (b == 0x1b) {
      // A lone ESC at the end of the data waits for the rest in partial_.
      if (i + 1 >= data.size()) { partial_ = data.substr(i); return; }
      if (data[i + 1] != '[') throw std::runtime_error("unknown escape");
      std::size_t j = i + 2;
      while (j < data.size() && !(data[j] >= 0x40 && data[j] <= 0x7e)) ++j;
      if (j >= data.size()) { partial_ = data.substr(i); return; }
      Csi(data.substr(i + 2, j - i - 2), data[j]);
      i = j + 1;
    } else if (b == '\r') {
      x_ = 1;
      pendingWrap_ = false;
      ++i;
    } else if (b == '\n') {
      LineFeed();
      ++i;
    } else if (b == '\a') {
      ++bells_;
      ++i;
    } else if (b == '\b') {
      if (x_ > 1) --x_;
      pendingWrap_ = false;
      ++i;
    } else if (b == 0x18) {  // CAN
      ++i;
    } else if (b < 0x20) {
      throw std::runtime_error("unexpected control byte " + std::to_string(b));
    } else {
      // The byte count comes from the lead byte: below 0x80 one, below 0xE0 two, below 0xF0 three,
      // otherwise four.
      std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      if (i + len > data.size()) { partial_ = data.substr(i); return; }
      if (b == 0x7F) throw std::runtime_error("DEL sent");
      // 0xC2 followed by 0x80–0x9F encodes U+0080–U+009F, the C1 controls.
      if (b == 0xC2 && static_cast<unsigned char>(data[i + 1]) < 0xA0) {
        throw std::runtime_error("C1 control sent");
      }
      Put(data.substr(i, len));
      i += len;
    }
  }
}

}  // namespace testsupport
