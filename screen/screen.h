// The screen layer: everything the application draws and every key it
// reads goes through this header.
//
// Framed windows with a title and a shadow open over the screen and give
// back what lay beneath when they close; text is written with a colour
// attribute at a position, read back from the screen, coloured and filled
// by area; the cursor has a position inside the text window, a shape and a
// visibility. Keys arrive one at a time: a typed character as its Unicode
// code point, a key without a character as its PC extended code
// (platform/pc_keys.h).
//
// Texts are UTF-8, taken and returned. Every character takes one cell; a
// character that the terminal would not show in exactly one cell (combining
// marks, East Asian wide characters, controls, bytes that are not UTF-8) is
// kept in its cell as it is and drawn as a marked placeholder
// (platform/cell_width.h). Lengths and widths count characters, which are
// cells. Coordinates are 1-based, column
// first: absolute ones count from the screen's top left cell, window-
// relative ones from the top left cell of the current text window. An
// attribute is the PC colour byte (bits 0-3 foreground, 4-6 background,
// 7 bright background).
//
// Start-up: platform::StartConsole, then InitScreen. Until the first
// full-screen drawing, WriteText output scrolls as ordinary console lines
// (see platform/console.h).
//
// Resizing: when the terminal's size changes, everything is drawn again at
// the new size from the program's data, never from what the screen showed:
// each open window keeps a painter (OpenPainted) that draws it again, and
// the key waits (GetKey, KeyAvailable) call the painters from the lowest
// window up. On a terminal smaller than 80 x 25 the screen keeps that size
// and the terminal shows one line that says so instead; meanwhile keys do
// nothing but Alt-X (SetQuitHandler).
//
// Threads: the main thread does everything; a second thread may write its
// own cells with WriteRightAligned (or WriteAbsolute), which moves neither
// the cursor nor CurrentAttr. Each console service is atomic, the
// operations here are not and take no lock, but for the drawing again after
// a resize, which WriteRightAligned waits for.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/thread.h"

