// What every connection does right after it has logged in, the first time
// and after every reconnection: it names the character set in which
// statements and results travel, and learns how the server reads string
// literals.
#pragma once

#include <cstdint>

namespace protocol {

struct ClientConnection;

// The version a server's version text names, as major * 10000 + minor * 100
// + release, from its leading digits: "5.5.5-10.11.6-MariaDB" is 50505,
// "4.0.27-log" 40027. 0 when the text does not start with a number.
std::uint32_t VersionNumber(const char* version);

// The first versions that know SET NAMES, and the character set utf8mb4.
constexpr std::uint32_t kFirstVersionWithCharsets = 40100;
constexpr std::uint32_t kFirstVersionWithUtf8mb4 = 50503;

// Precondition: Connection has just logged in; no result is pending.
// Servers of 5.5.3 or newer get "SET NAMES utf8mb4", 4.1 to 5.5.2 "SET NAMES
// utf8", and both are asked for @@sql_mode, which sets NoBackslashEscapes;
// an older server gets nothing (NoBackslashEscapes stays false). The
// connection is never reopened meanwhile. AffectedRows, InsertId and Info
// are left as the login left them. False, with the error recorded, when a
// statement fails or its reply cannot be read.
bool SetUpSession(ClientConnection* connection);

// True when a byte of 0x80 or more in a statement may begin a character that
// takes the following byte with it, a quote or a backslash among them: on a
// server older than 4.1 (no SET NAMES) whose default character set is
// multi-byte (big5, ujis, sjis, euc-kr, gb2312, gbk) or not known to be a
// single-byte one. Values must then be plain ASCII to stay what they are.
bool NeedsAsciiValues(const ClientConnection& connection);

}  // namespace protocol
