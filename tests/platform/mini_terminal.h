// A small terminal emulator for the tests: it understands exactly the
// control sequences the console writes (and fails on any other), so the
// tests can check that the bytes sent make the terminal show the screen.
//
// Rows that a line insert or delete brings in are left empty (no glyph,
// which no real terminal shows), so that a test fails when the console
// counts on what a terminal puts there.
#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace testsupport {

class MiniTerminal {
 public:
  struct Cell {
    std::string Glyph = " ";  // UTF-8
    int Fg = -1;              // SGR number, -1 the default
    int Bg = -1;
    bool Reverse = false;     // SGR 7
  };

  MiniTerminal(int width, int height);

  // Interprets Bytes. Throws std::runtime_error on a sequence it does not
  // know and on a control character other than CR, LF, BS, BEL and CAN
  // (C1 controls in UTF-8 included): the console must not send them.
  void Feed(std::string_view bytes);

  const Cell& At(int x, int y) const { return cells_[static_cast<std::size_t>((y - 1) * width_ + (x - 1))]; }
  int CursorX() const { return x_; }
  int CursorY() const { return y_; }
  bool CursorVisible() const { return visible_; }
  int CursorStyle() const { return style_; }  // DECSCUSR number, 0 the default
  int Bells() const { return bells_; }
  int Scrolls() const { return scrolls_; }  // by line feeds at the bottom margin
  // Whether the scroll region is the whole screen.
  bool WholeScrollRegion() const { return top_ == 1 && bottom_ == height_; }
  // Whether the alternate screen shows (mode ?1049).
  bool AlternateScreen() const { return alternate_; }
  // Private modes and keyboard modes in the order they were set, such as
  // "?2004h", ">4;1m", ">1u", "<u".
  const std::vector<std::string>& Modes() const { return modes_; }
  // Row Y's glyphs.
  std::string Row(int y) const;

 private:
  void Put(const std::string& glyph);
  void LineFeed();
  // Moves rows From..bottom margin down by Count (Insert) or up.
  void ShiftRows(int from, int count, bool insert);
  void SwitchScreen(bool alternate);
  void Csi(const std::string& params, char final);

  int width_;
  int height_;
  std::vector<Cell> cells_;
  int x_ = 1;
  int y_ = 1;
  bool pendingWrap_ = false;
  int fg_ = -1;
  int bg_ = -1;
  bool reverse_ = false;
  bool visible_ = true;
  int style_ = 0;
  int bells_ = 0;
  int scrolls_ = 0;
  std::vector<std::string> modes_;
  int top_ = 1;     // the scroll region's margins
  int bottom_;
  bool alternate_ = false;
  // The normal screen while the alternate one shows, with the cursor and
  // the pen saved with it: cells, x, y, fg, bg, reverse.
  std::tuple<std::vector<Cell>, int, int, int, int, bool> saved_;
  std::string partial_;  // an escape sequence or UTF-8 character cut by Feed
};

}  // namespace testsupport
