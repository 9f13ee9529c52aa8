// The command line: the options dov takes and the texts of --help and
// --version. Parsing only; main acts on the result before the terminal is
// touched.
#pragma once

#include <string>
#include <vector>

namespace app {

// The exit code of a wrong command line.
inline constexpr int kExitUsage = 2;

struct CommandLine {
  enum class Action { Run, Help, Version, Error };
  Action What = Action::Run;
  std::string ConfigFile;  // -c FILE / --config FILE; empty: dov.cfg is looked for
  std::string Error;       // with Action::Error: what is wrong, one line
};

// Args are the arguments after the program's name:
//   -c FILE, --config FILE, --config=FILE   the configuration file
//   -h, --help                              Action::Help
//   -V, --version                           Action::Version
// Read from the left; the first --help or --version decides. Anything else
// (an unknown option, an argument that is no option, a missing or empty
// FILE) is Action::Error.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// "usage: dov [-c FILE] [-h] [-V]" and a line break.
std::string UsageText();

// The text of --help: usage, options, where dov.cfg is looked for (the
// system folder SystemConfigDir last) and its keys, the keys of the screens,
// the environment, the exit codes.
std::string HelpText(const std::string& systemConfigDir);

// The text of --version: "dov VERSION (built DATE)" and a line break.
std::string VersionText();

}  // namespace app
