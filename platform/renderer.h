// Shows a screen of cells on the terminal by sending only what changed.
//
// The renderer keeps a copy of what the terminal shows beside the screen the
// program wrote; Render compares the two and appends, for the cells that
// differ, the cursor moves, colour changes and glyphs that bring the terminal
// in step, then puts the terminal cursor where the program's cursor is, with
// its visibility and style. Bytes only: the caller writes them.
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

  // Appends the bytes that make the terminal show Screen and Cursor.
  // Precondition: Screen has the renderer's width and height.
  void Render(const CellBuffer& screen, const CursorView& cursor, std::string& out);

  // True once a cursor style was sent that the terminal must get back from
  // us at exit.
  bool CursorStyled() const { return writer_.StyleEverChanged(); }

 private:
  bool Same(const CellBuffer& screen, int x, int y) const;
  // Writes the unchanged cells from the terminal cursor up to column X when
  // that is cheaper than moving the cursor there.
  void BridgeGap(const CellBuffer& screen, int x, int y, std::string& out);

  int width_;
  int height_;
  CellBuffer shown_;
  std::vector<bool> known_;  // per cell: shown_ holds what the terminal shows
  AnsiWriter writer_;
};

}  // namespace platform
