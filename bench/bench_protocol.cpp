// How fast the engine reads a large result, and how much memory the stored
// rows take. Prints figures; asserts nothing.
//
// Against the sandbox server of scripts/bench (DOV_TEST_MODERN_DIR, else
// DOV_TEST_LEGACY_DIR): creates dov_bench.t, 100,000 rows of 17 short text
// columns (1 to 32 characters), unless it is there already, then times
//   - Query + StoreResult of the whole table (the engine), and
//   - the floor: the same statement, whose reply is only read packet by
//     packet with the same packet layer, nothing parsed or kept,
// and shows the pool bytes of the stored result per payload byte received.
// A second floor reads the reply's bytes in large pieces with no framing at
// all, for comparison.
#include "protocol/packet.h"
#include "protocol/protocol.h"
#include "protocol/transport.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using protocol::ClientConnection;

constexpr int kRows = 100000;
constexpr int kColumns = 17;
constexpr int kRounds = 5;
const char* const kSelect = "select * from dov_bench.t";

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_protocol: %s\n", what.c_str());
  std::exit(1);
}

std::string ReadLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

void Run(ClientConnection& c, const std::string& sql) {
  if (protocol::Query(&c, sql.c_str()) != 0) Fail(sql + ": " + c.Net.LastError);
  if (c.Status == protocol::ResultPending) protocol::FreeResult(protocol::StoreResult(&c));
}

long CountRows(ClientConnection& c) {
  if (protocol::Query(&c, "select count(*) from dov_bench.t") != 0) return -1;
  protocol::ResultSet* r = protocol::StoreResult(&c);
  if (r == nullptr) return -1;
  char** row = protocol::FetchRow(r);
  long n = row != nullptr && row[0] != nullptr ? std::atol(row[0]) : -1;
  protocol::FreeResult(r);
  return n;
}

void CreateTable(ClientConnection& c) {
  Run(c, "create database if not exists dov_bench");
  if (CountRows(c) == kRows) return;
  Run(c, "drop table if exists dov_bench.t");
  std::string create = "create table dov_bench.t (";
  std::string select = "insert into dov_bench.t select ";
  for (int k = 1; k <= kColumns; ++k) {
    const std::string n = std::to_string(k);
    create += (k > 1 ? ", c" : "c") + n + " varchar(32) not null";
    // 1 to 32 characters, varying by row and column.
    select += (k > 1 ? ", " : "") + std::string("substr(concat(md5(seq * 17 + ") + n +
              "), md5(seq)), 1, 1 + (seq * 7 + " + n + " * 5) % 32)";
  }
  create += ") engine=Aria";
  select += " from seq_1_to_" + std::to_string(kRows);
  Run(c, create);
  if (protocol::SelectDb(&c, "dov_bench") != 0) Fail(c.Net.LastError);
  Run(c, select);
  if (CountRows(c) != kRows) Fail("the table was not filled");
}

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

struct Figures {
  double seconds = 1e30;
  long faults = 0;
  long rows = 0;
  std::size_t payloadBytes = 0;
  std::size_t rowPayloadBytes = 0;
  std::size_t poolBytes = 0;
};

// The engine: Query and StoreResult.
Figures Engine(ClientConnection& c) {
  Figures f;
  const long faults = MinorFaults();
  const auto start = Clock::now();
  if (protocol::Query(&c, kSelect) != 0) Fail(c.Net.LastError);
  protocol::ResultSet* r = protocol::StoreResult(&c);
  const auto end = Clock::now();
  f.faults = MinorFaults() - faults;
  if (r == nullptr) Fail(c.Net.LastError);
  f.seconds = std::chrono::duration<double>(end - start).count();
  f.rows = r->RowCount;
  f.poolBytes = protocol::ResultPoolBytes(r);
  protocol::FreeResult(r);
  return f;
}

// The floor: the same packets, read with the packet layer and dropped.
Figures PacketFloor(ClientConnection& c) {
  Figures f;
  const auto start = Clock::now();
  protocol::DrainInput(c.Net);
  if (protocol::WriteCommand(c.Net, protocol::kQueryCommand, kSelect, std::strlen(kSelect)) != 0) {
    Fail("cannot send");
  }
  int endMarkers = 0;
  bool inRows = false;
  while (endMarkers < 2) {
    const long n = protocol::ReceivePacket(c.Net);
    if (n <= 0) Fail("packet floor: read failed");
    f.payloadBytes += static_cast<std::size_t>(n);
    if (n == 1 && c.Net.Buffer[0] == 0xFE) {
      ++endMarkers;
      inRows = true;
      continue;
    }
    if (inRows) {
      f.rowPayloadBytes += static_cast<std::size_t>(n);
      ++f.rows;
    }
  }
  f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return f;
}