namespace screen {

using platform::Rect;

// ---- State ----

// The attribute with which WriteText writes and ClearWindow, InsertLine and
// DeleteLine blank. Light grey on black (0x07) at start, the console's
// colour. Several operations set it (OpenWindow); none restores it.
extern std::uint8_t CurrentAttr;

// The screen's columns and rows, set by InitScreen and again when the
// terminal's size changes (FollowTerminalSize); never below 80 x 25. Main
// thread; another thread uses WriteRightAligned.
extern int ScreenWidth;
extern int ScreenHeight;

// Empties the window stack and takes the screen's size. Once, after
// platform::StartConsole.
void InitScreen();

// ---- Writing and reading cells ----

// Writes Text from (X, Y) to the right, all in Attr; absolute coordinates.
// Moves neither the cursor nor CurrentAttr. A text longer than the row goes
// on at the start of the next row, as on the PC console.
void WriteAbsolute(int x, int y, std::string_view text, std::uint8_t attr);
// The same, window-relative.
void WriteAt(int x, int y, std::string_view text, std::uint8_t attr);
// For a thread other than the main one (the clock): writes Text on row Y
// with its last character in column ScreenWidth - Margin, in Attr, like
// WriteAbsolute. While the screen is drawn again at a new size it waits for
// the end, so it never draws into a half-drawn screen nor where the right
// edge was before.
void WriteRightAligned(int y, int margin, std::string_view text, std::uint8_t attr);
// Writes Text centred in row Y of the text window, w columns wide: at
// column ((w - 1) div 2) + 1 - (length div 2). A text of w - 1 or more
// characters is cut to its last w - 2.
void WriteCentered(int y, std::string_view text, std::uint8_t attr);
// Writes Text window-relative; a character followed by "^" is drawn in
// HighAttr and the "^" is not drawn; every other character (a "^" in last
// place too) is drawn in CurrentAttr. "Y^es" shows Yes with the Y in
// HighAttr.
void WriteHotkey(int x, int y, std::string_view text, std::uint8_t highAttr);
// Count characters of the screen from window-relative (X, Y); always Count
// characters (0 gives the empty text; cells off the screen read as 0).
std::string ScreenText(int x, int y, int count);
// Gives Count cells from window-relative (X, Y) the attribute Attr and keeps
// their characters. Attr 0: the first cell's attribute xor 0x7F (foreground
// and background inverted, bit 7 kept).
void ColorCells(int x, int y, int count, std::uint8_t attr);
// Fills the window-relative rectangle with Ch in Attr, row by row from Y2 up
// to Y1.
void FillArea(int x1, int y1, int x2, int y2, std::uint8_t attr, char32_t ch);
// Count copies of Ch (empty for Count <= 0).
std::string RepeatChar(char32_t ch, int count);

// The number of cells Text takes: its characters.
int TextCells(std::string_view text);
// What shows of Text in Cells cells: the text itself when it fits, else its
// first Cells - 1 characters and the mark kCutMark in the last cell.
std::string FitText(std::string_view text, int cells);
// Text followed by blanks up to Cells cells (Text itself when it takes as
// many or more).
std::string PadText(std::string_view text, int cells);
// Marks where a text shown in a limited space goes on beyond it.
inline constexpr std::string_view kCutMark = "\u2026";  // HORIZONTAL ELLIPSIS
// Text as lines of at most Cells characters (Cells >= 1), broken between
// words: a line ends before a blank, which is dropped (so is a blank where
// a line would start); only a word longer than a whole line is broken
// inside it. Every other character stays, in order. The empty text gives
// one empty line.
std::vector<std::string> WrapText(std::string_view text, int cells);

// ---- Frames and windows ----

// Box styles for DrawFrame.
constexpr int kSingleFrame = 1;        // single lines
constexpr int kDoubleSideFrame = 2;    // double vertical, single horizontal
constexpr int kDoubleFrame = 3;        // double lines (windows)
constexpr int kDoubleTopFrame = 4;     // double horizontal, single vertical

// Draws a box of Style (1..4; others draw nothing) with corners (X1, Y1) and
// (X2, Y2), absolute, in CurrentAttr: the horizontal lines, the vertical
// lines, then the four corners.
void DrawFrame(int style, int x1, int y1, int x2, int y2);
// Saves the absolute rectangle from (X1, Y1) to (X2 + 1, Y2 + 1) (a window
// with its shadow) on the window stack.
void SaveArea(int x1, int y1, int x2, int y2);
// Opens a window: saves what it covers (shadow included), draws a double
// frame in Attr with Title centred on its top border (unchanged, not cut;
// empty writes nothing), greys the shadow (the column right of it and the
// row below it keep their characters in 0x07), makes the interior
// (X1 + 1, Y1 + 1)-(X2 - 1, Y2 - 1) the text window and clears it in Attr.
// Sets CurrentAttr to Attr.
void OpenWindow(int x1, int y1, int x2, int y2, std::uint8_t attr, std::string_view title);
// OpenWindow at X1 = ScreenWidth div 2 - Width div 2, X2 = X1 + Width,
// Y1 = Top (0: ScreenHeight div 2 - Height div 2), Y2 = Y1 + Height. The
// interior is Width - 1 columns by Height - 1 rows.
void OpenCenteredWindow(int width, int height, int top, std::uint8_t attr, std::string_view title);
// Restores what the top window covered, pops it, and makes the interior of
// the window now on top the text window (the text window from before the
// first window when none is left). Nothing when no window is open.
// CurrentAttr stays.
void CloseWindow();
// CloseWindow until no window is open, then the whole screen is the text
// window.
void CloseAllWindows();
// The number of open windows.
int WindowDepth();

// ---- Drawing again at a new size ----

// What draws a window again: it opens the window (once, with OpenWindow or
// OpenCenteredWindow, where the window belongs on the screen as it is now)
// and draws everything in it from the program's data; the painter of the
// lowest window draws the screen beneath it too. It neither waits for keys
// nor changes the cursor's look. It may run as long as its window is open,
// also after an exception left the window open: what it reads must live as
// long (a copy, or the program's own data).
using Painter = std::function<void()>;

// Opens a window by calling Paint, and keeps Paint with it for when the
// screen's size changes. The window closes with CloseWindow as any other.
// Precondition: Paint opens exactly one window.
void OpenPainted(const Painter& paint);

// For what changes inside the window on top while it stays open (a field
// being edited, its scroll position, the cursor in it): while a PaintOver
// lives, its Paint runs each time that window is drawn again, right after
// the window's painter and before the windows above it. Made while no
// window is open, it does nothing.
class PaintOver {
 public:
  explicit PaintOver(Painter paint);
  ~PaintOver();
  PaintOver(const PaintOver&) = delete;
  PaintOver& operator=(const PaintOver&) = delete;

