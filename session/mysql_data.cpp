/*
 * Wraps a stored result set as a cursor over its rows, with lookup of columns by name. MySQLData
 * owns the ResultSet and keeps the current row and its index. MySQLFields is created lazily by
 * Fields, registers itself in its owner's fields_ and is deleted by the owner's destructor. Values
 * are read from the current row, so Seek or Next changes what Value returns.
 */
#include "session/mysql_data.h"

#include <cstring>

namespace clsMySQL {

MySQLData::MySQLData(protocol::ResultSet* result) : result_(result) {}

std::unique_ptr<MySQLData> MySQLData::Create(protocol::ResultSet* result) {
  if (result == nullptr) return nullptr;
  std::unique_ptr<MySQLData> data(new MySQLData(result));
  // Loads row 0, so a new object is already on its first row, or at Eof when there are no rows.
  data->Seek(0);
  return data;
}

MySQLData::~MySQLData() {
  delete fields_;
  protocol::FreeResult(result_);
}

bool MySQLData::Seek(int index) {
  // Asking again for the current row reuses it without a seek and a fetch.
  if (row_ != nullptr && index == rowIndex_) return true;
  protocol::DataSeek(result_, static_cast<unsigned>(index));
  row_ = protocol::FetchRow(result_);
  rowIndex_ = index;
  return row_ != nullptr;
}

bool MySQLData::Eof() const { return row_ == nullptr; }

bool MySQLData::Next() {
  // Once past the end, Next stays at Eof and rowIndex_ stops counting.
  if (row_ != nullptr) {
    row_ = protocol::FetchRow(result_);
    ++rowIndex_;
  }
  return row_ != nullptr;
}

MySQLFields& MySQLData::Fields() {
  // The new lookup sets fields_ in its own constructor, so the return value is not needed here.
  if (fields_ == nullptr) MySQLFields::Create(this);
  return *fields_;
}

const char* MySQLData::Value(int index) {
  MySQLFields& fields = Fields();
  // MaxIndex is the field count minus one, so a result with three columns accepts 0 to 2.
  if (index < 0 || index > fields.MaxIndex() || row_ == nullptr) return nullptr;
  return row_[index];
}

const char* MySQLData::ValueByName(const char* name) {
  int index = Fields().IndexOf(name);
  if (index < 0) return nullptr;
  return Value(index);
}

std::optional<std::string_view> MySQLData::ValueBytes(int index) {
  const char* value = Value(index);
  if (value == nullptr) return std::nullopt;
  return std::string_view(
      value, protocol::ValueLength(row_, static_cast<std::uint32_t>(index), result_->FieldCount));
}

std::optional<std::string_view> MySQLData::ValueBytesByName(const char* name) {
  int index = Fields().IndexOf(name);
  if (index < 0) return std::nullopt;
  return ValueBytes(index);
}

MySQLFields::MySQLFields(MySQLData* owner)
    : owner_(owner), maxIndex_(static_cast<int>(owner->result_->FieldCount) - 1) {
  owner_->fields_ = this;
}

MySQLFields* MySQLFields::Create(MySQLData* data) {
  if (data == nullptr || data->fields_ != nullptr) return nullptr;
  return new MySQLFields(data);
}

MySQLFields::~MySQLFields() {
  if (owner_ != nullptr && owner_->fields_ == this) owner_->fields_ = nullptr;
}

int MySQLFields::IndexOf(const char* name) {
  // Asking again for the name found last skips the scan over the field list.
  if (lastField_ != nullptr && std::strcmp(lastField_->Name, name) == 0) return lastIndex_;
  protocol::ResultSet* result = owner_->result_;
  protocol::FieldSeek(result, 0);
  for (int position = 0;; ++position) {
    const protocol::FieldInfo* field = protocol::FetchField(result);
    if (field == nullptr) return -1;
    if (std::strcmp(field->Name, name) == 0) {
      lastField_ = field;
      lastIndex_ = position;
      return position;
    }
  }
}

}  // namespace clsMySQL
