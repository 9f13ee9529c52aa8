// Rows of a result, read row by row and column by column by name.
#pragma once

#include "protocol/protocol.h"

#include <memory>
#include <optional>
#include <string_view>

namespace clsMySQL {

class MySQLFields;

// A result read completely into memory. Owns its ResultSet. Texts it hands
// out stay valid until the object is destroyed.
class MySQLData {
 public:
  // Null when Result is null. Starts on the first row (or on none when the
  // result has no rows). Takes ownership of Result.
  static std::unique_ptr<MySQLData> Create(protocol::ResultSet* result);
  virtual ~MySQLData();
  MySQLData(const MySQLData&) = delete;
  MySQLData& operator=(const MySQLData&) = delete;

  // Makes row Index (from 0) current; true when it exists.
  bool Seek(int index);
  // No current row.
  bool Eof() const;
  // Steps to the next row; true when there is one.
  bool Next();
  // The column-name lookup of this result, created on the first call.
  MySQLFields& Fields();
  // The text of column Index of the current row; null for SQL NULL, a column
  // past the last, or no current row.
  const char* Value(int index);
  // The same for the column named Name (exact, case-sensitive); null when the
  // result has no such column.
  const char* ValueByName(const char* name);
  // The bytes of column Index of the current row with their length, exactly
  // as the server sent them (NUL bytes included); none where Value gives
  // null. Valid as long as the texts of Value.
  std::optional<std::string_view> ValueBytes(int index);
  // The same for the column named Name.
  std::optional<std::string_view> ValueBytesByName(const char* name);

  protocol::ResultSet* Result() const { return result_; }

 private:
  friend class MySQLFields;
  explicit MySQLData(protocol::ResultSet* result);

  MySQLFields* fields_ = nullptr;   // owned; `Fields` of the record
  protocol::ResultSet* result_;     // owned
  char** row_ = nullptr;            // the current row's values, or null
  int rowIndex_ = 0;
};

// Translates column names into positions, remembering the last one found.
class MySQLFields {
 public:
  // Null when Data is null or already has its lookup. Enters itself into
  // Data, which owns it from then on.
  static MySQLFields* Create(MySQLData* data);
  virtual ~MySQLFields();
  MySQLFields(const MySQLFields&) = delete;
  MySQLFields& operator=(const MySQLFields&) = delete;

  // The position (from 0) of the column named Name, or -1.
  int IndexOf(const char* name);
  int MaxIndex() const { return maxIndex_; }

 private:
  explicit MySQLFields(MySQLData* owner);

  MySQLData* owner_;                          // not owned
  const protocol::FieldInfo* lastField_ = nullptr;
  int lastIndex_ = 0;
  int maxIndex_;
};

}  // namespace clsMySQL
