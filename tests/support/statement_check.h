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
  out.push_back({"host check",
                 join(app::ColumnTakesSql(app::NameColumn::Host, rec.Host, mode)),
                 {rec.Host}});
  out.push_back({"user check",
                 join(app::ColumnTakesSql(app::NameColumn::User, rec.User, mode)),
                 {rec.User}});
  out.push_back({"list", join(app::ListUsersSql()), {}});
  out.push_back({"user columns", join(app::UserColumnsSql()), {"mysql", "user"}});
  out.push_back({"flush tables", join(app::FlushTablesSql()), {}});
  out.push_back({"flush privileges", join(app::FlushPrivilegesSql()), {}});
  out.push_back({"user table type", join(app::UserTableTypeSql()), {"mysql", "user"}});
  out.push_back({"current user", join(app::CurrentUserSql()), {}});
  // The account statements of both families, for a user and for a role,
  // from a start whose privileges are all the other way round (so that
  // there is a GRANT and a REVOKE) and whose password is PreviousPassword.
  for (app::AccountPath path : {app::AccountPath::MariaDB, app::AccountPath::MySQL}) {
    // The literals of the list's own expressions.
    const std::vector<std::string> listLiterals =
        path == app::AccountPath::MariaDB
            ? std::vector<std::string>{"", "", "Y", "N", "Y", "Y", "N"}
            : std::vector<std::string>{"", "Y", "N", "Y", "", "Y", "N"};
    out.push_back({"account list", join(app::ListUsersSql(path)), listLiterals});
    std::vector<std::string> check = listLiterals;
    check.push_back(rec.Host);
    check.push_back(rec.User);
    out.push_back({"account check", join(app::AccountCheckSql(rec, path, mode)), check});
    for (bool role : {false, true}) {
      app::UserRecord account = rec;
      account.IsRole = role;
      std::vector<std::string> name = {rec.User, rec.Host};
      if (role && path == app::AccountPath::MariaDB) name.pop_back();
      const auto named = [&name](const std::vector<std::string>& more) {
        std::vector<std::string> v = name;
        v.insert(v.end(), more.begin(), more.end());
        return v;
      };
      out.push_back({"create user", join(app::CreateUserSql(account, path, mode).Lines),
                     named({rec.Password})});
      out.push_back({"drop", join(app::DropAccountSql(account, path, mode).Lines), named({})});
      app::UserRecord start = account;
      start.Password = previousPassword;
      for (bool& p : start.Privs) p = !p;
      for (const app::AccountStatement& st : app::ChangeAccountSql(account, start, path, mode)) {
        const bool password = st.Change == app::AccountChange::Password;
        out.push_back({st.What, join(st.Lines), named(password ? std::vector<std::string>{rec.Password}
                                                               : std::vector<std::string>{})});
      }
    }
  }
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
