#include "protocol/messages.h"

#include "protocol/errors.h"

#include <cstring>

namespace protocol {

bool ParseGreeting(const unsigned char* payload, std::size_t length, Greeting& greeting) {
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
  if (at < length) {
    greeting.Capabilities = payload[at];
    if (at + 1 < length) greeting.Capabilities |= static_cast<std::uint32_t>(payload[at + 1]) << 8;
  }
  if (greeting.ProtocolVersion == kProtocolVersion && at + 2 < length) {
    greeting.Charset = payload[at + 2];
  }
  return true;
}

ServerErrorMessage ParseErrorPacket(const unsigned char* payload, std::size_t length,
                                    int protocolVersion) {
  ServerErrorMessage message;
  if (length <= 3) {
    message.Number = kUnknownError;
    return message;
  }
  PayloadReader reader(payload, length);
  reader.Skip(1);
  if (protocolVersion > kOldProtocolVersion) {
    message.Number = static_cast<std::int32_t>(reader.Uint2());
  } else {
    message.Number = kUnknownError;
  }
  PayloadValue text = reader.Bytes(reader.Remaining());
  message.HasText = true;
  message.Text = reinterpret_cast<const char*>(text.Data);
  message.TextLength = text.Length;
  return message;
}

bool ParseQueryReply(const unsigned char* payload, std::size_t length, QueryReply& reply) {
  reply = QueryReply{};
  PayloadReader reader(payload, length);
  bool isNull = false;
  const std::uint64_t count = reader.CodedNumber(isNull);
  if (!reader.Ok() || isNull || count > kMaxFieldCount) return false;
  reply.FieldCount = static_cast<std::uint32_t>(count);

  if (count == 0) {
    reply.AffectedRows = static_cast<std::uint32_t>(reader.CodedNumber(isNull));
    reply.InsertId = static_cast<std::uint32_t>(reader.CodedNumber(isNull));
    if (!reader.AtEnd()) {
      const std::uint64_t infoLength = reader.CodedNumber(isNull);
      if (reader.Ok() && infoLength != 0) {
        reply.Info = reinterpret_cast<const char*>(reader.Position());
      }
    }
    return reader.Ok();
  }

  if (!reader.AtEnd()) reply.ExtraInfo = static_cast<std::uint32_t>(reader.CodedNumber(isNull));
  return reader.Ok();
}

bool ParseRow(const unsigned char* payload, std::size_t length, std::uint32_t columnCount,
              std::uint32_t* offsets, char* area, std::size_t areaSize, FieldInfo* fields) {
  PayloadReader reader(payload, length);
  char* next = area;
  std::size_t left = areaSize;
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
  offsets[columnCount] = static_cast<std::uint32_t>(next - area);
  return true;
}

bool ParseFieldDescription(const PayloadValue values[5], bool longFlags,
                           FieldDescription& description) {
  description = FieldDescription{};
  for (int i = 0; i < 5; ++i) {
    if (values[i].IsNull) return false;
  }
  description.Table = values[0];
  description.Name = values[1];

  PayloadReader width(values[2].Data, values[2].Length);
  description.Length = width.Uint3();

  PayloadReader type(values[3].Data, values[3].Length);
  description.Type = static_cast<std::uint8_t>(type.Byte());

  PayloadReader flags(values[4].Data, values[4].Length);
  description.Flags = longFlags ? flags.Uint2() : flags.Byte();
  description.Decimals = flags.Byte();

  return width.Ok() && type.Ok() && flags.Ok();
}

}  // namespace protocol
