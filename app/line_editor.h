// The line editor: one text field of fixed width edited in place on the
// screen, with insert and overwrite mode, word movement, clipboard copy and
// paste, and a masked form for passwords.
//
// A plain field's text lives in the screen cells themselves: every key reads
// the field back from the screen and writes the change there. A masked
// field's text is held by the editor for the duration of the call and the
// screen shows only its mask. The field never holds more characters than it
// is wide; there is no horizontal scrolling.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

// How the last field was left; shared with the Y/N field editor and the
// edit dialog. EditLine and EditFlag clear both when they start.
//   Enter:      LeaveRequested false, SaveRequested false
//   Esc:        LeaveRequested true,  SaveRequested false
//   Ctrl-Enter: LeaveRequested true,  SaveRequested true
extern bool LeaveRequested;
extern bool SaveRequested;

// Edits the field of Width cells (1 to 255) at window-relative (X, Y) until
// Enter, Esc or Ctrl-Enter, and returns its text trimmed (see TrimField).
// While editing the field is drawn in EditAttr; when editing ends, in
// NormalAttr, with the cursor hidden. A plain field starts with what the
// screen shows there. A masked field starts with Start, cut or filled up
// with blanks to Width, and shows its mask (MaskOf).
// Keys are read with GetKey; the flags above tell how editing ended.
std::string EditLine(int x, int y, std::uint8_t editAttr, std::uint8_t normalAttr, int width,
                     bool masked, const std::string& start = std::string());

// Puts the trimmed text of the plain field of Width cells at window-relative
// (X, Y) on the system clipboard; nothing for a masked field. Failures of
// the clipboard are not reported.
void CopyField(int x, int y, int width, bool masked);

// The clipboard's text for a paste (at most 255 characters, up to a NUL):
// the text of the bracketed paste that delivered the Shift-Ins just read,
// else what the system clipboard holds (platform/clipboard.h), else empty.
std::string PasteText();

// Text without the characters of code 32 or less at both ends.
std::string TrimField(std::string_view text);

// The mask of a field text over Width cells: an asterisk in every cell from
// the first to the last character that is not a blank, blanks elsewhere.
std::string MaskOf(std::string_view text, int width);

}  // namespace app
