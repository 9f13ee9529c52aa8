// The line editor: a value of any length edited in a text field of fixed
// width on the screen, with insert and overwrite mode, word movement,
// clipboard copy and paste, and a masked form for passwords.
//
// The editor holds the value itself, as characters (UTF-8 in and out, one
// character per cell). The field keeps its width: a longer value scrolls
// sideways with the cursor, and a mark in the field's first cell (kMoreLeft)
// or last cell (kMoreRight) shows that the value goes on to the left or to
// the right. A masked field shows one asterisk per character in view. Every
// key acts on the whole value, also on the part out of view.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "screen/screen.h"

namespace app {

// How the last field was left; shared with the Y/N field editor and the
// edit dialog. EditLine and EditFlag clear all three when they start.
//   Enter, Tab, Down:              all three false (on to the next field)
//   Shift-Tab, Up:                 BackRequested (back to the field before)
//   Esc:                           LeaveRequested
//   Ctrl-Enter, Ctrl-S, F2 (save): LeaveRequested and SaveRequested
extern bool LeaveRequested;
extern bool SaveRequested;
extern bool BackRequested;

// What a key does to the field it is pressed in: nothing of the kind
// (None), or leave it one of the ways above.
enum class FieldExit { None, Next, Back, Cancel, Save };
FieldExit ExitOf(const screen::KeyEvent& key);
// Sets the three flags for a field left by Exit (None clears them).
void NoteFieldExit(FieldExit exit);

// Keys that belong to the dialog around a field rather than to the field
// (help, the actions on all privileges). The field editors hand it every
// key they have no use for; it returns true when it took the key (it may
// have drawn over the field and given the screen back). Value is the Y/N
// value being edited, which the dialog may change; null in a text field.
using DialogKeys = std::function<bool(const screen::KeyEvent& key, bool* value)>;

// The marks at the field's edges: more of the value to the left, to the
// right (the triangles of code page 437's 0x11 and 0x10).
inline constexpr std::string_view kMoreLeft = "\u25C4";
inline constexpr std::string_view kMoreRight = "\u25BA";

// The longest value the editor holds, in characters; typing or pasting
// beyond it is ignored. Far above any limit of the server, which the dialog
// checks when saving.
inline constexpr std::size_t kMaxValueLength = 65536;

// Edits Start (UTF-8) in the field of Width cells (1 to 255; a field of
// fewer than 3 cells shows no marks) at window-relative (X, Y) until a key
// leaves the field (ExitOf), and returns the value: trimmed (see
// TrimField) for a plain field, exactly as edited for a masked one. While
// editing the field is drawn in EditAttr; when editing ends it shows the
// start of the value (FieldImage) in NormalAttr, with the cursor hidden.
// The first key, when it is a character or a paste, replaces the whole
// value. With Placeholder, Start stands for a value that is not shown (a
// password the server keeps): while the field holds it unchanged, a
// character or a paste replaces it and Backspace, Del or Ctrl-T empty the
// field, so that no edited copy of it is ever returned; once edited away it
// stays gone, even when the same text is typed again (Alt-Backspace brings
// it back). KeptPlaceholder, when given, is set to whether the field still
// holds it when editing ends. Ctrl-Ins and Alt-C
// copy the field, Shift-Ins (and a bracketed paste) pastes the clipboard,
// Alt-V the process copy. Keys are read with GetKey; keys the field has no
// use for go to DialogKeys; the flags above tell how editing ended.
std::string EditLine(int x, int y, std::uint8_t editAttr, std::uint8_t normalAttr, int width,
                     bool masked, const std::string& start, const DialogKeys& dialogKeys = {},
                     bool placeholder = false, bool* keptPlaceholder = nullptr);

// What a field of Width cells shows of Text when it is not being edited:
// the start of the value (asterisks for a masked field), filled up with
// blanks, with kMoreRight in the last cell when the value is longer.
std::string FieldImage(std::string_view text, int width, bool masked);

// Puts Text trimmed on the system clipboard; nothing for a masked field.
// Failures of the clipboard are not reported.
void CopyField(std::string_view text, bool masked);

// The clipboard's text for the Shift-Ins Key (UTF-8, up to a NUL): the text
// of the bracketed paste that delivered it, else what the system clipboard
// holds (platform/clipboard.h), else empty. A bracketed paste's text becomes
// the process copy, except in a masked field: a password pasted there is
// never offered to another field.
std::string PasteText(const screen::KeyEvent& key, bool masked);

// Text without the characters of code 32 or less at both ends.
std::string TrimField(std::string_view text);

}  // namespace app
