// One account as the program keeps it: a row of the server's table `user`.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace clsMySQL {
class MySQLData;
}

namespace app {

// The fourteen global privileges, in the column order of the table.
enum Privilege {
  Select, Insert, Update, Delete, Create, Drop, Reload,
  Shutdown, Process, File, Grant, References, Index, Alter,
};
inline constexpr int PrivilegeCount = 14;

// Texts are UTF-8 (platform/utf8.h); a configuration text has at most 255
// characters.
inline constexpr std::size_t MaxTextLength = 255;

// Host, User and Password hold exactly the server's bytes (NUL bytes
// included), whatever their length; the dialogs decide what is shown.
struct UserRecord {
  std::string Host;
  std::string User;
  std::string Password;  // the column's text as the server returns it
  std::array<bool, PrivilegeCount> Privs{};
};

// True exactly for the one-character text "Y".
inline bool IsYes(std::string_view text) { return text == "Y"; }

// "Y" for true, "N" for false.
inline std::string YesNo(bool flag) { return flag ? "Y" : "N"; }

// The column of each privilege in the table `user`, in Privilege order.
extern const char* const PrivilegeColumns[PrivilegeCount];

// The current row of Data as a record: "Host", "User", "Password" and the
// fourteen privilege columns; a missing column or SQL NULL gives the empty
// text (for a privilege: not granted). Precondition: Data has a current row.
UserRecord RecordFromRow(clsMySQL::MySQLData& data);

// The first MaxTextLength characters of Text.
inline std::string CutText(const std::string& text) { return platform::FirstCharacters(text, MaxTextLength); }

}  // namespace app
