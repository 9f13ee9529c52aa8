// Shows a screen of cells on the terminal by sending only what changed.
//
// The renderer keeps a copy of what the terminal shows beside the screen the
// program wrote; Render compares the two and appends, for the cells that
// differ, the cursor moves, colour changes and glyphs that bring the terminal
// in step, then puts the terminal cursor where the program's cursor is, with
// its visibility and style. Bytes only: the caller writes them.
//
// A band of whole rows that moved up or down by one row (a list scrolled
// with its frame and the background beside it) is moved on the terminal
// too, with a scroll region and a line delete or insert; then only the row
// that came in and the cells that differ otherwise are sent. The renderer
// finds such a band itself by comparing the screen with what the terminal
// shows, and moves it only when that saves bytes.
#pragma once

#include <string>
#include <vector>

#include "platform/ansi_writer.h"
#include "platform/console_model.h"

namespace platform {

struct CursorView {
  int X = 1;  // absolute position
  int Y = 1;
  bool Visible = true;
  CursorStyle Style = CursorStyle::Default;
};

class Renderer {
 public:
  // LinuxConsole: see AnsiWriter.
  Renderer(int width, int height, bool linuxConsole);

  // The terminal's contents and state are unknown (at the start of the full
  // screen, after the program was suspended): the next Render sends every
  // cell.
  void Invalidate();

  // Appends the bytes that make the terminal show Screen and Cursor. A
  // Screen of another size than the last one (the terminal was resized) is
  // sent whole.
  void Render(const CellBuffer& screen, const CursorView& cursor, std::string& out);

  // True once a cursor style was sent that the terminal must get back from
  // us at exit.
  bool CursorStyled() const { return writer_.StyleEverChanged(); }

 private:
  void Resize(int width, int height);
  bool Same(const CellBuffer& screen, int x, int y) const;
  // About the bytes that bring row ShownY of the terminal to show row Y of
  // Screen: every cell when Whole, else the cells that differ (unknown
  // cells differ).
  int RowBytes(const CellBuffer& screen, int y, int shownY, bool whole);
  // What the cell (x, y) of Screen shows (GlyphOf), worked out at most once
  // per Render.
  Glyph GlyphAt(const CellBuffer& screen, int x, int y);
  // Moves a band of rows on the terminal by one row when that saves bytes;
  // hides the cursor first when it moves one.
  void ScrollIfCheaper(const CellBuffer& screen, bool& hidden, std::string& out);
  // Rows Top to Bottom move up (Up) or down by one on the terminal and in
  // shown_; the row that comes in is unknown.
  void ScrollBand(int top, int bottom, bool up, std::string& out);
  // Writes the unchanged cells from the terminal cursor up to column X when
  // that is cheaper than moving the cursor there.
  void BridgeGap(const CellBuffer& screen, int x, int y, std::string& out);

  int width_;
  int height_;
  CellBuffer shown_;
  std::vector<bool> known_;  // per cell: shown_ holds what the terminal shows
  std::vector<Glyph> glyphs_;  // per cell during Render: GlyphAt's, Shown 0 until asked
  AnsiWriter writer_;
};

}  // namespace platform
