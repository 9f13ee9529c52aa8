#include "platform/raw_output.h"

#include <unistd.h>

#include <cerrno>

#include "platform/console.h"
#include "platform/terminal.h"

namespace platform {

void EmitRawSequence(std::string_view bytes) {
  FlushConsole();
  if (!OutputIsTerminal() || terminal::Left()) return;
  // One write(2) for a short sequence: a terminal takes it whole, so the
  // clock thread's output cannot land inside it.
  while (!bytes.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal is gone
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace platform