 private:
  int id_ = 0;
};

// Takes in the terminal's present size (platform::AdoptTerminalSize). When
// the screen's size changed, sets ScreenWidth and ScreenHeight and draws
// every open window again: the saved areas beneath them are dropped, the
// painters run from the lowest window up, each window saving anew what it
// covers, so that closing it later gives back the screen beneath as drawn
// at the new size. A window opened without a painter comes back as its
// frame with its title and a blank interior at the same place. Afterwards
// the text window is the interior of the window on top (the whole screen
// when none is open), the cursor where the last painter left it, and
// CurrentAttr as before. GetKey and KeyAvailable call it when the terminal
// reports a change. Main thread.
void FollowTerminalSize();

// What Alt-X does while the terminal is too small to show the screen: the
// program's way out from wherever it is (a dialog that is open is left as
// with Esc). Without a handler Alt-X is dropped there like every other key.
void SetQuitHandler(std::function<void()> quit);

// ---- Text window and cursor-based output ----

// Makes the absolute rectangle the text window and puts the cursor at its
// top left; ignored when it does not fit the screen.
using platform::SetTextWindow;
using platform::TextWindow;
// Puts the cursor at window-relative (X, Y); ignored outside the window.
using platform::MoveCursor;
// The cursor's window-relative position.
using platform::CursorColumn;
using platform::CursorRow;
// Writes at the cursor in CurrentAttr and advances it, on to the next row
// past the window's right edge, scrolling the window up past its bottom.
// Character 8 moves one column left (not past the first), 13 to the first
// column, 10 one row down (scrolling at the bottom), 7 beeps.
void WriteText(std::string_view text);
void WriteText(char32_t ch);
// Blanks the text window in CurrentAttr; the cursor goes to its top left.
void ClearWindow();
// Moves the rows from the cursor row down by one (the bottom row is lost)
// and blanks the cursor row in CurrentAttr.
void InsertLine();
// Moves the rows below the cursor row up by one and blanks the bottom row in
// CurrentAttr.
void DeleteLine();

// ---- The cursor's shape ----

// Start and End: the first and last line of the cursor inside the cell,
// from the top; negative numbers are per cent of the cell height. Hidden
// when |Start| > |End| and Start has bit 0x20 (the hide code: 0x20, 0);
// otherwise shown: a thin shape as an underline, a tall one as a block.
void SetCursorShape(int start, int end);
// If the cursor is visible: remembers its shape for the calling thread and
// hides it. Nothing when it is hidden already.
void HideCursor();
// If the cursor is hidden: shows it with the shape the calling thread
// remembered (start 0, end 0 in a thread that never hid it). Nothing when
// it is visible.
void ShowCursor();

// ---- Keys (see platform/keyboard.h and platform/pc_keys.h) ----

using platform::KeyEvent;
using platform::UpperCase;
namespace keys = platform::keys;
// Waits for a key and returns it (platform::GetKey). A change of the
// terminal's size met while waiting is taken in (FollowTerminalSize) and
// the wait goes on; while the terminal is too small, keys are dropped, and
// Alt-X calls the quit handler. Never returns an event with Resize set.
KeyEvent GetKey();
// True when GetKey would return a key at once. Takes in a change of the
// terminal's size and drops keys while it is too small, as GetKey does.
bool KeyAvailable();
using platform::CtrlEnterApart;

// ---- Threads (see platform/thread.h) ----

using platform::StartThread;
using platform::ThreadFunc;
using platform::ThreadId;
using platform::WaitThread;

// ---- The warning beep ----

using platform::Beep;

}  // namespace screen
