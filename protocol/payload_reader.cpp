/*
 * Reads one payload's values with every read checked against the end first. Have compares the
 * count with the bytes left and, on a shortfall, fails the reader for good. The number reads
 * decode little-endian and advance pos_. CodedString and ReadCodedLength build on CodedNumber, and
 * both zero-terminated reads share UpToZero.
 */
#include "protocol/payload_reader.h"

#include "protocol/byte_order.h"

#include <cstring>

namespace protocol {

bool PayloadReader::Have(std::size_t count) {
  // Comparing count with end_ - pos_, rather than adding count to pos_, keeps a huge count from
  // running the pointer past the end.
  if (ok_ && count <= static_cast<std::size_t>(end_ - pos_)) return true;
  ok_ = false;
  return false;
}

std::uint32_t PayloadReader::Byte() {
  if (!Have(1)) return 0;
  return *pos_++;
}

std::uint32_t PayloadReader::Uint2() {
  if (!Have(2)) return 0;
  std::uint32_t v = Uint2At(pos_);
  pos_ += 2;
  return v;
}

std::uint32_t PayloadReader::Uint3() {
  if (!Have(3)) return 0;
  std::uint32_t v = Uint3At(pos_);
  pos_ += 3;
  return v;
}

std::uint32_t PayloadReader::Uint4() {
  if (!Have(4)) return 0;
  std::uint32_t v = Uint4At(pos_);
  pos_ += 4;
  return v;
}

std::uint64_t PayloadReader::CodedNumber(bool& isNull) {
  isNull = false;
  if (!Have(1)) return 0;
  const unsigned char first = *pos_++;
  if (first < 251) return first;
  switch (first) {
    case 251:
      isNull = true;
      return 0;
    case 252:
      return Uint2();
    case 253:
      return Uint3();
    default: {  // 254, and 255 read like it
      if (!Have(8)) return 0;
      std::uint64_t v = Uint8At(pos_);
      pos_ += 8;
      return v;
    }
  }
}

std::int32_t PayloadReader::ReadCodedLength() {
  bool isNull = false;
  std::uint64_t v = CodedNumber(isNull);
  if (isNull) return -1;
  // Only the low 32 bits survive: 4294967301 (2^32 + 5) gives 5.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

PayloadValue PayloadReader::CodedString() {
  PayloadValue value;
  bool isNull = false;
  std::uint64_t length = CodedNumber(isNull);
  // A failed prefix read returns the empty value, not a string of length zero with IsNull clear.
  if (!ok_) return value;
  if (isNull) {
    value.IsNull = true;
    return value;
  }
  // The 64-bit length is checked before the cast to size_t, so no truncated length slips through.
  if (length > static_cast<std::uint64_t>(end_ - pos_)) {
    ok_ = false;
    return value;
  }
  value.Data = pos_;
  value.Length = static_cast<std::size_t>(length);
  pos_ += value.Length;
  return value;
}

PayloadValue PayloadReader::ZeroTerminated() { return UpToZero(false); }

PayloadValue PayloadReader::ZeroTerminatedOrRest() { return UpToZero(true); }

PayloadValue PayloadReader::UpToZero(bool restWillDo) {
  PayloadValue value;
  // An exhausted payload fails ZeroTerminated but gives an empty value for ZeroTerminatedOrRest.
  if (!ok_ || (pos_ == end_ && !restWillDo)) {
    ok_ = false;
    return value;
  }
  const std::size_t remaining = static_cast<std::size_t>(end_ - pos_);
  const void* zero = remaining > 0 ? std::memchr(pos_, 0, remaining) : nullptr;
  if (zero == nullptr && !restWillDo) {
    ok_ = false;
    return value;
  }
  value.Data = pos_;
  if (zero == nullptr) {
    value.Length = remaining;
    pos_ = end_;
  } else {
    value.Length = static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - pos_);
    // The +1 steps past the zero: "ab\0c" gives Length 2 and leaves pos_ at 'c'.
    pos_ += value.Length + 1;
  }
  return value;
}

PayloadValue PayloadReader::Bytes(std::size_t count) {
  PayloadValue value;
  if (!Have(count)) return value;
  value.Data = pos_;
  value.Length = count;
  pos_ += count;
  return value;
}

}  // namespace protocol
