// The clipboard behind CopyField and PasteText, with stand-ins for the
// desktop's tools (small scripts named wl-copy, xclip, xsel in a folder of
// their own on PATH): which tool is chosen, what it is given and what comes
// back, a failing, missing or hanging tool, and what a tool inherits.
#include "platform/clipboard.h"
#include "platform/clipboard_tools.h"

#include "tests/support/process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace platform {
namespace {

// Sets an environment variable for the test's duration.
class EnvVar {
 public:
  // The name is kept as a pointer, so it must outlive the object; every use here passes a literal.
  // An empty optional means the variable is unset for the scope, as with WAYLAND_DISPLAY below.
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    const char* old = std::getenv(name);
    if (old != nullptr) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // Puts back the value seen at construction, or unsets the variable when there was none. Nested
  // scopes restore in reverse order, so after an inner EnvVar for DISPLAY ends, DISPLAY is unset
  // again.
  ~EnvVar() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // A copy would restore the same variable twice, the second time over a later change.
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Binary mode, so the bytes a tool wrote come back unchanged for the UTF-8 comparisons.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class ClipboardTools : public ::testing::Test {
 protected:
  // Only Emit is hooked: OSC 52 output is collected in emitted_, while copying and pasting run the
  // real tools found on PATH. Each test starts from a reset clipboard.
  void SetUp() override {
    ClipboardHooks hooks;
    hooks.Emit = [this](std::string_view s) { emitted_ += s; };  // the real tools, no terminal
    SetClipboardHooksForTesting(hooks);
    ResetClipboardForTesting();
  }
  void TearDown() override {
    SetClipboardHooksForTesting({});
    ResetClipboardForTesting();
  }
  // A stand-in tool: a shell script named Name with Body.
  std::string Tool(const std::string& name, const std::string& body) {
    // 0755 makes the script executable, so the PATH search finds it. The full path is returned for
    // tests that call RunCopyTool or RunPasteTool directly.
    std::string path = bin_.WriteFile(name, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), 0755);
    return path;
  }
  // Kept apart from bin_, so a tool's output never lands among the programs on PATH.
  std::string Out(const std::string& name) const { return data_.Path() + "/" + name; }

  testsupport::TempDir bin_;
  testsupport::TempDir data_;
  // PATH with the stand-ins first, then the system's folders for what the
  // scripts themselves run.
  std::string ToolPath() const { return bin_.Path() + ":/usr/bin:/bin"; }

