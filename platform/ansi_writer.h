// Writes the terminal's control sequences (ECMA-48 / xterm) and keeps track
// of what the terminal's state is after them: the cursor position, the
// current colours (SGR), the cursor's visibility and style. Each request
// emits only what changes that state, so callers can ask freely.
//
// Bytes are appended to a caller's string; nothing is written anywhere.
#pragma once

#include <cstdint>
#include <string>

#include "platform/cell_width.h"

namespace platform {

// How the terminal draws the cursor. Default is the terminal's own style,
// which we never change until a shape is set.
enum class CursorStyle { Default, Underline, Block };

// The terminal style for a cursor shape: a thin shape (at most half the
// cell tall, such as the insert mode's lower lines) is an underline, a tall
// one a block. Negative numbers are per cent of the cell, others lines of an
// 8-line cell.
CursorStyle CursorStyleFor(int start, int end);

// The SGR parameters of a PC attribute: ANSI colour numbers, with the
// foreground's intensity bit giving the bright colours (90-97) and bit 7 a
// bright background (100-107). PC colour order is blue-green-red, ANSI
// red-green-blue: bits 0 and 2 swap.
int SgrForeground(std::uint8_t attr);
int SgrBackground(std::uint8_t attr);

class AnsiWriter {
 public:
  // LinuxConsole: the Linux virtual console, whose cursor styles have their
  // own sequence.
  AnsiWriter(int width, int height, bool linuxConsole);

  // Forget everything about the terminal's state: the next requests emit
  // full sequences.
  void Forget();
  // The terminal has a new size; its state is forgotten.
  void Resize(int width, int height);

  // Puts the terminal cursor on (x, y) with the shortest sequence that the
  // writer knows to be right (nothing, CR LF, cursor forward, or CUP).
  void MoveTo(std::string& out, int x, int y);
  // Bytes that MoveTo would emit now (0 when the cursor is already there).
  int MoveCost(int x, int y) const;
  // Sets the colours of the following glyphs; Marked adds reverse video
  // (the placeholder's mark, platform/cell_width.h).
  void SetAttr(std::string& out, std::uint8_t attr, bool marked = false);
  bool PenIs(std::uint8_t attr, bool marked = false) const {
    return penKnown_ && pen_ == attr && marked_ == marked;
  }
  // Writes Glyph at the cursor, which moves one cell right (after the last
  // column the terminal waits to wrap; the writer then treats the position
  // as needing a CR or CUP). Precondition: Glyph is what GlyphOf gives for
  // the cell's character, so a character that does not take exactly one
  // cell is written as the placeholder: never a control.
  void PutGlyph(std::string& out, const Glyph& glyph);
  bool CursorAt(int x, int y) const { return posKnown_ && !pendingWrap_ && x_ == x && y_ == y; }

  void SetCursorVisible(std::string& out, bool visible);
  // Visible, or unknown (taken as visible).
  bool CursorMayBeVisible() const { return !visKnown_ || visible_; }
  void SetCursorStyle(std::string& out, CursorStyle style);
  // True once a style other than the terminal's default was sent.
  bool StyleEverChanged() const { return styleChanged_; }

  // Moves rows Top to Bottom (1 <= Top < Bottom <= height) up by one row
  // (Up: the top row is lost) or down by one (the bottom row is lost),
  // with a scroll region (DECSTBM) and a line delete (DL) or insert (IL)
  // at its edge; the scroll region is the whole screen again afterwards.
  // What the row that comes in shows is the terminal's choice. The cursor
  // position is unknown afterwards.
  void ScrollRegion(std::string& out, int top, int bottom, bool up);

  // Appends an SGR reset and marks the colours as the terminal's defaults
  // (no PC attribute).
  void ResetAttr(std::string& out);

 private:
  int width_;
  int height_;
  bool linux_;
  bool posKnown_ = false;
  bool pendingWrap_ = false;
  int x_ = 1;
  int y_ = 1;
  bool penKnown_ = false;
  std::uint8_t pen_ = 0;
  bool marked_ = false;
  bool visKnown_ = false;
  bool visible_ = true;
  CursorStyle style_ = CursorStyle::Default;
  bool styleKnown_ = true;  // the terminal's own style is what "Default" means
  bool styleChanged_ = false;
};

}  // namespace platform
