// Where dov.cfg is found when no file is named on the command line. In this
// order: beside the program itself (so that a copy of dov keeps its own
// settings), in the user's configuration folder ($XDG_CONFIG_HOME/dov, else
// ~/.config/dov), in the system's folder (/etc/dov, set when building).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

// The configuration file's name in every place.
inline constexpr const char* kConfigFileName = "dov.cfg";

struct ConfigPlaces {
  std::string ExecutableDir;                 // with its trailing '/'; empty: the current folder
  std::optional<std::string> XdgConfigHome;  // $XDG_CONFIG_HOME
  std::optional<std::string> Home;           // $HOME
  std::string SystemDir;                     // without a trailing '/'
};

// The places of the running program (its folder from /proc/self/exe, the
// environment) with SystemDir as the system's folder.
ConfigPlaces PlacesOfThisProgram(const std::string& systemDir);

// The files looked for, in order. $XDG_CONFIG_HOME counts when it is an
// absolute path; else ~/.config when $HOME is set and not empty; else the
// user's folder is left out.
std::vector<std::string> ConfigCandidates(const ConfigPlaces& places);

// The first candidate that is there. A file that is there but cannot be
// read (or a folder in its place) is found, so that the reader names it in
// its error. When none is there: the first candidate, beside the program.
std::string FindConfigFile(const ConfigPlaces& places);

}  // namespace app
