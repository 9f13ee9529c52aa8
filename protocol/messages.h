// The formats of the server's messages, read from one payload each. All
// parsing of what the server sends happens here, through PayloadReader: a
// message that does not fit its payload is reported as malformed, never read
// past its end.
#pragma once

#include "protocol/capabilities.h"
#include "protocol/field_info.h"
#include "protocol/payload_reader.h"
#include "protocol/result_set.h"

#include <cstddef>
#include <cstdint>

namespace protocol {

// First byte of an error packet.
constexpr unsigned char kErrorMarker = 0xFF;
// A payload of this single byte ends a list of rows or descriptions.
constexpr unsigned char kEndMarker = 0xFE;
// A login reply starting with this byte asks for another way to log in.
constexpr unsigned char kAuthSwitchMarker = 0xFE;

// A reply during the login of the 4.1 protocol that carries data for the
// authentication method.
constexpr unsigned char kAuthMoreDataMarker = 0x01;
// First byte of an OK packet.
constexpr unsigned char kOkMarker = 0x00;

// The protocol versions the engine speaks; 10 is its own.
constexpr int kProtocolVersion = 10;
constexpr int kOldProtocolVersion = 9;

// The server's greeting.
struct Greeting {
  int ProtocolVersion = 0;
  // The version text, without its terminator.
  PayloadValue ServerVersion;
  // Bytes of the greeting before the seed: the protocol byte, the version
  // text, its terminator and the thread id.
  std::size_t BytesBeforeSeed = 0;
  std::uint32_t ThreadId = 0;
  // The scramble seed, without its terminator.
  PayloadValue Seed;
  // The capability word; 0 when the greeting has none. A greeting of the
  // 4.1 protocol adds the upper 16 bits.
  std::uint32_t Capabilities = 0;
  // The server's character set number (the byte behind the capability word
  // of a protocol-10 greeting), 0 when the greeting has none.
  std::uint8_t Charset = 0;
  // 4.1 protocol: the rest of the nonce that follows the seed (without its
  // terminator), and the name of the server's authentication method (empty
  // when the greeting names none).
  PayloadValue Nonce;
  PayloadValue AuthMethod;
  // The greeting offers the 4.1 protocol: protocol version 10, a seed of 8
  // characters (so that the capability word stands where it is read) and
  // the capability bit.
  bool Protocol41 = false;
};

// Reads a greeting of either protocol version. False when it is malformed:
// no terminator of the version text or the seed, or no thread id. The
// capability word is looked for 9 bytes behind the start of the seed and is
// read only when that offset lies inside the payload; the character set
// number of a protocol-10 greeting follows it. When the greeting offers the 4.1 protocol, the rest
// must be there too: status, upper capability word, nonce length, ten
// reserved bytes, then (as the capabilities say) the rest of the nonce and
// the method's name (zero-terminated, or running to the end).
bool ParseGreeting(const unsigned char* payload, std::size_t length, Greeting& greeting);

// An error packet (first byte 0xFF).
struct ServerErrorMessage {
  // The server's number; 2000 for a protocol-9 server.
  std::int32_t Number = 0;
  // False when the packet is too short to hold a number and a text.
  bool HasText = false;
  // The message text (not terminated) and its length.
  const char* Text = nullptr;
  std::size_t TextLength = 0;
  // The SQL state (4.1 protocol), zero-terminated; empty when there is none.
  char SqlState[6] = {};
};

// Reads an error packet: with protocol version 10 the number in bytes 1 and 2
// and the text from byte 3; with protocol 9 the text from byte 1. A packet of
// 3 bytes or less has no text. With Protocol41, a '#' behind the number
// starts the five characters of the SQL state, and the text follows them.
ServerErrorMessage ParseErrorPacket(const unsigned char* payload, std::size_t length,
                                    int protocolVersion, bool protocol41 = false);

// An OK packet of the 4.1 protocol (first byte 0x00, or 0xFE where it ends
// a list of rows).
struct OkMessage {
  std::uint64_t AffectedRows = 0;
  std::uint64_t InsertId = 0;
  std::uint16_t Status = 0;
  std::uint16_t Warnings = 0;
  // The info text (inside the payload, running to its end) or none.
  const char* Info = nullptr;
};

// Reads an OK packet of the 4.1 protocol: marker, rows affected, insert id,
// status and warnings, and optionally the info text with its length in
// front (or, when that length does not fit, the rest of the payload). The
// payload must be followed by a zero byte. False when a number runs past the
// payload.
bool ParseOkPacket(const unsigned char* payload, std::size_t length, OkMessage& ok);

// The first reply to a query.
struct QueryReply {
  // Column count; 0 for an OK packet.
  std::uint32_t FieldCount = 0;
  // OK packet: rows affected, insert id, and the info text (inside the
  // payload; it runs to the payload's end) or none.
  std::uint32_t AffectedRows = 0;
  std::uint32_t InsertId = 0;
  const char* Info = nullptr;
  // OK packet of the 4.1 protocol: its status flags (HasStatus set).
  bool HasStatus = false;
  std::uint16_t Status = 0;
  // Result-set header: the extra number, 0 when there is none.
  std::uint32_t ExtraInfo = 0;
};

// The largest column count accepted (each column's description is kept in
// memory before the first row arrives).
constexpr std::uint32_t kMaxFieldCount = 1048575;

// Reads an OK packet or a result-set header, of the 4.1 protocol when
// Protocol41. The payload must be followed by a zero byte (the receive
// buffer's) so that the info text is terminated. False when a number runs
// past the payload, or the column count is NULL or larger than
// kMaxFieldCount.
bool ParseQueryReply(const unsigned char* payload, std::size_t length, bool protocol41,
                     QueryReply& reply);

// How a packet stands to a list of column descriptions or rows.
enum class ListEnd {
  No,         // a member of the list
  Yes,        // the list's end marker
  Malformed,  // an end marker that cannot be read
};

// What an end marker of the 4.1 protocol reports.
struct EndMarker {
  bool HasStatus = false;
  std::uint16_t Status = 0;
};

// Whether Payload ends a list, as the capabilities in effect say. Classic:
// the single byte 0xFE. 4.1: an EOF packet, 0xFE and less than 9 bytes, with
// warnings and status in bytes 1..4 (a lone 0xFE has neither; 2 to 4 bytes
// are malformed). 4.1 with DEPRECATE_EOF (rows only): an OK packet with the
// marker 0xFE, shorter than kMaxPacketPayload.
ListEnd ParseListEnd(const unsigned char* payload, std::size_t length, std::uint32_t capabilities,
                     EndMarker& end);

// Splits a row packet into ColumnCount values. Each value is copied with a
// terminator into Area (AreaSize bytes, at least the payload length) and
// Offsets[i] is its place in Area, or kNullValue for SQL NULL;
// Offsets[ColumnCount] lies behind the last text copied. When Fields is
// given, each column's MaxLength is raised to its value's length. False when
// a value runs past the payload or the row has fewer values than columns.
bool ParseRow(const unsigned char* payload, std::size_t length, std::uint32_t columnCount,
              std::uint32_t* offsets, char* area, std::size_t areaSize, FieldInfo* fields);

// The description of one column, from the five values of its packet.
struct FieldDescription {
  PayloadValue Table;
  PayloadValue Name;
  // The column's character set number (4.1 protocol; 0 otherwise).
  std::uint16_t Charset = 0;
  std::uint32_t Length = 0;
  std::uint8_t Type = 0;
  std::uint32_t Flags = 0;
  std::uint32_t Decimals = 0;
};

// A classic description packet: five length-coded values, table name,
// column name, width (3 bytes), type (1 byte) and flags: a 2-byte flag word
// and the decimals when LongFlags (the server's capability bit 4), else one
// flag byte and the decimals. False when a value runs past the payload, is
// NULL or too short.
bool ParseClassicFieldDescription(const unsigned char* payload, std::size_t length,
                                  bool longFlags, FieldDescription& description);

// A column definition of the 4.1 protocol: catalog, schema, table, original
// table, name and original name (length-coded, not NULL), the length of the
// fixed part (at least 12), character set (2 bytes), width (4), type (1),
// flags (2) and decimals (1). False when anything runs past the payload.
bool ParseColumnDefinition41(const unsigned char* payload, std::size_t length,
                             FieldDescription& description);

// A request of the server, during a 4.1 login, to use another
// authentication method (first byte 0xFE).
struct AuthSwitchRequest {
  // A lone 0xFE: the old servers' request for the pre-4.1 password scramble
  // over the greeting's seed; no name, no data.
  bool OldPassword = false;
  // The method's name (non-empty) and the data for it.
  PayloadValue Method;
  PayloadValue Data;
};

// Reads an authentication switch request. False when the name is empty or
// not terminated.
bool ParseAuthSwitch(const unsigned char* payload, std::size_t length, AuthSwitchRequest& request);

// The data of a reply to the current authentication method: what follows
// the marker 0x01, or the whole payload when it has no such marker.
PayloadValue ParseAuthMoreData(const unsigned char* payload, std::size_t length);

}  // namespace protocol
