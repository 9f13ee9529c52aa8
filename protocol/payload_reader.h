// Reads the values of one packet payload. The reader knows where the payload
// ends: every read is checked against it before any arithmetic or copy, and a
// read that does not fit fails. A failure is sticky: once failed, every
// further read fails too and returns zero values, so a caller may read a
// whole message and check Ok() once at the end.
//
// The reader does no I/O and owns nothing; the payload must outlive it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

// A value of the payload: its bytes (inside the payload) and their count, or
// SQL NULL.
struct PayloadValue {
  const unsigned char* Data = nullptr;
  std::size_t Length = 0;
  bool IsNull = false;
};

class PayloadReader {
 public:
  PayloadReader(const unsigned char* data, std::size_t length)
      : data_(data), end_(data + length), pos_(data) {}

  // No read has failed so far.
  bool Ok() const { return ok_; }
  // Bytes not yet read (0 after a failure).
  std::size_t Remaining() const { return ok_ ? static_cast<std::size_t>(end_ - pos_) : 0; }
  bool AtEnd() const { return Remaining() == 0; }
  // Bytes read so far.
  std::size_t Offset() const { return static_cast<std::size_t>(pos_ - data_); }
  // The read position (for texts that run to the end of the payload).
  const unsigned char* Position() const { return pos_; }

  // Marks the payload as malformed.
  void Fail() { ok_ = false; }

  // Little-endian unsigned numbers of 1, 2, 3 and 4 bytes.
  std::uint32_t Byte();
  std::uint32_t Uint2();
  std::uint32_t Uint3();
  std::uint32_t Uint4();

  // A length-coded number: 0..250 itself; 251 SQL NULL (IsNull set, value 0);
  // 252, 253 and 254 a number in the next 2, 3 and 8 bytes. The first byte
  // 255, which the protocol does not use, is read like 254.
  std::uint64_t CodedNumber(bool& isNull);

  // The same in the engine's classic form: -1 for NULL, otherwise the low 32
  // bits of the number as a signed value.
  std::int32_t ReadCodedLength();

  // A length-coded string: a length-coded number, then that many bytes, which
  // must lie inside the payload. The prefix 251 gives NULL.
  PayloadValue CodedString();

  // Bytes up to a zero byte, which must lie inside the payload; the position
  // moves past the zero. Length excludes the zero.
  PayloadValue ZeroTerminated();

  // Bytes up to a zero byte, or to the end of the payload when none comes;
  // the position moves past the zero (or to the end). Length excludes the
  // zero.
  PayloadValue ZeroTerminatedOrRest();

  // Count bytes as they stand.
  PayloadValue Bytes(std::size_t count);

  // Moves past Count bytes.
  void Skip(std::size_t count) { (void)Bytes(count); }

 private:
  // Bytes up to a zero byte; without one, the rest when RestWillDo, else a
  // failure.
  PayloadValue UpToZero(bool restWillDo);

  // True when Count more bytes exist; fails the reader otherwise.
  bool Have(std::size_t count);

  const unsigned char* data_;
  const unsigned char* end_;
  const unsigned char* pos_;
  bool ok_ = true;
};

}  // namespace protocol
