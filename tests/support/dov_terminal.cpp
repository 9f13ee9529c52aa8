/*
 * Starts the copied dov program inside a tmux session that runs from a fresh temporary folder,
 * with a generated or given dov.cfg beside it and the sandbox's socket and port in its
 * environment. The constructor throws when the main screen does not show in time.
 */
#include "tests/support/dov_terminal.h"

#include <sys/stat.h>

#include <stdexcept>

namespace testsupport {

DovTerminal::DovTerminal(const Sandbox& server, const DovTerminalOptions& options) {
  std::string program = CopyProgramTo(dir_.Path());
  std::string cfg = options.WholeConfig;
  if (cfg.empty()) {
    cfg = "MYHOST " + options.Host + "\nMYUSER " + server.User + "\nMYPASSWORD\n" +
          options.ExtraConfig + "\n";
  }
  std::string cfgPath = dir_.WriteFile("dov.cfg", cfg);
  // The config file is limited to owner read and write (0600) before dov is started.
  chmod(cfgPath.c_str(), 0600);

  TmuxOptions t;
  t.Width = options.Width;
  t.Height = options.Height;
  t.WorkDir = dir_.Path();
  // Both variables are always set, whatever Options.Host says, so dov's host setting alone decides
  // between the socket and TCP.
  t.Env["MYSQL_UNIX_PORT"] = server.Socket;
  t.Env["MYSQL_TCP_PORT"] = std::to_string(server.Port);
  t.Env["DOV"] = program;
  if (options.RecordOutput) t.OutputLog = dir_.Path() + "/output";
  // With Shell set, sh runs that line instead and finds the program through $DOV.
  term_ = std::make_unique<TmuxSession>(options.Shell.empty() ? "exec " + program : options.Shell, t);
  if (options.WaitForMainScreen &&
      !term_->WaitForText("Press F1 for help", 15000)) {
    throw std::runtime_error("dov did not show its main screen:\n" + term_->Capture());
  }
}

std::string DovTerminal::Output() const { return ReadFile(dir_.Path() + "/output"); }

}  // namespace testsupport
