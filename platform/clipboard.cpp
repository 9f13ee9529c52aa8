#include "platform/clipboard.h"

#include "platform/clipboard_tools.h"
#include "platform/process.h"
#include "platform/raw_output.h"

namespace platform {
namespace {

struct Clipboard {
  std::string Copy;  // the process copy
  ClipboardHooks Hooks;
};

// Main thread only: no lock.
Clipboard& State() {
  static Clipboard* clipboard = new Clipboard;
  return *clipboard;
}

// The Linux console knows no OSC 52: it would show the rest of the sequence
// as text.
bool TerminalTakesOsc52() {
  std::optional<std::string> term = GetEnv("TERM");
  return !(term && term->rfind("linux", 0) == 0);
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t v = static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i])) << 16 |
                      static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + 1])) << 8 |
                      static_cast<std::uint8_t>(bytes[i + 2]);
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += kBase64[v & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t v = static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i])) << 16;
    if (rest == 2) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + 1])) << 8;
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += rest == 2 ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

std::string Osc52Sequence(std::string_view utf8) {
  // "cp": the clipboard and the primary selection, so that the terminal's
  // own paste key (Shift-Ins, which pastes the primary selection) brings
  // the text back. BEL ends it: every terminal that knows OSC 52 accepts
  // it, and tmux passes it on.
  return "\x1b]52;cp;" + Base64(utf8) + "\x07";
}

void PutClipboard(std::string_view text) {
  Clipboard& c = State();
  c.Copy = std::string(text);
  if (TerminalTakesOsc52()) {
    std::string osc = Osc52Sequence(text);
    if (c.Hooks.Emit) {
      c.Hooks.Emit(osc);
    } else {
      EmitRawSequence(osc);
    }
  }
  if (c.Hooks.CopyTool) {
    c.Hooks.CopyTool(text);
    return;
  }
  std::vector<std::string> command = CopyCommand();
  if (!command.empty()) RunCopyTool(command, text);
}

std::string GetClipboard() {
  Clipboard& c = State();
  std::optional<std::string> fromTool;
  if (c.Hooks.PasteTool) {
    fromTool = c.Hooks.PasteTool();
  } else {
    std::vector<std::string> command = PasteCommand();
    if (!command.empty()) fromTool = RunPasteTool(command);
  }
  if (fromTool) return *fromTool;
  return c.Copy;
}

void NotePastedText(std::string_view text) { State().Copy = std::string(text); }

std::string ProcessCopy() { return State().Copy; }

void SetClipboardHooksForTesting(const ClipboardHooks& hooks) { State().Hooks = hooks; }

void ResetClipboardForTesting() { State().Copy.clear(); }

}  // namespace platform
