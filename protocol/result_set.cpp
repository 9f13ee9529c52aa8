#include "protocol/result_set.h"

#include "protocol/commands.h"
#include "protocol/connection.h"
#include "protocol/errors.h"
#include "protocol/messages.h"
#include "protocol/packet.h"
#include "protocol/status.h"
#include "protocol/transport.h"
#include "platform/limits.h"

#include <cstring>
#include <new>

namespace protocol {
namespace {

constexpr std::int32_t kPoolBlockSize = 8192;
constexpr std::int32_t kRowPoolMinLeft = 8;

// A copy of Value with a terminator in Pool, or none.
char* PoolText(BlockPool& pool, const PayloadValue& value) {
  char* copy = static_cast<char*>(PoolAlloc(pool, value.Length + 1));
  if (copy == nullptr) return nullptr;
  if (value.Length > 0) std::memcpy(copy, value.Data, value.Length);
  copy[value.Length] = '\0';
  return copy;
}

// Reads the end marker that closes a list; notes its status (4.1
// protocol). False with the connection closed (2013) when the packet is no
// end marker, or with the read's error.
bool ReadListEnd(ClientConnection* c) {
  const long length = ReadPacket(c);
  if (length == PacketError) return false;
  EndMarker end;
  if (ParseListEnd(c->Net.Buffer, static_cast<std::size_t>(length), c->Capabilities, end) !=
      ListEnd::Yes) {
    FailRead(c);
    return false;
  }
  if (end.HasStatus) NoteServerStatus(c, end.Status);
  return true;
}

}  // namespace

void FreeRowStore(RowStore* store) {
  if (store == nullptr) return;
  FreePool(&store->Pool);
  delete store;
}

RowStore* ReadRows(ClientConnection* connection, FieldInfo* fields, std::uint32_t columnCount) {
  ClientConnection* c = connection;
  long length = ReadPacket(c);
  if (length == PacketError) return nullptr;

  RowStore* store = new (std::nothrow) RowStore{};
  if (store == nullptr) {
    SetClientError(c, kOutOfMemory);
    return nullptr;
  }
  InitPool(store->Pool, kPoolBlockSize);
  store->Pool.MinLeft = kRowPoolMinLeft;
  store->ColumnCount = columnCount;
  RowNode** tail = &store->First;

  std::uint64_t payloadBytes = 0;
  for (;;) {
    const unsigned char* payload = c->Net.Buffer;
    const std::size_t size = static_cast<std::size_t>(length);
    EndMarker end;
    const ListEnd state = ParseListEnd(payload, size, c->Capabilities, end);
    if (state == ListEnd::Yes) {
      if (end.HasStatus) NoteServerStatus(c, end.Status);
      return store;
    }

    // Every value takes at least one byte of the row.
    if (state == ListEnd::Malformed || size < columnCount) {
      FreeRowStore(store);
      FailRead(c);
      return nullptr;
    }

    // A result larger than the client takes in: what was read goes, and so
    // does the connection, with the rest of the result still on its way.
    payloadBytes += size;
    if (store->RowCount >= platform::kMaxResultRows || payloadBytes > platform::kMaxResultBytes) {
      FreeRowStore(store);
      Disconnect(c);
      SetClientError(c, kOutOfMemory);
      return nullptr;
    }

    // The node, then one chunk for the offsets and the texts, which never
    // need more room than the payload (a value's terminator takes the place
    // of its length prefix). The small node chunks also fill the ends of
    // blocks that a row no longer fits.
    ++store->RowCount;
    void* nodeChunk = PoolAlloc(store->Pool, sizeof(RowNode));
    const std::size_t offsets = (static_cast<std::size_t>(columnCount) + 1) * sizeof(std::uint32_t);
    void* valuesChunk = PoolAlloc(store->Pool, offsets + size);
    if (nodeChunk == nullptr || valuesChunk == nullptr) {
      FreeRowStore(store);
      SetClientError(c, kOutOfMemory);
      return nullptr;
    }
    RowNode* node = new (nodeChunk) RowNode{};
    node->Values = static_cast<std::uint32_t*>(valuesChunk);
    *tail = node;
    tail = &node->NextNode;

    if (!ParseRow(payload, size, columnCount, node->Values, node->Texts(columnCount), size,
                  fields)) {
      FreeRowStore(store);
      FailRead(c);
      return nullptr;
    }

    length = ReadPacket(c);
    if (length == PacketError) {
      FreeRowStore(store);
      return nullptr;
    }
  }
}

FieldInfo* ReadFieldList(ClientConnection* connection, std::uint32_t columnCount) {
  ClientConnection* c = connection;
  FieldInfo* fields =
      static_cast<FieldInfo*>(PoolAlloc(c->FieldPool, sizeof(FieldInfo) * columnCount));
  if (fields == nullptr) {
    SetClientError(c, kOutOfMemory);
    return nullptr;
  }

  const bool protocol41 = (c->Capabilities & kProtocol41) != 0;
  const bool longFlags = (c->ServerCapabilities & kLongFlag) != 0;
  for (std::uint32_t i = 0; i < columnCount; ++i) {
    const long length = ReadPacket(c);
    if (length == PacketError) return nullptr;
    const std::size_t size = static_cast<std::size_t>(length);
    FieldDescription d;
    const bool read = protocol41 ? ParseColumnDefinition41(c->Net.Buffer, size, d)
                                 : ParseClassicFieldDescription(c->Net.Buffer, size, longFlags, d);
    if (!read) {
      FailRead(c);  // also frees the connection's FieldPool
      return nullptr;
    }
    FieldInfo* f = new (&fields[i]) FieldInfo{};
    f->Table = PoolText(c->FieldPool, d.Table);
    f->Name = PoolText(c->FieldPool, d.Name);
    if (f->Table == nullptr || f->Name == nullptr) {
      DiscardPendingResult(c);
      SetClientError(c, kOutOfMemory);
      return nullptr;
    }
    f->Length = d.Length;
    f->Type = d.Type;
    f->Flags = d.Flags;
    f->Decimals = d.Decimals;
    f->Charset = d.Charset;
    f->MaxLength = 0;
  }
  // Without EOF packets the rows follow the last description at once.
  if ((c->Capabilities & kDeprecateEof) == 0 && !ReadListEnd(c)) return nullptr;
  return fields;
}

ResultSet* StoreResult(ClientConnection* connection) {
  ClientConnection* c = connection;
  if (c->FieldList == nullptr) return nullptr;
  if (c->Status != ResultPending) {
    SetClientError(c, kCommandsOutOfSync);
    return nullptr;
  }
  c->Status = Ready;

  ResultSet* result = new (std::nothrow) ResultSet{};
  if (result == nullptr) {
    SetClientError(c, kOutOfMemory);
    return nullptr;
  }
  const std::uint32_t fieldCount = static_cast<std::uint32_t>(c->FieldCount);
  RowStore* rows = ReadRows(c, c->FieldList, fieldCount);
  if (rows == nullptr) {
    delete result;
    return nullptr;
  }

  // Where FetchRow puts the pointers of the row it hands out.
  result->CurrentValues = static_cast<char**>(
      PoolAlloc(rows->Pool, (static_cast<std::size_t>(fieldCount) + 1) * sizeof(char*)));
  if (result->CurrentValues == nullptr) {
    FreeRowStore(rows);
    delete result;
    SetClientError(c, kOutOfMemory);
    return nullptr;
  }

  c->AffectedRows = rows->RowCount;
  result->RowCount = rows->RowCount;
  result->Rows = rows;
  result->RowCursor = rows->First;
  // The descriptions and their pool move to the result.
  result->FieldList = c->FieldList;
  result->FieldPool = c->FieldPool;
  c->FieldList = nullptr;
  InitPool(c->FieldPool, kPoolBlockSize);
  result->FieldCount = fieldCount;
  result->CurrentField = 0;
  return result;
}

char** FetchRow(ResultSet* result) {
  RowNode* node = result->RowCursor;
  if (node == nullptr) return nullptr;
  result->RowCursor = node->NextNode;
  const std::uint32_t columns = result->FieldCount;
  const std::uint32_t* offsets = node->Values;
  char* texts = node->Texts(columns);
  char** values = result->CurrentValues;
  for (std::uint32_t i = 0; i < columns; ++i) {
    values[i] = offsets[i] == kNullValue ? nullptr : texts + offsets[i];
  }
  values[columns] = texts + offsets[columns];
  return values;
}

std::size_t ValueLength(char* const* row, std::uint32_t column, std::uint32_t columnCount) {
  if (row[column] == nullptr) return 0;
  // The texts lie one behind the other, each with its terminator; the entry
  // behind the last column points behind the last text.
  const char* next = row[columnCount];
  for (std::uint32_t i = column + 1; i < columnCount; ++i) {
    if (row[i] != nullptr) {
      next = row[i];
      break;
    }
  }
  return static_cast<std::size_t>(next - row[column]) - 1;
}

void DataSeek(ResultSet* result, std::uint64_t row) {
  RowNode* node = result->Rows->First;
  for (; row > 0 && node != nullptr; --row) node = node->NextNode;
  result->RowCursor = node;
}

FieldInfo* FetchField(ResultSet* result) {
  if (result->CurrentField >= result->FieldCount) return nullptr;
  return &result->FieldList[result->CurrentField++];
}

std::uint32_t FieldSeek(ResultSet* result, std::uint32_t field) {
  const std::uint32_t previous = result->CurrentField;
  result->CurrentField = field;
  return previous;
}

void FreeResult(ResultSet* result) {
  if (result == nullptr) return;
  FreeRowStore(result->Rows);
  if (result->FieldList != nullptr) FreePool(&result->FieldPool);
  delete result;
}

std::size_t ResultPoolBytes(const ResultSet* result) {
  if (result == nullptr) return 0;
  std::size_t total = PoolBytes(result->FieldPool);
  if (result->Rows != nullptr) total += PoolBytes(result->Rows->Pool);
  return total;
}

}  // namespace protocol
