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
  // The classic table: the column's text as the server returns it. The
  // account statements: kPasswordSet when the account has a password, else
  // empty (the stored hash is never loaded); what the operator types.
  std::string Password;
  // The account statements: Password is kPasswordSet standing for the
  // password the server keeps, not a text the operator typed (who may type
  // those very asterisks as a new password).
  bool PasswordKept = false;
  std::array<bool, PrivilegeCount> Privs{};
  bool IsRole = false;  // a role, not a user: it has privileges and no password
};

// The record's text fields as the edit dialog and the messages about them
// label them, in the dialog's order: Host, User, Pass.
struct TextField {
  const char* Label;
  std::string UserRecord::*Value;
};
inline constexpr TextField kTextFields[] = {
    {"Host", &UserRecord::Host}, {"User", &UserRecord::User}, {"Pass", &UserRecord::Password}};

// What the password field starts with when an account has a password and
// the server's hash is not shown: eight asterisks. Left as it is, no
// password is sent.
inline constexpr std::string_view kPasswordSet = "********";

// True when A and B have the same password: the same text, both either
// standing for the server's password or not.
inline bool SamePassword(const UserRecord& a, const UserRecord& b) {
  return a.Password == b.Password && a.PasswordKept == b.PasswordKept;
}

// Gives To the password of From.
inline void TakePassword(UserRecord& to, const UserRecord& from) {
  to.Password = from.Password;
  to.PasswordKept = from.PasswordKept;
}

// The columns of the account statements' list that tell whether a password
// is set and whether the account is a role ("Y" or "N").
inline constexpr const char* kPasswordSetColumn = "Password_set";
inline constexpr const char* kIsRoleColumn = "Is_role";

// True exactly for the one-character text "Y".
inline bool IsYes(std::string_view text) { return text == "Y"; }

// "Y" for true, "N" for false.
inline std::string YesNo(bool flag) { return flag ? "Y" : "N"; }

// The column of each privilege in the table `user`, in Privilege order.
extern const char* const PrivilegeColumns[PrivilegeCount];

// The current row of Data as a record: "Host", "User", "Password" and the
// fourteen privilege columns; a missing column or SQL NULL gives the empty
// text (for a privilege: not granted). A row of the account statements'
// list, which has kPasswordSetColumn in place of "Password", gives
// kPasswordSet (with PasswordKept) or the empty text, and IsRole from
// kIsRoleColumn.
// Precondition: Data has a current row.
UserRecord RecordFromRow(clsMySQL::MySQLData& data);

// The first MaxTextLength characters of Text.
inline std::string CutText(const std::string& text) { return platform::FirstCharacters(text, MaxTextLength); }

}  // namespace app
