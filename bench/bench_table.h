// The table the protocol benchmarks read: dov_bench.t on the sandbox server
// of scripts/bench, 100,000 rows of 17 short text columns (1 to 32
// characters), created once and kept.
#pragma once

#include "protocol/protocol.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {

constexpr int kRows = 100000;
constexpr int kColumns = 17;
inline const char* const kSelect = "select * from dov_bench.t";

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "benchmark: %s\n", what.c_str());
  std::exit(1);
}

inline std::string ReadLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The folder of the sandbox server (the modern one, else the legacy one).
inline std::string ServerDir() {
  for (const char* variable : {"DOV_TEST_MODERN_DIR", "DOV_TEST_LEGACY_DIR"}) {
    const char* v = std::getenv(variable);
    if (v != nullptr && *v != '\0') return v;
  }
  Fail("no sandbox server: run it through scripts/bench");
}

inline int ServerPort(const std::string& dir) { return std::atoi(ReadLine(dir + "/port").c_str()); }

// Logs in as the sandbox's account over TCP.
inline void Connect(protocol::ClientConnection& c, int port) {
  if (protocol::RealConnect(&c, "127.0.0.1", "dov", "", static_cast<std::uint32_t>(port), nullptr,
                            0) == nullptr) {
    Fail(std::string("cannot connect: ") + c.Net.LastError);
  }
}

inline void Run(protocol::ClientConnection& c, const std::string& sql) {
  if (protocol::Query(&c, sql.c_str()) != 0) Fail(sql + ": " + c.Net.LastError);
  if (c.Status == protocol::ResultPending) protocol::FreeResult(protocol::StoreResult(&c));
}

inline long CountRows(protocol::ClientConnection& c) {
  if (protocol::Query(&c, "select count(*) from dov_bench.t") != 0) return -1;
  protocol::ResultSet* r = protocol::StoreResult(&c);
  if (r == nullptr) return -1;
  char** row = protocol::FetchRow(r);
  long n = row != nullptr && row[0] != nullptr ? std::atol(row[0]) : -1;
  protocol::FreeResult(r);
  return n;
}

// Creates and fills the table unless it is there with all its rows.
inline void CreateTable(protocol::ClientConnection& c) {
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

}  // namespace bench
