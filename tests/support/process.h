// Running programs as real processes from the tests.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
  int ExitCode = -1;    // the exit code, or 128 + signal number when killed by a signal
  bool TimedOut = false;
  std::string Out;      // everything written to standard output
  std::string Err;      // everything written to standard error
};

// Runs Argv[0] (looked up in PATH) with the other entries as arguments, the
// current environment changed by Env (a value of std::nullopt removes the
// variable), Input fed to its standard input (then closed), in WorkDir when not
// empty. Kills the process after TimeoutSeconds. Standard input, output and
// error are pipes, never a terminal.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::map<std::string, std::optional<std::string>>& env,
                         const std::string& input, const std::string& workDir = "",
                         int timeoutSeconds = 60);

// A fresh folder under /tmp, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  // Writes Content to Path()/Name and returns the full path.
  std::string WriteFile(const std::string& name, const std::string& content) const;

 private:
  std::string path_;
};

// Copies the built dov program into Dir (dov looks for dov.cfg beside itself)
// and returns the copy's path.
std::string CopyProgramTo(const std::string& dir);

// The built dov program.
std::string ProgramPath();

// The whole content of the file at Path (empty when it cannot be read).
std::string ReadFile(const std::string& path);

}  // namespace testsupport