// Below the floor: the reply's bytes in pieces of up to 256 KB, framing
// followed only to find the end.
Figures RawFloor(ClientConnection& c) {
  Figures f;
  std::vector<unsigned char> buffer(256 * 1024);
  const auto start = Clock::now();
  protocol::DrainInput(c.Net);
  if (protocol::WriteCommand(c.Net, protocol::kQueryCommand, kSelect, std::strlen(kSelect)) != 0) {
    Fail("cannot send");
  }
  std::size_t have = 0;  // unread bytes at the start of Buffer
  int endMarkers = 0;
  while (endMarkers < 2) {
    const ssize_t got = ::recv(c.Net.Socket, buffer.data() + have, buffer.size() - have, 0);
    if (got <= 0) Fail("raw floor: read failed");
    have += static_cast<std::size_t>(got);
    std::size_t at = 0;
    while (endMarkers < 2 && have - at >= 4) {
      const std::size_t length = buffer[at] | buffer[at + 1] << 8 | buffer[at + 2] << 16;
      if (have - at < 4 + length) break;
      if (length == 1 && buffer[at + 4] == 0xFE) ++endMarkers;
      f.payloadBytes += length;
      at += 4 + length;
    }
    std::copy(buffer.begin() + static_cast<long>(at), buffer.begin() + static_cast<long>(have),
              buffer.begin());
    have -= at;
    if (have == buffer.size()) buffer.resize(buffer.size() * 2);
  }
  f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return f;
}

template <typename Measure>
void Best(Figures& best, Measure measure) {
  Figures f = measure();
  if (f.seconds < best.seconds) best = f;
}

}  // namespace

int main() {
  std::string dir;
  for (const char* variable : {"DOV_TEST_MODERN_DIR", "DOV_TEST_LEGACY_DIR"}) {
    const char* v = std::getenv(variable);
    if (v != nullptr && *v != '\0') {
      dir = v;
      break;
    }
  }
  if (dir.empty()) Fail("no sandbox server: run it through scripts/bench");
  const int port = std::atoi(ReadLine(dir + "/port").c_str());

  ClientConnection c;
  if (protocol::RealConnect(&c, "127.0.0.1", "dov", "", static_cast<std::uint32_t>(port), nullptr,
                            0) == nullptr) {
    Fail(std::string("cannot connect: ") + c.Net.LastError);
  }
  CreateTable(c);

  // Warm the server's caches, then alternate the loops. First with the
  // memory of each result coming fresh from the system (the C library hands
  // a freed result back to it), as for the first load of a run; then with
  // the C library keeping freed memory, as for loads that follow a freed
  // result of the same size.
  Engine(c);
  Figures cold, warm, packets, raw;
  for (int round = 0; round < kRounds; ++round) {
    Best(cold, [&] { return Engine(c); });
    Best(packets, [&] { return PacketFloor(c); });
    Best(raw, [&] { return RawFloor(c); });
  }
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  Engine(c);
  for (int round = 0; round < kRounds; ++round) {
    Best(warm, [&] { return Engine(c); });
    Best(packets, [&] { return PacketFloor(c); });
  }
  protocol::Close(&c);

  const double rows = static_cast<double>(packets.rows);
  const double rowBytes = static_cast<double>(packets.rowPayloadBytes);
  std::printf("Query + StoreResult of %ld rows x %d short text columns over TCP (best of %d)\n",
              cold.rows, kColumns, kRounds);
  std::printf("  payload received                %8.1f MB (%.1f bytes per row)\n",
              static_cast<double>(packets.payloadBytes) / 1e6, rowBytes / rows);
  std::printf("  floor: packets read only        %8.0f rows/s  (%.3f s)\n", rows / packets.seconds,
              packets.seconds);
  std::printf("  engine, fresh memory            %8.0f rows/s  (%.3f s, %ld page faults)\n",
              rows / cold.seconds, cold.seconds, cold.faults);
  std::printf("  engine, memory kept by malloc   %8.0f rows/s  (%.3f s, %ld page faults)\n",
              rows / warm.seconds, warm.seconds, warm.faults);
  std::printf("  engine / floor, fresh memory    %8.2f   (target: at most 1.30)\n",
              cold.seconds / packets.seconds);
  std::printf("  engine / floor, memory kept     %8.2f   (target: at most 1.30)\n",
              warm.seconds / packets.seconds);
  std::printf("  raw bytes, no packet framing    %8.0f rows/s  (%.3f s)\n", rows / raw.seconds,
              raw.seconds);
  std::printf("  pool bytes of the result        %8.1f MB\n", static_cast<double>(cold.poolBytes) / 1e6);
  std::printf("  pool bytes per payload byte     %8.2f   (target: at most 1.50)\n",
              static_cast<double>(cold.poolBytes) / static_cast<double>(packets.payloadBytes));
  std::printf("  a row: %zu bytes of value offsets and row node, %.1f bytes of payload\n",
              (kColumns + 1) * sizeof(std::uint32_t) + sizeof(protocol::RowNode), rowBytes / rows);
  return 0;
}
