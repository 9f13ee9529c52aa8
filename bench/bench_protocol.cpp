// How fast the engine reads a large result, and how much memory the stored
// rows take. Prints figures; asserts nothing.
//
// Against each sandbox server of scripts/bench (MariaDB 10.11, MySQL 9):
// reads dov_bench.t (100,000 rows of 17 short text columns, see
// bench_table.h) over TCP in the clear and times
//   - the engine: Query + StoreResult of the whole table, with the memory of
//     each result fresh from the system (as for the first load of a run) and
//     with the C library keeping freed memory (as for loads that follow);
//   - the floor: the same statement's reply received into one buffer by a
//     plain recv loop that follows the framing only to find the end;
//   - the packet layer alone: the reply read packet by packet, dropped.
// It counts the engine's reads (through a stream that counts, over the
// socket) and shows the pool bytes of the stored result per payload byte.
// Then the engine once more over TLS, for what the encryption costs.
#include "bench/bench_table.h"
#include "protocol/byte_stream.h"
#include "protocol/packet.h"
#include "protocol/protocol.h"
#include "protocol/transport.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using protocol::ClientConnection;

constexpr int kRounds = 5;

// A stream that counts the reads and writes of the plain socket under it.
long reads = 0;
long CountedReceive(protocol::NetBuffer& net, void* data, std::size_t count, int& code) {
  ++reads;
  return protocol::kSocketStream.Receive(net, data, count, code);
}
const protocol::ByteStream kCountingStream = {CountedReceive, protocol::kSocketStream.Send, nullptr};

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

struct Figures {
  double seconds = 1e30;
  long faults = 0;
  long rows = 0;
  long reads = 0;
  std::size_t payloadBytes = 0;
  std::size_t poolBytes = 0;
};

// Follows a reply payload by payload to its end: the result header, the
// column definitions (and an EOF behind them unless DEPRECATE_EOF), the rows
// and the packet that ends them.
class ReplyEnd {
 public:
  explicit ReplyEnd(std::uint32_t capabilities) : noEof_((capabilities & protocol::kDeprecateEof) != 0) {}
  // Takes the next payload; true when it ended the reply.
  bool Take(const unsigned char* payload, std::size_t length) {
    if (columns_ < 0) {
      columns_ = payload[0];  // fewer than 251 columns
      definitionsLeft_ = columns_ + (noEof_ ? 0 : 1);
      return false;
    }
    if (definitionsLeft_ > 0) {
      --definitionsLeft_;
      return false;
    }
    if (payload[0] == 0xFE && length < 9) return true;
    ++rows_;
    return false;
  }
  long Rows() const { return rows_; }

 private:
  bool noEof_;
  int columns_ = -1;
  int definitionsLeft_ = 0;
  long rows_ = 0;
};

void SendSelect(ClientConnection& c) {
  protocol::DrainInput(c.Net);
  if (protocol::WriteCommand(c.Net, protocol::kQueryCommand, bench::kSelect,
                             std::strlen(bench::kSelect)) != 0) {
    bench::Fail("cannot send");
  }
}

// The engine: Query and StoreResult; its reads counted when Count (through
// the counting stream, over a connection in the clear).
Figures Engine(ClientConnection& c, bool count = true) {
  Figures f;
  reads = 0;
  if (count) c.Net.Stream = &kCountingStream;
  const long faults = MinorFaults();
  const auto start = Clock::now();
  if (protocol::Query(&c, bench::kSelect) != 0) bench::Fail(c.Net.LastError);
  protocol::ResultSet* r = protocol::StoreResult(&c);
  const auto end = Clock::now();
  f.faults = MinorFaults() - faults;
  if (count) c.Net.Stream = nullptr;
  if (r == nullptr) bench::Fail(c.Net.LastError);
  f.seconds = std::chrono::duration<double>(end - start).count();
  f.rows = r->RowCount;
  f.reads = reads;
  f.poolBytes = protocol::ResultPoolBytes(r);
  protocol::FreeResult(r);
  return f;
}

// The packet layer alone: the same packets, read and dropped.
Figures PacketLayer(ClientConnection& c) {
  Figures f;
  const auto start = Clock::now();
  SendSelect(c);
  ReplyEnd end(c.Capabilities);
  for (;;) {
    const long n = protocol::ReceivePacket(c.Net);
    if (n <= 0) bench::Fail("packet layer: read failed");
    f.payloadBytes += static_cast<std::size_t>(n);
    if (end.Take(c.Net.Buffer, static_cast<std::size_t>(n))) break;
  }
  f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  f.rows = end.Rows();
  return f;
}

