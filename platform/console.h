// The text console on a Linux terminal: start and end, the screen's cells,
// the text window with cursor-based output, the cursor's look.
//
// The screen is a buffer of cells (platform/console_model.h) that every
// service works on, so reading cells back gives exactly what was written.
// The terminal is brought in step with the buffer by flushes: one write(2)
// of only what changed. The terminal shows the current screen whenever the
// program waits for a key (KeyAvailable, GetKey), beeps or ends; a write
// from any thread but the main one (the clock) is shown at once.
//
// Two phases. Line output: until the first call that draws full-screen,
// WriteText output scrolls as ordinary console lines (attributes as colours)
// and goes out at once; the buffer follows along.
// Full screen: the first other drawing call (anything but WriteText, Beep
// and the reading calls) switches the terminal to its alternate screen, and
// from then on the terminal shows the buffer there. The terminal's own
// screen (the shell's lines and the line output before) stays as it was and
// comes back, with its colours and the cursor below the line output, when
// the program gives the terminal back; so what is written to stdout after
// RestoreConsole (the report of an error) lands below the line output. The
// Linux console has no alternate screen: there what the terminal showed
// scrolls into its scrollback first, and the full screen stays visible
// after the program ends, the cursor below it.
//
// When standard output is not a terminal (a pipe in tests), no control
// sequence is written at all: line output is its plain UTF-8 text with "\n"
// line ends, the full screen is not shown, and the size is 80 x 25.
//
// Resizing: the size is read at start and again whenever the terminal
// reports a change (AdoptTerminalSize, called by the main thread at a key
// wait, platform/keyboard.h). The screen is never smaller than 80 x 25: on
// a terminal smaller than that the screen keeps at least that size, and the
// terminal shows, in place of the full screen, one centred line that says
// how large it must be (TooSmallText), until it is large enough again.
//
// Texts are UTF-8, one character per cell; a character that does not take
// exactly one cell on the terminal, and a control character in a cell, is
// shown as the marked placeholder of platform/cell_width.h (on line output
// too), so nothing written to the screen can drive the terminal.
//
// Every service is atomic: one lock inside, never held while waiting for
// keys. Coordinates are 1-based, column first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_model.h"

namespace platform {

// ---- Start and end ----

// Step 1 of the main sequence. Reads the terminal's size (columns and
// rows above 255 count as 255), switches the terminal to raw input and
// switches on the keyboard reports (bracketed paste, modifyOtherKeys, the
// kitty protocol, xterm's "meta sends escape"), installs the signal
// handlers that restore the terminal. Where the reports are switched on
// (input and output a terminal, not the Linux console) it asks the terminal
// how it reports Ctrl-Enter (CtrlEnterApart, platform/keyboard.h) and waits
// for the answers, at most kKeyboardQueryWaitMs. Nothing is drawn; the terminal keeps its contents. When standard output
// is a terminal smaller than 80 x 25, writes one line naming the size found
// and the size needed and ends the program with exit code 1.
void StartConsole();

// Shows what is pending, restores the terminal (RestoreConsole), flushes the
// C library's output streams (the C++ standard streams write through them)
// and ends the process at once with Code (other threads are not waited for).
[[noreturn]] void ExitProgram(int code);

// Gives the terminal back as it was: its modes, its own screen after the
// full screen, the cursor visible in the terminal's own style, default
// colours, the keyboard reports off. The cursor ends at the start of a
// line: below the line output (without an alternate screen, after the full
// screen: on the first row after the last row that shows anything), so
// that ordinary output to stdout after this call lands there. Idempotent;
// afterwards the console no longer writes to the terminal.
void RestoreConsole();

// Standard input is a terminal. When it is not, keys are read from it as
// bytes and KeyAvailable never waits.
bool InputIsTerminal();
// Standard output is a terminal (control sequences are written).
bool OutputIsTerminal();

// The warning beep (BEL), in order with the drawing before it.
void Beep();

// Brings the terminal in step with the buffer now.
void FlushConsole();

// The screen's size: the terminal's at start and after AdoptTerminalSize,
// but at least 80 x 25 (80 x 25 before StartConsole and when standard
// output is not a terminal).
int ConsoleWidth();
int ConsoleHeight();

// Reads the terminal's size again after it reported a change. The terminal
// is then drawn whole at the next flush, whatever the size (it may have cut
// or moved what it showed), and the way out puts the cursor on its new last
// row. When the screen's size changes with it, the screen becomes one of
// the new size (ConsoleModel::Resize: what fits stays, the text window is
// the whole screen, the cursor's look stays) and the result is true: the
// caller draws everything again. Main thread.
bool AdoptTerminalSize();

// The terminal is smaller than 80 x 25 and shows, in place of the full
// screen, the line of TooSmallText.
bool TerminalTooSmall();

// "dov needs a terminal of 80x25 or more; this one is WxH.": the line at
// start on a terminal too small, and the one shown while it is.
std::string TooSmallText(int width, int height);

// ---- Cells (absolute coordinates) ----

// Writes the characters of Chars (UTF-8) from (x, y) to the right, one per
// cell, all in Attr, going on at the start
// of the next row past the right edge and stopping at the end of the screen;
// nothing when (x, y) is off the screen. Moves neither the cursor nor the
// text window.
void WriteCells(int x, int y, std::string_view chars, std::uint8_t attr);
// The cell at (x, y); character 0 and attribute 0 off the screen.
Cell ReadCell(int x, int y);
// Count characters from (x, y) as UTF-8, wrapping like WriteCells; 0 off
// the screen. A cell holding a byte that is not UTF-8 gives that byte, so
// written back with WriteCells it gives the same cells unless neighbouring
// such bytes make a valid UTF-8 sequence together (they then come back as
// one character); ReadRect and WriteRect copy cells exactly.
std::string ReadChars(int x, int y, int count);
// The cells of a rectangle, row by row; {0, 0} off the screen.
std::vector<Cell> ReadRect(const Rect& r);
// Writes back what ReadRect gave for the same rectangle; cells off the
// screen are skipped.
void WriteRect(const Rect& r, const std::vector<Cell>& cells);

// ---- Text window and cursor-based output ----

// Makes the rectangle the text window and puts the cursor at its top left;
// ignored when X1 > X2, Y1 > Y2 or a corner is off the screen.
void SetTextWindow(int x1, int y1, int x2, int y2);
Rect TextWindow();
// Window-relative; a position outside the text window is ignored.
void MoveCursor(int column, int row);
int CursorColumn();
int CursorRow();
// Writes Text at the cursor in Attr: see ConsoleModel::WriteChar (8 back, 13
// to the first column, 10 down, 7 beeps, wrapping and scrolling inside the
// text window).
void WriteText(std::string_view text, std::uint8_t attr);
// Blanks the text window in Attr; the cursor goes to its top left.
void ClearWindow(std::uint8_t attr);
// Line insert and delete at the cursor row inside the text window.
void InsertLine(std::uint8_t attr);
void DeleteLine(std::uint8_t attr);

// ---- The cursor's look ----

bool CursorVisible();
// The shape last set while visible (start 6, end 7 at first).
CursorShape GetCursorShape();
// Shows the cursor with Shape, or hides it. A thin shape shows as an
// underline, a tall one as a block; the terminal keeps its own style until
// the first call.
void SetCursor(bool visible, CursorShape shape);

}  // namespace platform
