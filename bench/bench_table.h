// The table the protocol benchmarks read: dov_bench.t on each sandbox server
// of scripts/bench (MariaDB 10.11 and MySQL 9), 100,000 rows of 17 short
// text columns (1 to 32 characters), created once and kept.
#pragma once

#include "protocol/protocol.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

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

// A sandbox server to measure against.
struct Server {
  std::string Flavour;  // "modern", "legacy" or "mysql9"
  std::string Dir;
  int Port = 0;
};

// The sandbox servers the benchmarks run on: the modern one (else the legacy
// one), and MySQL 9 when scripts/bench started it.
inline std::vector<Server> Servers() {
  std::vector<Server> servers;
  for (const char* variable : {"DOV_TEST_MODERN_DIR", "DOV_TEST_LEGACY_DIR", "DOV_TEST_MYSQL9_DIR"}) {
    const char* v = std::getenv(variable);
    if (v == nullptr || *v == '\0') continue;
    Server s{ReadLine(std::string(v) + "/flavour"), v, std::atoi(ReadLine(std::string(v) + "/port").c_str())};
    if (s.Flavour == "legacy" && !servers.empty()) continue;
    servers.push_back(s);
  }
  if (servers.empty()) Fail("no sandbox server: run it through scripts/bench");
  return servers;
}

// What a server is called in the figures.
inline std::string Describe(const Server& server) {
  return server.Flavour == "mysql9" ? "MySQL 9" : "MariaDB 10.11";
}

// Logs in as the sandbox's account over TCP, with TLS when Tls (and the
// server offers it), else in the clear. The options outlive the connection.
inline void Connect(protocol::ClientConnection& c, int port, bool tls) {
  static protocol::SecurityOptions encrypted, clear;
  encrypted.Tls = protocol::TlsMode::Preferred;
  clear.Tls = protocol::TlsMode::Disabled;
  if (protocol::RealConnect(&c, "127.0.0.1", "dov", "", static_cast<std::uint32_t>(port), nullptr,
                            0, tls ? &encrypted : &clear) == nullptr) {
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

// Creates and fills the table unless it is there with all its rows. MariaDB
// counts the rows with its sequence engine, MySQL with a recursive query.
inline void CreateTable(protocol::ClientConnection& c) {
  Run(c, "create database if not exists dov_bench");
  if (CountRows(c) == kRows) return;
  const bool mariadb = std::string(c.ServerVersion).find("MariaDB") != std::string::npos;
  Run(c, "drop table if exists dov_bench.t");
  std::string create = "create table dov_bench.t (";
  std::string select = "insert into dov_bench.t select ";
  for (int k = 1; k <= kColumns; ++k) {
    const std::string n = std::to_string(k);
    create += (k > 1 ? ", c" : "c") + n + " varchar(32) not null";
    // 1 to 32 characters, varying by row and column.
    // MySQL 9 has no md5(): sha2() there.
    const std::string hash = mariadb ? "md5(" : "sha2(";
    const std::string tail = mariadb ? ")" : ", 256)";
    select += (k > 1 ? ", " : "") + std::string("substr(concat(") + hash + "seq * 17 + " + n + tail +
              ", " + hash + "seq" + tail + "), 1, 1 + (seq * 7 + " + n + " * 5) % 32)";
  }
  create += mariadb ? ") engine=Aria" : ") engine=InnoDB";
  if (mariadb) {
    select += " from seq_1_to_" + std::to_string(kRows);
  } else {
    Run(c, "set session cte_max_recursion_depth = " + std::to_string(kRows));
    select = "insert into dov_bench.t with recursive s (seq) as (select 1 union all select seq + 1 "
             "from s where seq < " + std::to_string(kRows) + ") " + select.substr(select.find("select ")) +
             " from s";
  }
  Run(c, create);
  if (protocol::SelectDb(&c, "dov_bench") != 0) Fail(c.Net.LastError);
  Run(c, select);
  if (CountRows(c) != kRows) Fail("the table was not filled");
}

}  // namespace bench
