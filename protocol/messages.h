// The formats of the server's messages, read from one payload each. All
// parsing of what the server sends happens here, through PayloadReader: a
// message that does not fit its payload is reported as malformed, never read
// past its end.
#pragma once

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

// Capability bits.
constexpr std::uint32_t kLongPassword = 1;
constexpr std::uint32_t kLongFlag = 4;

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
  // The capability word; 0 when the greeting has none.
  std::uint32_t Capabilities = 0;
  // The server's default character set number, the byte behind the
  // capability word of a protocol-10 greeting; 0 when the greeting has none.
  std::uint8_t Charset = 0;
};

// Reads a greeting of either protocol version. False when it is malformed:
// no terminator of the version text or the seed, or no thread id. The
// capability word is looked for 9 bytes behind the start of the seed and is
// read only when that offset lies inside the payload; so is the character set
// behind it.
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
};

// Reads an error packet: with protocol version 10 the number in bytes 1 and 2
// and the text from byte 3; with protocol 9 the text from byte 1. A packet of
// 3 bytes or less has no text.
ServerErrorMessage ParseErrorPacket(const unsigned char* payload, std::size_t length,
                                    int protocolVersion);

// The first reply to a query.
struct QueryReply {
  // Column count; 0 for an OK packet.
  std::uint32_t FieldCount = 0;
  // OK packet: rows affected, insert id, and the info text (inside the
  // payload; it runs to the payload's end) or none.
  std::uint32_t AffectedRows = 0;
  std::uint32_t InsertId = 0;
  const char* Info = nullptr;
  // Result-set header: the extra number, 0 when there is none.
  std::uint32_t ExtraInfo = 0;
};

// The largest column count accepted: every row needs at least one byte per
// column, and a payload is smaller than 1 MB.
constexpr std::uint32_t kMaxFieldCount = 1048575;

// Reads an OK packet or a result-set header. The payload must be followed by
// a zero byte (the receive buffer's) so that the info text is terminated.
// False when a number runs past the payload, or the column count is NULL or
// larger than kMaxFieldCount.
bool ParseQueryReply(const unsigned char* payload, std::size_t length, QueryReply& reply);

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
  std::uint32_t Length = 0;
  std::uint8_t Type = 0;
  std::uint32_t Flags = 0;
  std::uint32_t Decimals = 0;
};

// Reads the five values of a description packet: table name, column name,
// width (3 bytes), type (1 byte) and flags: a 2-byte flag word and the
// decimals when LongFlags (the server's capability bit 4), else one flag
// byte and the decimals. False when a value is NULL or too short.
bool ParseFieldDescription(const PayloadValue values[5], bool longFlags,
                           FieldDescription& description);

}  // namespace protocol
