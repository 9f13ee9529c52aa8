#include "app/account_sql.h"

#include "platform/limits.h"

namespace app {
namespace {

// The UPDATE's column names, in Privilege order.
constexpr const char* kAssignments[PrivilegeCount] = {
    "Select_Priv=",  "Insert_Priv=",     "Update_Priv=", "Delete_Priv=", "Create_Priv=",
    "Drop_Priv=",    "Reload_Priv=",     "Shutdown_Priv=", "Process_Priv=", "File_Priv=",
    "Grant_Priv=",   "References_Priv=", "Index_Priv=",  "Alter_Priv=",
};

// The literals of one statement.
class Literals {
 public:
  explicit Literals(EscapeMode mode) : mode_(mode) {}
  std::string operator()(std::string_view value) const {
    return clsMySQL::EscapeString(value, mode_);
  }
  std::string Flag(bool flag) const { return (*this)(YesNo(flag)); }

 private:
  EscapeMode mode_;
};

// The message for a value of the field named Field that cannot be written.
std::string Refusal(const char* field, clsMySQL::LiteralProblem problem) {
  const std::string name = std::string("»") + field + "«";
  switch (problem) {
    case clsMySQL::LiteralProblem::HoldsNul:
      return name + " holds a NUL byte, which no statement can carry";
    case clsMySQL::LiteralProblem::NotAscii:
      return name + " is not plain ASCII: this server's character set could misread it";
    case clsMySQL::LiteralProblem::TooLong:
      return name + " is longer than " + std::to_string(platform::kMaxValueBytes) + " bytes";
    case clsMySQL::LiteralProblem::None:
      break;
  }
  return {};
}

}  // namespace

SqlLines ListUsersSql() {
  return {"select * from user", "order by user,host",
          "limit " + std::to_string(platform::kListRowLimit)};
}

SqlLines ExistenceCheckSql(const UserRecord& rec, EscapeMode mode) {
  const Literals lit(mode);
  return {"select * from user where", "host=" + lit(rec.Host), "and user=" + lit(rec.User)};
}

SqlLines InsertUserSql(const UserRecord& rec, EscapeMode mode) {
  const Literals lit(mode);
  SqlLines lines;
  lines.push_back("insert into user values (");
  lines.push_back(lit(rec.Host) + ",");
  lines.push_back(lit(rec.User) + ",");
  lines.push_back("password(" + lit(rec.Password) + "),");
  for (int p = 0; p < PrivilegeCount - 1; ++p) lines.push_back(lit.Flag(rec.Privs[p]) + ",");
  lines.push_back(lit.Flag(rec.Privs[Alter]));
  lines.push_back(")");
  return lines;
}

SqlLines UpdateUserSql(const UserRecord& rec, const std::string& previousPassword,
                       EscapeMode mode) {
  const Literals lit(mode);
  SqlLines lines;
  lines.push_back("update user set");
  if (rec.Password != previousPassword) {
    lines.push_back("password=password(" + lit(rec.Password) + "),");
  }
  for (int p = 0; p < PrivilegeCount - 1; ++p) {
    lines.push_back(kAssignments[p] + lit.Flag(rec.Privs[p]) + ",");
  }
  lines.push_back(kAssignments[Alter] + lit.Flag(rec.Privs[Alter]));
  lines.push_back("where host=" + lit(rec.Host));
  lines.push_back("and user=" + lit(rec.User));
  return lines;
}

SqlLines DeleteUserSql(std::string_view host, std::string_view user, EscapeMode mode) {
  const Literals lit(mode);
  return {"delete from user where", "host = " + lit(host), "and user = " + lit(user)};
}

SqlLines FlushTablesSql() { return {"flush tables user"}; }

SqlLines FlushPrivilegesSql() { return {"flush privileges"}; }

std::string UnsendableValue(const UserRecord& rec, bool withPassword,
                            const clsMySQL::LiteralRules& rules) {
  const struct {
    const char* Field;
    const std::string* Value;
  } values[] = {{"Host", &rec.Host}, {"User", &rec.User}, {"Pass", &rec.Password}};
  for (const auto& v : values) {
    if (v.Value == &rec.Password && !withPassword) break;
    const clsMySQL::LiteralProblem problem = clsMySQL::CheckLiteral(*v.Value, rules);
    if (problem != clsMySQL::LiteralProblem::None) return Refusal(v.Field, problem);
  }
  return {};
}

}  // namespace app
