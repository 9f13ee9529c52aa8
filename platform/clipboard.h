// The system clipboard: put a text, get a text.
//
// Putting a text reaches every clipboard there may be: the terminal's own
// clipboard and primary selection (OSC 52, which a terminal passes on to
// the desktop's clipboard even over SSH, and tmux with set-clipboard on;
// not sent to the Linux console, which does not know it), the desktop's
// through wl-copy, xclip or xsel when a display is there and the tool
// exists, and a copy kept inside the process. Getting a text asks the
// desktop's tool first and falls back to the process copy. Texts are UTF-8
// throughout, handed on as they are.
//
// Main thread only. No operation fails or waits for more than a fraction of
// a second (platform/clipboard_tools.h); a missing tool is silent.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Puts Text (UTF-8) on the clipboards, replacing what they held.
void PutClipboard(std::string_view text);

// The clipboard's text (UTF-8 as the tool gave it): what the desktop's tool
// gives when one is
// there and answers in time, else the process copy (empty when nothing was
// ever put or pasted).
std::string GetClipboard();

// A text the terminal pasted into the program (a bracketed paste) is what
// the terminal's clipboard held: it becomes the process copy too.
void NotePastedText(std::string_view text);

// The process copy alone: the text put or pasted last (empty when nothing
// was). Unlike GetClipboard it never depends on a terminal or a desktop.
std::string ProcessCopy();

// The OSC 52 sequence that hands UTF-8 text to the terminal's clipboard
// and primary selection.
std::string Osc52Sequence(std::string_view utf8);

// Test hooks: where the OSC 52 sequence goes (default: EmitRawSequence),
// and the desktop tools (default: clipboard_tools.h). An empty function
// restores the default. PasteTool returns nothing when no tool answers.
struct ClipboardHooks {
  std::function<void(std::string_view)> Emit;
  std::function<void(std::string_view utf8)> CopyTool;
  std::function<std::optional<std::string>()> PasteTool;
};
void SetClipboardHooksForTesting(const ClipboardHooks& hooks);
// Forgets the process copy.
void ResetClipboardForTesting();

}  // namespace platform
