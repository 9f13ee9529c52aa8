// One account as the program keeps it: a row of the server's table `user`.
#pragma once

#include <array>
#include <string>

#include "platform/utf8.h"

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

struct UserRecord {
  std::string Host;
  std::string User;
  std::string Password;  // the column's text as the server returns it
  std::array<bool, PrivilegeCount> Privs{};
};

// The first MaxTextLength characters of Text.
inline std::string CutText(const std::string& text) { return platform::FirstCharacters(text, MaxTextLength); }

}  // namespace app
