// Process services: the program's own path, the environment, sleeping.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Full path of the running executable (from /proc/self/exe), or an empty text
// when it cannot be found.
std::string ExecutablePath();

// The folder of the running executable including its trailing "/", or an empty
// text when the executable's path cannot be found.
std::string ExecutableDir();

// The value of an environment variable, or std::nullopt when it is not set.
std::optional<std::string> GetEnv(const char* name);

// Sleeps for Milliseconds (0 returns at once). Interrupted sleeps go on.
void SleepMs(int milliseconds);

// strerror's text for an errno value, with line breaks and runs of blanks
// turned into single blanks.
std::string SystemMessage(int errorCode);

}  // namespace platform
