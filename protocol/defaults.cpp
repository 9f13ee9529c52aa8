/*
 * Keeps the process-wide connection defaults in file-level state. FirstTimeSetup fills in the port
 * and socket path once; DefaultPort and DefaultSocketPath only read them, so before setup they
 * return 0 and an empty text. EnvironmentText is the one way into the environment, used by setup,
 * the user-name lookup and the password lookup.
 */
#include "protocol/defaults.h"

#include "platform/process.h"
#include "platform/socket.h"
#include "protocol/transport.h"

#include <cstring>
#include <limits>

namespace protocol {
namespace {

// The engine is used by one thread; these live for the whole process.
bool setupDone = false;
bool portSet = false;
std::uint32_t defaultPort = 0;
std::string defaultSocketPath;
std::string cachedUserName;
std::string environmentPassword;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void FirstTimeSetup() {
  if (setupDone) return;
  setupDone = true;
  (void)StartSockets();

  if (!portSet) {
    portSet = true;
    defaultPort = kBuiltinPort;
    std::uint16_t service = 0;
    if (platform::LookupServicePort("mysql", "tcp", service)) defaultPort = service;
    std::string text;
    // The environment beats the services entry, which beats 3306. Text that ParsePort rejects,
    // such as "33a6", sets the port to 0.
    if (EnvironmentText("MYSQL_TCP_PORT", text) && !text.empty()) {
      defaultPort = static_cast<std::uint32_t>(ParsePort(text.c_str()));
    }
  }

  if (defaultSocketPath.empty()) {
    defaultSocketPath = kBuiltinSocketPath;
    std::string text;
    if (EnvironmentText("MYSQL_UNIX_PORT", text) && !text.empty()) defaultSocketPath = text;
  }
}

std::uint32_t DefaultPort() { return defaultPort; }

const char* DefaultSocketPath() { return defaultSocketPath.c_str(); }

std::int32_t ParsePort(const char* text) {
  const char* p = text;
  while (*p == ' ') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  int base = 10;
  if (*p == '$') {
    base = 16;
    ++p;
  }
  if (*p == '\0') return 0;
  // The magnitude may reach 2^31 for a negative value.
  const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
  std::int64_t value = 0;
  // Example: "$CEA" is read as hexadecimal 0xCEA, which is 3306; " 3306" gives 3306; "33 06" gives
  // 0 because the inner blank is not a digit.
  for (; *p != '\0'; ++p) {
    int digit = base == 16 ? HexDigit(*p) : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
    if (digit < 0) return 0;
    value = value * base + digit;
    // The limit is checked after every digit. "2147483648" gives 0, while "-2147483648" is
    // accepted and returned as the lowest 32-bit value.
    if (value > limit) return 0;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

bool EnvironmentText(const char* name, std::string& value) {
  std::optional<std::string> found = platform::GetEnv(name);
  if (!found) return false;
  value = std::move(*found);
  if (value.size() > kMaxEnvironmentText) value.resize(kMaxEnvironmentText);
  return true;
}

void DefaultUserName(char* destination) {
  // The first non-empty variable of the three is kept and an empty one is skipped. Once set, the
  // name is never looked up again.
  if (cachedUserName.empty()) {
    for (const char* name : {"USER", "LOGNAME", "LOGIN"}) {
      if (EnvironmentText(name, cachedUserName) && !cachedUserName.empty()) break;
    }
    if (cachedUserName.empty()) cachedUserName = "ODCB";
  }
  std::size_t length = cachedUserName.size();
  if (length > kMaxDefaultUserName) length = kMaxDefaultUserName;
  std::memcpy(destination, cachedUserName.data(), length);
  destination[length] = '\0';
}

const char* PasswordFromEnvironment() {
  // Cleared when the variable is unset, so a value read at an earlier call is not returned.
  if (!EnvironmentText("MYSQL_PWD", environmentPassword)) environmentPassword.clear();
  return environmentPassword.c_str();
}

}  // namespace protocol
