// The main screen: title bar with the clock, the shaded background, the
// framed list of accounts, the status bar with its position counter, and the
// command loop that runs the list.
#pragma once

#include "app/clock.h"
#include "app/user_record.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

// The list window's interior is this many columns wide; the cursor bar
// spans all of them and no row text goes beyond them.
inline constexpr int kListWidth = 50;

// Draws the main screen and runs the list's commands until Alt-X: Up, Down
// move the bar by a row, PgUp and PgDn by a page, Home and End to the first
// and the last user; Enter edits, Ins adds, Del deletes the highlighted
// user; F1 and "?" show the help. After a save or an addition the bar
// stands on the saved user, after a deletion on the user after the deleted
// one (before it, when it was the last), after a deletion the server
// refused on that user still, each found by host and user name in the
// table as it now is. Keys typed while it is busy are discarded. On
// return the cursor is visible again and the list window is still open
// (CleanUp closes it). Precondition: the user table is loaded; Config is
// read.
void MainLoop();

// Clears the screen and draws the title bar, the background, the status bar
// and the (empty) list window, whose interior becomes the text window.
void DrawMainScreen();

// Draws the user of slot Index (1 to UserCount) on interior row Row of the
// list window, in RowAttr. Moves neither the cursor nor CurrentAttr.
void DrawRow(int index, int row);

// Ins: puts a copy of the configured template into a new last slot and lets
// the operator edit it. True when the table has been loaded again (the new
// user was saved, or the server refused a save); otherwise the slot is
// released again. With the table
// full (MaxUsers) it shows an error and adds nothing.
bool AddUser();

// What the list shows an account as: a role, a system account
// (IsSystemAccount) or any other.
enum class RowKind { Normal, System, Role };
RowKind RowKindOf(const UserRecord& user);

// The text of one list row: a blank, User padded to 17 characters, Host
// padded to 30. A user name longer than 16 characters and a host longer
// than the 32 cells to the interior's edge are cut with the mark
// screen::kCutMark in their last cell, so a blank always stands between
// them and the row never goes beyond kListWidth cells. A role shows
// kRoleMark in place of its host (which the record keeps), a system account
// (IsSystemAccount) its host followed by a blank and kSystemMark. Kind is
// RowKindOf(User), worked out once per row drawn.
std::string RowText(const UserRecord& user, RowKind kind);
inline std::string RowText(const UserRecord& user) { return RowText(user, RowKindOf(user)); }

// The marks of roles and system accounts in the list.
inline constexpr std::string_view kRoleMark = "[role]";
inline constexpr std::string_view kSystemMark = "[system]";

// The colour of a row: NormalHi2 for a role, NormalHi1 for a system
// account, else Normal; the marks tell them apart where colours do not.
std::uint8_t RowAttr(RowKind kind);

// The position counter: Current and Count with at least three digits each,
// "005/123".
std::string CounterText(int current, int count);

}  // namespace app
