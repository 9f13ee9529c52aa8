// FieldInfo: the description of one column of a result.
#pragma once

#include <cstdint>

namespace protocol {

struct FieldInfo {
  // The column name, zero-terminated.
  char* Name = nullptr;
  // The table name, zero-terminated.
  char* Table = nullptr;
  // The server's type code.
  std::uint8_t Type = 0;
  // The declared width.
  std::uint32_t Length = 0;
  // Length of the longest value of this column among the stored rows; 0
  // until rows are stored.
  std::uint32_t MaxLength = 0;
  // The flag bits.
  std::uint32_t Flags = 0;
  // The number of decimals.
  std::uint32_t Decimals = 0;
  // The character set number of the column (4.1 protocol; 0 otherwise).
  std::uint16_t Charset = 0;
};

}  // namespace protocol
