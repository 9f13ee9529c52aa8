// Driving a program in a real terminal: a private tmux server with one
// detached session, keys sent as a user would type them, the screen read
// back with or without colours.
//
// Works with no terminal of its own (CI). Each session has its own server
// (tmux -L <unique name> -f /dev/null), UTF-8, no status line (the pane is
// the whole Width x Height), remain-on-exit on so that the screen can be
// read after the program ends. The destructor kills the server.
//
// The command runs in a shell of its own, under a shell that records its
// exit status for WaitExit (tmux's own #{pane_dead_status} is not always
// set). Both shells survive Ctrl-C and Ctrl-\ (a trap, not an ignore: the
// programs they start get the signals as usual).
//
// The programs under test discard type-ahead: send one key, wait until the
// screen shows its effect (WaitFor / WaitStable), then send the next.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct TmuxOptions {
  int Width = 80;
  int Height = 25;
  std::map<std::string, std::string> Env;  // added to the command's environment
  std::string WorkDir;                     // empty: the current folder
  // When not empty: every byte the command writes to the terminal is
  // appended to this file as it was written (PipeOutput), from the
  // command's first byte on (it starts only once the pipe is there).
  std::string OutputLog;
  // tmux keeps what the command sends with OSC 52 as a paste buffer
  // (set-clipboard on); by default it ignores it.
  bool TakeClipboard = false;
};

class TmuxSession {
 public:
  // Starts Command (a shell command line, run by sh -c) in a new session.
  // Throws std::runtime_error when tmux cannot start it.
  explicit TmuxSession(const std::string& command, const TmuxOptions& options = {});
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys by tmux name ("Enter", "C-t", "M-x", "F1", "IC", "S-IC", "BSpace").
  void SendKeys(const std::vector<std::string>& keys);
  void SendKeys(const std::string& key) { SendKeys(std::vector<std::string>{key}); }
  // Text typed literally (UTF-8).
  void SendLiteral(const std::string& text);
  // Raw bytes, as the terminal would send them (send-keys -H).
  void SendBytes(const std::string& bytes);
  // Pastes Text as the terminal would (bracketed when the program asked).
  void Paste(const std::string& text);
  // Gives the window (and so the pane) the size Width x Height, as dragging
  // the terminal's edge would: the program gets SIGWINCH.
  void Resize(int width, int height);

  // The pane's screen, rows joined by "\n" (trailing blanks of a row kept
  // only with Colours). With Colours, SGR sequences show the attributes.
  std::string Capture(bool colours = false) const;
  std::vector<std::string> CaptureLines(bool colours = false) const;

  // Polls the screen until Predicate holds; false after TimeoutMs.
  bool WaitFor(const std::function<bool(const std::string&)>& predicate, int timeoutMs = 5000,
               bool colours = false) const;
  bool WaitForText(const std::string& text, int timeoutMs = 5000) const;
  // Waits until two captures QuietMs apart agree (with colours) and returns
  // the last one.
  std::string WaitStable(int quietMs = 80, int timeoutMs = 5000) const;
  // Waits until the program has ended; its exit status (128 + the signal
  // number when a signal ended it), or nothing after TimeoutMs.
  std::optional<int> WaitExit(int timeoutMs = 10000) const;

  // Appends every byte the program writes to the terminal from now on to
  // the file at Path (tmux pipe-pane).
  void PipeOutput(const std::string& path);

  // A tmux format expanded for the pane ("#{cursor_x}", "#{cursor_flag}").
  std::string Format(const std::string& format) const;

  // Runs a tmux command against this server; its standard output.
  std::string Tmux(const std::vector<std::string>& args) const;

 private:
  std::string socket_;
  std::string target_;
  std::string dir_;  // a private folder for the exit status
};

// One cell of a coloured capture: its text (UTF-8), its SGR colours and
// whether it is in reverse video. Colours are ANSI numbers: 30-37 / 90-97
// foreground, 40-47 / 100-107 background, -1 for the terminal's default.
struct CapturedCell {
  std::string Text;
  int Fg = -1;
  int Bg = -1;
  bool Reverse = false;
};

// Splits Capture(true) into rows of cells. tmux carries the colours over
// from one row to the next (a row starts with no SGR when its colours are
// those the row before ended in), so rows are parsed in order.
std::vector<std::vector<CapturedCell>> ParseColouredScreen(const std::string& capture);

// One row of Capture(true) on its own, starting from the terminal's default
// colours: right for line output and for rows after a row that ended in
// default colours; for full-screen rows use ParseColouredScreen.
std::vector<CapturedCell> ParseColouredRow(const std::string& row);

// What a program wrote to the terminal (TmuxOptions::OutputLog) about
// xterm's "meta sends escape": the setting saved, switched on and restored,
// Times times in a row. Empty when that holds, else what is wrong.
std::string MetaEscapeProblem(const std::string& output, int times);

// The SGR colour numbers of a PC attribute (see the console's writer):
// foreground 30+ / 90+ and background 40+ / 100+.
int AnsiForeground(int attr);
int AnsiBackground(int attr);

}  // namespace testsupport
