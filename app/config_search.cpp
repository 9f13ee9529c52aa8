#include "app/config_search.h"

#include "platform/process.h"

#include <sys/stat.h>

#include <cerrno>

namespace app {
namespace {

// Something is at Path, or at least may be (a folder on the way that we
// may not search): everything but "no such file".
bool IsThere(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return true;
  return errno != ENOENT && errno != ENOTDIR;
}

std::string InFolder(std::string folder, const std::string& name) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + name;
}

}  // namespace

ConfigPlaces PlacesOfThisProgram(const std::string& systemDir) {
  ConfigPlaces places;
  places.ExecutableDir = platform::ExecutableDir();
  places.XdgConfigHome = platform::GetEnv("XDG_CONFIG_HOME");
  places.Home = platform::GetEnv("HOME");
  places.SystemDir = systemDir;
  return places;
}

std::vector<std::string> ConfigCandidates(const ConfigPlaces& places) {
  std::vector<std::string> files;
  files.push_back(places.ExecutableDir + kConfigFileName);
  // A relative $XDG_CONFIG_HOME is to be ignored (XDG Base Directory).
  if (places.XdgConfigHome && !places.XdgConfigHome->empty() && places.XdgConfigHome->front() == '/') {
    files.push_back(InFolder(*places.XdgConfigHome, std::string("dov/") + kConfigFileName));
  } else if (places.Home && !places.Home->empty()) {
    files.push_back(InFolder(*places.Home, std::string(".config/dov/") + kConfigFileName));
  }
  if (!places.SystemDir.empty()) files.push_back(InFolder(places.SystemDir, kConfigFileName));
  return files;
}

std::string FindConfigFile(const ConfigPlaces& places) {
  std::vector<std::string> files = ConfigCandidates(places);
  for (const std::string& f : files) {
    if (IsThere(f)) return f;
  }
  return files.front();
}

}  // namespace app
