// The desktop's clipboard programs (wl-copy / wl-paste, xclip, xsel), run as
// short-lived helpers with a bounded wait.
//
// A helper never sees the terminal: it runs in a session of its own (no
// controlling terminal), with standard input from a pipe or /dev/null,
// standard output to a pipe or /dev/null, standard error to /dev/null and
// no other descriptor of ours. A helper that is missing, fails or does not
// finish in time counts as absent; nothing is reported.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The longest a helper may take, in milliseconds, before it is killed.
constexpr int kClipboardToolWaitMs = 250;

// The most of a helper's output that is read (the rest is dropped).
constexpr std::size_t kClipboardToolMaxOutput = 65536;

// The full path of Name in the folders of PATH, or an empty text.
std::string FindProgram(std::string_view name);

// The helper for this session, chosen from WAYLAND_DISPLAY, DISPLAY and
// PATH: wl-copy / wl-paste under Wayland, else xclip or else xsel under X.
// A whole command line, program path first; empty when there is no display
// or no tool.
std::vector<std::string> CopyCommand();
std::vector<std::string> PasteCommand();

// Runs Argv (Argv[0] a full path) with Input on its standard input (at most
// 4096 bytes are given). True when it ended with exit code 0 within
// TimeoutMs; it is killed otherwise. A helper that stays behind in the
// background to serve the selection (xclip, xsel, wl-copy do) is left alone.
bool RunCopyTool(const std::vector<std::string>& argv, std::string_view input,
                 int timeoutMs = kClipboardToolWaitMs);

// Runs Argv with nothing on its standard input and returns what it wrote
// (at most kClipboardToolMaxOutput bytes) when it ended with exit code 0
// within TimeoutMs; nothing otherwise.
std::optional<std::string> RunPasteTool(const std::vector<std::string>& argv,
                                        int timeoutMs = kClipboardToolWaitMs);

}  // namespace platform
