// Stored results: the rows of a result read completely into memory, and
// walking them and their column descriptions without the connection.
#pragma once

#include "protocol/block_pool.h"
#include "protocol/field_info.h"

#include <cstddef>
#include <cstdint>

namespace protocol {

struct ClientConnection;

// Marks SQL NULL among the value offsets of a stored row.
constexpr std::uint32_t kNullValue = 0xFFFFFFFFu;

// One stored row. Values is one pool chunk of column count + 1 offsets
// followed by the row's texts (each zero-terminated, one behind the other).
// Offset i locates the text of column i from the start of the texts, or is
// kNullValue for SQL NULL; the last offset lies behind the terminator of the
// row's last text. Offsets of 4 bytes in place of 8-byte pointers keep a
// stored row small; FetchRow turns them into pointers for the row it hands
// out.
struct RowNode {
  // The following row, or none.
  RowNode* NextNode = nullptr;
  std::uint32_t* Values = nullptr;

  char* Texts(std::uint32_t columnCount) const {
    return reinterpret_cast<char*>(Values + columnCount + 1);
  }
};

// All rows read from one list of row packets.
struct RowStore {
  std::uint32_t RowCount = 0;
  std::uint32_t ColumnCount = 0;
  RowNode* First = nullptr;
  // Holds every row (block size 8192, MinLeft 8).
  BlockPool Pool;
};

// A stored result; lives from StoreResult to FreeResult, independent of the
// connection.
struct ResultSet {
  std::uint32_t RowCount = 0;
  std::uint32_t FieldCount = 0;
  // Index of the description FetchField returns next.
  std::uint32_t CurrentField = 0;
  // The column descriptions (inside FieldPool).
  FieldInfo* FieldList = nullptr;
  // All rows (owned).
  RowStore* Rows = nullptr;
  // The row FetchRow returns next, or none.
  RowNode* RowCursor = nullptr;
  // The values of the row FetchRow returned last (FieldCount + 1 entries,
  // inside the rows' pool).
  char** CurrentValues = nullptr;
  // Holds FieldList and its texts.
  BlockPool FieldPool;
};

// Reads the rows of a result, after Query announced columns: a new
// ResultSet owned by the caller (free it with FreeResult), or none. None
// without an error when no result is pending; 2014 when the descriptions
// pending are left from a failed StoreResult; otherwise the read's error.
// Sets the connection's AffectedRows to the number of rows.
ResultSet* StoreResult(ClientConnection* connection);

// The next row's values (column count entries, each a text or none for SQL
// NULL, then one entry behind the last text), or none past the last row.
// The texts belong to the result and stay valid until FreeResult; the array
// itself is the result's and is refilled by the next FetchRow.
char** FetchRow(ResultSet* result);

// The length in bytes of value Column of Row, a row of ColumnCount values
// that FetchRow returned; 0 for SQL NULL. A value may hold zero bytes: its
// length, not its terminator, says where it ends.
std::size_t ValueLength(char* const* row, std::uint32_t column, std::uint32_t columnCount);

// Makes row Row (from 0) the one FetchRow returns next; past the last row
// FetchRow returns none.
void DataSeek(ResultSet* result, std::uint64_t row);

// The next column description, or none past the last.
FieldInfo* FetchField(ResultSet* result);

// Makes column Field (from 0) the one FetchField returns next; returns the
// previous position.
std::uint32_t FieldSeek(ResultSet* result, std::uint32_t field);

// Frees the result and all its rows. None does nothing.
void FreeResult(ResultSet* result);

// Pool bytes (blocks and their headers) that hold the result (measurements).
std::size_t ResultPoolBytes(const ResultSet* result);

// Reads packets up to an end marker as rows of ColumnCount values into a new
// RowStore; raises the MaxLength of Fields (when given) to the values' lengths.
// The end marker is the one of the protocol in effect; its status is noted.
// None on failure: a read error (recorded), no memory (2008), a malformed
// row or end marker (2013, connection closed), or a result of more rows or
// payload bytes than the client takes in (2008, what was read freed and the
// connection closed).
RowStore* ReadRows(ClientConnection* connection, FieldInfo* fields, std::uint32_t columnCount);

// Frees a RowStore's pool and the store itself. None does nothing.
void FreeRowStore(RowStore* store);

// Reads the descriptions of ColumnCount columns (classic or 4.1, as the
// connection speaks) into FieldInfo entries in the connection's FieldPool,
// and the end marker behind them (none with DEPRECATE_EOF). None when a
// description or the end marker is malformed or missing (2013, connection
// closed), on a read error, or when there is no memory (2008).
FieldInfo* ReadFieldList(ClientConnection* connection, std::uint32_t columnCount);

}  // namespace protocol
