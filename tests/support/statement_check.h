// Checks the account statements as a server reads them: every statement
// kind built from one record, and whether a server with a given escape mode
// and character set finds exactly the record's values as its literals, in a
// statement of the same shape as one built from harmless values. Header
// only: the tests and the fuzz targets share it.
#pragma once

#include "app/account_sql.h"
#include "app/user_record.h"
#include "session/mysql.h"
#include "tests/support/sql_tokenizer.h"

#include <string>
#include <vector>

namespace sqltok {

struct BuiltStatement {
  const char* Name;
  std::string Text;                 // joined as the session sends it
  std::vector<std::string> Values;  // the literals it must hold, in order
};

// Every statement the program builds from Rec in Mode; PreviousPassword
// decides whether the UPDATE carries the password line.
inline std::vector<BuiltStatement> EveryStatement(const app::UserRecord& rec,
                                                  const std::string& previousPassword,
                                                  clsMySQL::EscapeMode mode) {
  std::vector<std::string> flags;
  for (bool p : rec.Privs) flags.push_back(app::YesNo(p));
  const auto join = [](const app::SqlLines& lines) { return clsMySQL::JoinLines(lines); };
  std::vector<BuiltStatement> out;
  out.push_back({"existence check", join(app::ExistenceCheckSql(rec, mode)), {rec.Host, rec.User}});
  std::vector<std::string> insert = {rec.Host, rec.User, rec.Password};
  insert.insert(insert.end(), flags.begin(), flags.end());
  out.push_back({"insert", join(app::InsertUserSql(rec, mode)), insert});
  std::vector<std::string> update;
  if (rec.Password != previousPassword) update.push_back(rec.Password);
  update.insert(update.end(), flags.begin(), flags.end());
  update.push_back(rec.Host);
  update.push_back(rec.User);
  out.push_back({"update", join(app::UpdateUserSql(rec, previousPassword, mode)), update});
  out.push_back(
      {"delete", join(app::DeleteUserSql(rec.Host, rec.User, mode)), {rec.Host, rec.User}});
  out.push_back({"list", join(app::ListUsersSql()), {}});
  out.push_back({"flush tables", join(app::FlushTablesSql()), {}});
  out.push_back({"flush privileges", join(app::FlushPrivilegesSql()), {}});
  return out;
}

// Rec with harmless values in place of its texts, the same privileges, and
// a previous password that keeps the UPDATE's password line as it is.
inline void HarmlessTwin(const app::UserRecord& rec, const std::string& previousPassword,
                         app::UserRecord& twin, std::string& twinPrevious) {
  twin = rec;
  twin.Host = "h";
  twin.User = "u";
  twin.Password = "p";
  twinPrevious = rec.Password != previousPassword ? "q" : "p";
}

// What is wrong with Built as a server in (Escapes, Cs) reads it, compared
// with Reference (the same kind, built from harmless values); empty when
// nothing is.
inline std::string Problem(const BuiltStatement& built, const BuiltStatement& reference,
                           Escapes escapes, Charset cs) {
  const auto tokens = Tokenize(built.Text, escapes, cs);
  if (!tokens) return "a literal or comment is not closed";
  const auto expected = Tokenize(reference.Text, escapes, cs);
  if (!expected) return "the reference does not tokenize";
  for (const Token& t : *tokens) {
    if (t.Type == Kind::Comment) return "a comment: " + t.Text;
  }
  const std::vector<std::string> literals = Literals(*tokens);
  if (literals.size() != built.Values.size()) {
    return std::to_string(literals.size()) + " literals for " +
           std::to_string(built.Values.size()) + " values";
  }
  for (std::size_t i = 0; i < literals.size(); ++i) {
    if (literals[i] != built.Values[i]) return "literal " + std::to_string(i) + " reads otherwise";
  }
  if (Shape(*tokens) != Shape(*expected)) return "the statement's shape changed";
  return {};
}

}  // namespace sqltok