  std::string emitted_;
};

// The leading /nonexistent shows that a missing folder on PATH is skipped.
TEST_F(ClipboardTools, ChoosesTheToolByDisplayAndPath) {
  EnvVar path("PATH", "/nonexistent:" + bin_.Path());
  EnvVar wayland("WAYLAND_DISPLAY", std::nullopt);
  EnvVar display("DISPLAY", std::nullopt);
  Tool("xsel", "exit 0");
  // With neither DISPLAY nor WAYLAND_DISPLAY set, no command is chosen, even though xsel is on
  // PATH.
  EXPECT_TRUE(CopyCommand().empty()) << "no display: no tool";
  EXPECT_TRUE(PasteCommand().empty());
  {
    EnvVar x("DISPLAY", ":0");
    ASSERT_EQ(CopyCommand().size(), 3u);
    EXPECT_EQ(CopyCommand()[0], bin_.Path() + "/xsel");
    Tool("xclip", "exit 0");
    EXPECT_EQ(CopyCommand()[0], bin_.Path() + "/xclip") << "xclip is preferred";
    EXPECT_EQ(PasteCommand().back(), "-out");
    // Wayland alone does not pick wl-copy; it takes over only once the script exists.
    EnvVar w("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_EQ(CopyCommand()[0], bin_.Path() + "/xclip") << "no wl-copy: X's tool";
    Tool("wl-copy", "exit 0");
    Tool("wl-paste", "exit 0");
    EXPECT_EQ(CopyCommand()[0], bin_.Path() + "/wl-copy");
    EXPECT_EQ(PasteCommand()[0], bin_.Path() + "/wl-paste");
  }
  // DISPLAY is unset again here, yet the lookup still succeeds: FindProgram searches PATH whatever
  // the display.
  EXPECT_EQ(FindProgram("xsel"), bin_.Path() + "/xsel");
  EXPECT_EQ(FindProgram("nothing-by-this-name"), "");
  EXPECT_EQ(FindProgram("../xsel"), "");
}

TEST_F(ClipboardTools, PutHandsUtf8ToTheToolAndTheTerminal) {
  EnvVar path("PATH", ToolPath());
  EnvVar display("DISPLAY", ":0");
  EnvVar wayland("WAYLAND_DISPLAY", std::nullopt);
  EnvVar term("TERM", "xterm");
  // The script exits 3 unless its first three arguments are "-selection clipboard -in", and stores
  // its input in the put file.
  Tool("xclip", "[ \"$1 $2 $3\" = \"-selection clipboard -in\" ] || exit 3\ncat > " + Out("put"));
  PutClipboard("r\xc3\xa9sum\xce\x98");  // e acute, and Greek capital theta
  EXPECT_EQ(ReadWhole(Out("put")), "r\xc3\xa9sum\xce\x98");
  EXPECT_EQ(emitted_, Osc52Sequence("r\xc3\xa9sum\xce\x98"));
}

// With PATH pointing nowhere, no tool runs. The terminal name alone decides whether OSC 52 is
// sent, and the text is still kept in the process.
TEST_F(ClipboardTools, NoOsc52ForTheLinuxConsole) {
  EnvVar path("PATH", "/nonexistent");
  {
    EnvVar term("TERM", "linux");
    PutClipboard("x");
    EXPECT_EQ(emitted_, "");
  }
  EnvVar term("TERM", "xterm-256color");
  PutClipboard("x");
  EXPECT_EQ(emitted_, Osc52Sequence("x"));
  EXPECT_EQ(GetClipboard(), "x");
}

TEST_F(ClipboardTools, GetTakesTheToolsTextAsItIs) {
  EnvVar path("PATH", ToolPath());
  EnvVar display("DISPLAY", ":0");
  EnvVar wayland("WAYLAND_DISPLAY", std::nullopt);
  // The octal escapes make printf write raw UTF-8 bytes, and GetClipboard must return them
  // unchanged.
  Tool("xclip", "printf 'caf\\303\\251 \\342\\202\\254!'");
  EXPECT_EQ(GetClipboard(), "caf\xc3\xa9 \xe2\x82\xac!");
}

TEST_F(ClipboardTools, AFailingOrMissingToolLeavesTheProcessCopy) {
  EnvVar display("DISPLAY", ":0");
  EnvVar wayland("WAYLAND_DISPLAY", std::nullopt);
  {
    EnvVar path("PATH", ToolPath());
    // The tool writes to stderr and exits 1. Neither PutClipboard nor GetClipboard reports it: the
    // process copy answers instead.
    Tool("xclip", "echo 'Error: target STRING not available' >&2; exit 1");
    PutClipboard("kept");  // the tool fails on put too: silent
    EXPECT_EQ(GetClipboard(), "kept");
  }
  {
    EnvVar path("PATH", "/nonexistent");
    PutClipboard("again");
    EXPECT_EQ(GetClipboard(), "again");
  }
}

TEST_F(ClipboardTools, AHangingToolIsKilledWithinTheBound) {
  EnvVar path("PATH", ToolPath());
  // With exec, the sleep takes over the script's own process, so the launched process itself
  // hangs.
  std::string tool = Tool("xclip", "exec sleep 30");
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(RunCopyTool({tool}, "x"));
  EXPECT_FALSE(RunPasteTool({tool}).has_value());
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start)
                .count();
  // Two waits of kClipboardToolWaitMs; far below the helper's 30 seconds.
  EXPECT_LT(ms, 5000);
}

TEST_F(ClipboardTools, ATwoStageToolThatStaysBehindIsNotWaitedFor) {
  EnvVar path("PATH", ToolPath());
  // Like xclip: the first process ends at once, a child keeps serving.
  std::string tool = Tool("xclip", "cat > " + Out("served") + "; (sleep 30 &) ; exit 0");
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(RunCopyTool({tool}, "text"));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start)
                .count();
  EXPECT_LT(ms, 5000);
  EXPECT_EQ(ReadWhole(Out("served")), "text");
}

TEST_F(ClipboardTools, AToolInheritsNoTerminalAndNoDescriptorOfOurs) {
  EnvVar path("PATH", ToolPath());
  // Without O_CLOEXEC the descriptor would pass through exec unless the launcher closes it.
  int fd = open("/dev/null", O_RDONLY);  // without close-on-exec
  ASSERT_GE(fd, 3);
  // The probe prints one word for each thing it inherited. Field 6 of /proc/PID/stat is the
  // session id; when it equals the shell's pid, the tool runs in a session of its own.
  std::string tool = Tool(
      "probe", "[ -e /proc/$$/fd/" + std::to_string(fd) +
                   " ] && echo leaked\n"
                   "[ -t 0 ] && echo stdin-is-a-terminal\n"
                   "(exec 3</dev/tty) 2>/dev/null && echo has-a-controlling-terminal\n"
                   "set -- $(cat /proc/$$/stat)\n"
                   "[ \"$6\" = \"$$\" ] && echo own-session\n"
                   "exit 0");
  std::optional<std::string> out = RunPasteTool({tool}, 2000);
  // Closed only after the run, so the descriptor was open while the tool ran.
  close(fd);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, "own-session\n");
}

// Base64 padding at each length: empty gives an empty payload; one leftover byte gives "=="; two
// give "="; three give none. The four bytes are not valid UTF-8 and are still encoded as plain
// bytes.
TEST_F(ClipboardTools, Osc52IsBase64OfTheText) {
  EXPECT_EQ(Osc52Sequence(""), "\x1b]52;cp;\x07");
  EXPECT_EQ(Osc52Sequence("a"), "\x1b]52;cp;YQ==\x07");
  EXPECT_EQ(Osc52Sequence("ab"), "\x1b]52;cp;YWI=\x07");
  EXPECT_EQ(Osc52Sequence("abc"), "\x1b]52;cp;YWJj\x07");
  EXPECT_EQ(Osc52Sequence("\xff\xfe\xfd\xfc"), "\x1b]52;cp;//79/A==\x07");
}

}  // namespace
}  // namespace platform