// The floor: the reply's bytes received into one buffer of 256 KB, the
// framing followed only to find the end.
Figures RawFloor(ClientConnection& c) {
  Figures f;
  std::vector<unsigned char> buffer(256 * 1024);
  const auto start = Clock::now();
  SendSelect(c);
  ReplyEnd end(c.Capabilities);
  std::size_t have = 0;  // unread bytes at the start of the buffer
  bool ended = false;
  while (!ended) {
    const ssize_t got = ::recv(c.Net.Socket, buffer.data() + have, buffer.size() - have, 0);
    if (got <= 0) bench::Fail("raw floor: read failed");
    ++f.reads;
    have += static_cast<std::size_t>(got);
    std::size_t at = 0;
    while (!ended && have - at >= 4) {
      const std::size_t length = buffer[at] | buffer[at + 1] << 8 | buffer[at + 2] << 16;
      if (have - at < 4 + length) break;
      ended = end.Take(buffer.data() + at + 4, length);
      f.payloadBytes += length;
      at += 4 + length;
    }
    std::memmove(buffer.data(), buffer.data() + at, have - at);
    have -= at;
    if (have == buffer.size()) buffer.resize(buffer.size() * 2);
  }
  f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  f.rows = end.Rows();
  return f;
}

template <typename Timed>
void Best(Figures& best, Timed timed) {
  Figures f = timed();
  if (f.seconds < best.seconds) best = f;
}

// The figures of one server.
void Measure(const bench::Server& server) {
  ClientConnection c;
  bench::Connect(c, server.Port, false);
  bench::CreateTable(c);

  // Warm the server's caches, then alternate the loops. First with the
  // memory of each result coming fresh from the system (the C library hands
  // a freed result back to it); then with the C library keeping freed
  // memory.
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  Engine(c);
  Figures fresh, kept, packets, raw, tls;
  for (int round = 0; round < kRounds; ++round) {
    Best(fresh, [&] { return Engine(c); });
    Best(raw, [&] { return RawFloor(c); });
    Best(packets, [&] { return PacketLayer(c); });
  }
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  Engine(c);
  for (int round = 0; round < kRounds; ++round) {
    Best(kept, [&] { return Engine(c); });
    Best(raw, [&] { return RawFloor(c); });
  }
  const bool protocol41 = (c.Capabilities & protocol::kProtocol41) != 0;
  protocol::Close(&c);

  ClientConnection encrypted;
  bench::Connect(encrypted, server.Port, true);
  const bool overTls = protocol::UsesTls(encrypted.Net);
  Engine(encrypted, false);
  for (int round = 0; round < kRounds; ++round) Best(tls, [&] { return Engine(encrypted, false); });
  protocol::Close(&encrypted);

  const double rows = static_cast<double>(raw.rows);
  std::printf("%s: Query + StoreResult of %ld rows x %d short text columns over TCP, %s protocol "
              "(best of %d)\n",
              bench::Describe(server).c_str(), fresh.rows, bench::kColumns,
              protocol41 ? "4.1" : "classic", kRounds);
  std::printf("  payload received                %8.1f MB (%.1f bytes per row)\n",
              static_cast<double>(raw.payloadBytes) / 1e6,
              static_cast<double>(raw.payloadBytes) / rows);
  std::printf("  floor: recv loop into a buffer  %8.0f rows/s  (%.3f s, %ld reads)\n", rows / raw.seconds,
              raw.seconds, raw.reads);
  std::printf("  packet layer alone              %8.0f rows/s  (%.3f s)\n", rows / packets.seconds,
              packets.seconds);
  std::printf("  engine, fresh memory            %8.0f rows/s  (%.3f s, %ld reads, %ld page faults)\n",
              rows / fresh.seconds, fresh.seconds, fresh.reads, fresh.faults);
  std::printf("  engine, memory reused           %8.0f rows/s  (%.3f s, %ld reads, %ld page faults)\n",
              rows / kept.seconds, kept.seconds, kept.reads, kept.faults);
  std::printf("  engine / floor, fresh memory    %8.2f   (target: at most 2.0)\n",
              fresh.seconds / raw.seconds);
  std::printf("  engine / floor, memory reused   %8.2f   (target: at most 1.5)\n",
              kept.seconds / raw.seconds);
  std::printf("  pool bytes of the result        %8.1f MB (%.2f per payload byte)\n",
              static_cast<double>(fresh.poolBytes) / 1e6,
              static_cast<double>(fresh.poolBytes) / static_cast<double>(raw.payloadBytes));
  if (overTls) {
    std::printf("  engine over TLS, memory reused  %8.0f rows/s  (%.3f s, %.2f of the engine in the clear)\n",
                rows / tls.seconds, tls.seconds, tls.seconds / kept.seconds);
  } else {
    std::printf("  engine over TLS                 the server offers no TLS\n");
  }
}

}  // namespace

int main() {
  for (const bench::Server& server : bench::Servers()) Measure(server);
  return 0;
}
