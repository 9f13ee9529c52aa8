// Process-wide connection defaults and what the engine reads from the
// environment: the default port and local socket path (settled once, by the
// first connection of the process), the password and host when none is
// given, and the login name sent when the user is empty.
#pragma once

#include <cstdint>
#include <string>

namespace protocol {

// Where Debian's server packages put the local socket.
constexpr const char* kBuiltinSocketPath = "/run/mysqld/mysqld.sock";
constexpr std::uint32_t kBuiltinPort = 3306;

// Longest environment value taken; a longer one is cut.
constexpr std::size_t kMaxEnvironmentText = 255;
// Longest login name taken from the environment.
constexpr std::size_t kMaxDefaultUserName = 16;

// Runs once per process, on the first call: starts the socket library and
// settles the default port (3306, else the services entry "mysql"/"tcp",
// else MYSQL_TCP_PORT when set and not empty) and the default socket path
// (kBuiltinSocketPath, or MYSQL_UNIX_PORT when set and not empty). Later
// calls do nothing.
void FirstTimeSetup();

// The defaults settled by FirstTimeSetup (which must have run).
std::uint32_t DefaultPort();
const char* DefaultSocketPath();

// Text as a port number: leading blanks, an optional sign, then decimal
// digits or '$' and hexadecimal digits, to the end of the text. 0 when the
// text has another form or the value does not fit a signed 32-bit number.
std::int32_t ParsePort(const char* text);

// The value of environment variable Name cut to 255 characters, or false
// when it is not set.
bool EnvironmentText(const char* name, std::string& value);

// The login name sent for an empty user: USER, else LOGNAME, else LOGIN,
// else "ODCB"; looked up once and kept for the process. Writes at most 16
// characters and a terminator into Destination (17 bytes or more).
void DefaultUserName(char* destination);

// The process's copy of MYSQL_PWD (empty when unset), read again at every
// call. Valid until the next call.
const char* PasswordFromEnvironment();

}  // namespace protocol
