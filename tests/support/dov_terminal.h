// The real dov program in a real terminal (tmux), against a sandbox server.
#pragma once

#include "tests/support/process.h"
#include "tests/support/sandbox.h"
#include "tests/support/tmux.h"

#include <memory>
#include <string>

namespace testsupport {

struct DovTerminalOptions {
  // How dov reaches the server: "localhost" (its Unix socket, through
  // MYSQL_UNIX_PORT) or "127.0.0.1" (TCP, through MYSQL_TCP_PORT).
  std::string Host = "localhost";
  // More lines for dov.cfg (colours, USERPRIV, ...), after MYHOST, MYUSER
  // and MYPASSWORD.
  std::string ExtraConfig;
  // When not empty, the whole dov.cfg instead of the generated one.
  std::string WholeConfig;
  int Width = 80;
  int Height = 25;
  // Wait until the main list shows ("Press F1 for help" on the last row).
  bool WaitForMainScreen = true;
  // When not empty, a command line for sh run in dov's folder instead of
  // dov alone, for what the shell does around it; the program is "$DOV".
  std::string Shell;
  // Record every byte dov writes to the terminal (see TmuxOptions).
  bool RecordOutput = false;
};

// Copies dov into a fresh folder with its dov.cfg and starts it in tmux.
// The destructor ends the terminal (and so dov) and removes the folder.
class DovTerminal {
 public:
  DovTerminal(const Sandbox& server, const DovTerminalOptions& options = {});
  TmuxSession& Term() { return *term_; }
  const std::string& Folder() const { return dir_.Path(); }
  // The program's exit status once it has ended.
  std::optional<int> WaitExit(int timeoutMs = 10000) const { return term_->WaitExit(timeoutMs); }
  // With RecordOutput: what dov wrote to the terminal so far.
  std::string Output() const;

 private:
  TempDir dir_;
  std::unique_ptr<TmuxSession> term_;
};

}  // namespace testsupport
