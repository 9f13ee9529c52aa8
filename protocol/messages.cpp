/*
 * Reads each server message from one payload through PayloadReader, resetting its output first and
 * reporting failure when the reader's Ok() turns false. The texts and values it returns point into
 * the payload, so they stay usable only while that buffer is unchanged. The greeting's 4.1 fields
 * are read only once the earlier fields prove the 4.1 layout. ParseQueryReply and the
 * DEPRECATE_EOF branch of ParseListEnd hand their OK packets to ParseOkPacket.
 */
#include "protocol/messages.h"

#include "protocol/errors.h"
#include "protocol/net_buffer.h"

#include <cstring>

namespace protocol {

bool ParseGreeting(const unsigned char* payload, std::size_t length, Greeting& greeting) {
  // Resetting first means a greeting that fails part way leaves no fields from an earlier call.
  greeting = Greeting{};
  PayloadReader reader(payload, length);
  greeting.ProtocolVersion = static_cast<int>(reader.Byte());
  greeting.ServerVersion = reader.ZeroTerminated();
  greeting.ThreadId = reader.Uint4();
  greeting.BytesBeforeSeed = reader.Offset();
  greeting.Seed = reader.ZeroTerminated();
  if (!reader.Ok()) return false;

  // The capability word lies behind an 8-character seed and its terminator.
  const std::size_t at = greeting.BytesBeforeSeed + 9;
  // Example: version "5.0.0" gives BytesBeforeSeed 1+6+4 = 11 and at = 20, so bytes 20 and 21 form
  // the word; with only byte 20 present just the low byte is set.
  if (at < length) {
    greeting.Capabilities = payload[at];
    if (at + 1 < length) greeting.Capabilities |= static_cast<std::uint32_t>(payload[at + 1]) << 8;
  }
  // A protocol-9 greeting, or one that stops at the capability word, keeps Charset 0 and
  // Protocol41 false.
  if (greeting.ProtocolVersion != kProtocolVersion || at + 2 >= length) return true;
  // The character set number follows the capability word in every
  // protocol-10 greeting that goes on.
  PayloadReader rest(payload + at + 2, length - at - 2);
  greeting.Charset = static_cast<std::uint8_t>(rest.Byte());
  // The 8-character seed is required because the capability offset above assumes it.
  greeting.Protocol41 = greeting.Seed.Length == 8 && (greeting.Capabilities & kProtocol41) != 0;
  if (!greeting.Protocol41) return true;

  rest.Skip(2);  // status flags
  // The upper capability word is merged before the kSecureConnection and kPluginAuth tests below.
  greeting.Capabilities |= rest.Uint2() << 16;
  const std::uint32_t nonceLength = rest.Byte();
  rest.Skip(10);
  if ((greeting.Capabilities & kSecureConnection) != 0) {
    // The rest of the nonce and its terminator: at least 13 bytes, or as
    // many as the nonce length leaves behind the 8 of the seed.
    const std::size_t room = nonceLength > 8 + 13 ? nonceLength - 8 : 13;
    const PayloadValue part = rest.Bytes(room);
    if (!rest.Ok()) return false;
    // The nonce's rest ends at its first zero byte inside the room, or fills the room.
    greeting.Nonce = PayloadReader(part.Data, part.Length).ZeroTerminatedOrRest();
  }
  // A method name is read only when bytes remain, so a greeting ending after the nonce keeps
  // AuthMethod empty.
  if ((greeting.Capabilities & kPluginAuth) != 0 && !rest.AtEnd()) {
    greeting.AuthMethod = rest.ZeroTerminatedOrRest();
  }
  return rest.Ok();
}

ServerErrorMessage ParseErrorPacket(const unsigned char* payload, std::size_t length,
                                    int protocolVersion, bool protocol41) {
  ServerErrorMessage message;
  // Too short for a number and a text: HasText stays false.
  if (length <= 3) {
    message.Number = kUnknownError;
    return message;
  }
  PayloadReader reader(payload, length);
  reader.Skip(1);
  // Older protocol versions carry no number, so the text starts right behind the marker.
  if (protocolVersion > kOldProtocolVersion) {
    message.Number = static_cast<std::int32_t>(reader.Uint2());
  } else {
    message.Number = kUnknownError;
  }
  // Six remaining bytes guarantee the '#' and all five state characters before they are copied.
  if (protocol41 && reader.Remaining() >= 6 && *reader.Position() == '#') {
    reader.Skip(1);
    // SqlState has six zeroed bytes, so the five copied leave it terminated.
    std::memcpy(message.SqlState, reader.Bytes(5).Data, 5);
  }
  // The text is everything left, possibly empty.
  PayloadValue text = reader.Bytes(reader.Remaining());
  message.HasText = true;
  message.Text = reinterpret_cast<const char*>(text.Data);
  message.TextLength = text.Length;
  return message;
}

bool ParseOkPacket(const unsigned char* payload, std::size_t length, OkMessage& ok) {
  ok = OkMessage{};
  PayloadReader reader(payload, length);
  bool isNull = false;
  reader.Skip(1);
  // A NULL coded number is not rejected here; isNull is not checked.
  ok.AffectedRows = reader.CodedNumber(isNull);
  ok.InsertId = reader.CodedNumber(isNull);
  ok.Status = static_cast<std::uint16_t>(reader.Uint2());
  ok.Warnings = static_cast<std::uint16_t>(reader.Uint2());
  if (!reader.Ok()) return false;
  if (!reader.AtEnd()) {
    // The info text with its length in front; a length that does not fit
    // means the text runs to the end of the payload without one.
    PayloadReader info(reader.Position(), reader.Remaining());
    const PayloadValue text = info.CodedString();
    // A bad or NULL length prefix makes Info the raw rest, which relies on the zero byte behind
    // the payload.
    if (!info.Ok() || text.IsNull) {
      ok.Info = reinterpret_cast<const char*>(reader.Position());
    } else if (text.Length > 0) {
      ok.Info = reinterpret_cast<const char*>(text.Data);
    }
  }
  return true;
}

bool ParseQueryReply(const unsigned char* payload, std::size_t length, bool protocol41,
                     QueryReply& reply) {
  reply = QueryReply{};
  // Counts are cut to 32 bits when copied into the reply.
  if (protocol41 && length > 0 && payload[0] == kOkMarker) {
    OkMessage ok;
    if (!ParseOkPacket(payload, length, ok)) return false;
    reply.AffectedRows = static_cast<std::uint32_t>(ok.AffectedRows);
    reply.InsertId = static_cast<std::uint32_t>(ok.InsertId);
    reply.Info = ok.Info;
    reply.HasStatus = true;
    reply.Status = ok.Status;
    return true;
  }
  PayloadReader reader(payload, length);
  bool isNull = false;
  const std::uint64_t count = reader.CodedNumber(isNull);
  // A NULL count (the 0xFB prefix) or one above kMaxFieldCount rejects the reply.
  if (!reader.Ok() || isNull || count > kMaxFieldCount) return false;
  reply.FieldCount = static_cast<std::uint32_t>(count);
  // A 4.1 result-set header carries only the column count.
  if (protocol41) return count != 0;

  if (count == 0) {
    reply.AffectedRows = static_cast<std::uint32_t>(reader.CodedNumber(isNull));
    reply.InsertId = static_cast<std::uint32_t>(reader.CodedNumber(isNull));
    if (!reader.AtEnd()) {
      // The classic info length is only tested for zero; Info points at the text, which runs to
      // the payload's end.
      const std::uint64_t infoLength = reader.CodedNumber(isNull);
      if (reader.Ok() && infoLength != 0) {
        reply.Info = reinterpret_cast<const char*>(reader.Position());
      }
    }
    return reader.Ok();
  }

  // The extra number is optional; without it ExtraInfo stays 0.
  if (!reader.AtEnd()) reply.ExtraInfo = static_cast<std::uint32_t>(reader.CodedNumber(isNull));
  return reader.Ok();
}

bool ParseRow(const unsigned char* payload, std::size_t length, std::uint32_t columnCount,
              std::uint32_t* offsets, char* area, std::size_t areaSize, FieldInfo* fields) {
  PayloadReader reader(payload, length);
  char* next = area;
  std::size_t left = areaSize;
  // Offsets needs ColumnCount + 1 entries; values beyond ColumnCount are left unread.
  for (std::uint32_t i = 0; i < columnCount; ++i) {
    const PayloadValue value = reader.CodedString();
    if (!reader.Ok()) return false;
    if (value.IsNull) {
      offsets[i] = kNullValue;
      continue;
    }
    // Each text takes its bytes and a terminator, never more than its prefix
    // and bytes took in the payload; checked all the same.
    if (value.Length >= left) return false;
    std::memcpy(next, value.Data, value.Length);
    next[value.Length] = '\0';
    offsets[i] = static_cast<std::uint32_t>(next - area);
    next += value.Length + 1;
    left -= value.Length + 1;
    if (fields != nullptr && value.Length > fields[i].MaxLength) {
      fields[i].MaxLength = static_cast<std::uint32_t>(value.Length);
    }
  }
  // The closing offset is the total used, so the last value's extent can be found from it.
  offsets[columnCount] = static_cast<std::uint32_t>(next - area);
  return true;
}

ListEnd ParseListEnd(const unsigned char* payload, std::size_t length, std::uint32_t capabilities,
                     EndMarker& end) {
  end = EndMarker{};
  if (length == 0 || payload[0] != kEndMarker) return ListEnd::No;
  // Without the 4.1 protocol any 0xFE packet longer than one byte is a row.
  if ((capabilities & kProtocol41) == 0) return length == 1 ? ListEnd::Yes : ListEnd::No;

  if ((capabilities & kDeprecateEof) != 0) {
    // A packet this long that starts with 0xFE is taken as a row, not an end.
    if (length >= kMaxPacketPayload) return ListEnd::No;
    OkMessage ok;
    if (!ParseOkPacket(payload, length, ok)) return ListEnd::Malformed;
    end.HasStatus = true;
    end.Status = ok.Status;
    return ListEnd::Yes;
  }

  // Nine or more bytes led by 0xFE are a row whose first value has an 8-byte length.
  if (length >= 9) return ListEnd::No;
  if (length == 1) return ListEnd::Yes;
  // Warnings fill bytes 1-2 and status bytes 3-4; 2 to 4 bytes fail the Uint2 and come back
  // Malformed.
  PayloadReader reader(payload + 1, length - 1);
  reader.Skip(2);  // warnings
  end.Status = static_cast<std::uint16_t>(reader.Uint2());
  if (!reader.Ok()) return ListEnd::Malformed;
  end.HasStatus = true;
  return ListEnd::Yes;
}

bool ParseClassicFieldDescription(const unsigned char* payload, std::size_t length,
                                  bool longFlags, FieldDescription& description) {
  description = FieldDescription{};
  PayloadReader reader(payload, length);
  PayloadValue values[5];  // table, name, width, type, flags
  for (PayloadValue& value : values) {
    value = reader.CodedString();
    if (!reader.Ok() || value.IsNull) return false;
  }
  description.Table = values[0];
  description.Name = values[1];

  // Each number is read from inside its own length-coded value, so a value too short fails its own
  // reader.
  PayloadReader width(values[2].Data, values[2].Length);
  description.Length = width.Uint3();

  PayloadReader type(values[3].Data, values[3].Length);
  description.Type = static_cast<std::uint8_t>(type.Byte());

  PayloadReader flags(values[4].Data, values[4].Length);
  // The decimals byte follows the flags inside the same value.
  description.Flags = longFlags ? flags.Uint2() : flags.Byte();
  description.Decimals = flags.Byte();

  return width.Ok() && type.Ok() && flags.Ok();
}

bool ParseColumnDefinition41(const unsigned char* payload, std::size_t length,
                             FieldDescription& description) {
  description = FieldDescription{};
  PayloadReader reader(payload, length);
  PayloadValue texts[6];  // catalog, schema, table, original table, name, original name
  // Only NULL is tested in the loop; a short payload is caught by the Ok() test after the fixed
  // length.
  for (PayloadValue& text : texts) {
    text = reader.CodedString();
    if (text.IsNull) return false;
  }
  bool isNull = false;
  const std::uint64_t fixed = reader.CodedNumber(isNull);
  if (!reader.Ok() || isNull || fixed < 12) return false;
  description.Table = texts[2];
  description.Name = texts[4];
  description.Charset = static_cast<std::uint16_t>(reader.Uint2());
  description.Length = reader.Uint4();
  description.Type = static_cast<std::uint8_t>(reader.Byte());
  description.Flags = reader.Uint2();
  description.Decimals = reader.Byte();
  // The ten bytes read are taken off the fixed part's length, so a length of 12 skips two filler
  // bytes.
  reader.Skip(static_cast<std::size_t>(fixed - 10));
  return reader.Ok();
}

bool ParseAuthSwitch(const unsigned char* payload, std::size_t length, AuthSwitchRequest& request) {
  request = AuthSwitchRequest{};
  // A lone marker byte is the old-password request, with no name or data.
  if (length == 1) {
    request.OldPassword = true;
    return true;
  }
  PayloadReader reader(payload, length);
  reader.Skip(1);
  request.Method = reader.ZeroTerminated();
  // The data is all that follows the name's terminator, possibly empty.
  request.Data = reader.Bytes(reader.Remaining());
  return reader.Ok() && request.Method.Length > 0;
}

PayloadValue ParseAuthMoreData(const unsigned char* payload, std::size_t length) {
  PayloadReader reader(payload, length);
  // Without the marker the whole payload is data; an empty payload gives empty data.
  if (length > 0 && payload[0] == kAuthMoreDataMarker) reader.Skip(1);
  return reader.Bytes(reader.Remaining());
}

}  // namespace protocol
