#include "tests/protocol/child_process.h"

#include <unistd.h>

namespace fake {

void ExitWith(const std::string& message) {
  if (!message.empty()) {
    std::string line = message + "\n";
    (void)::write(2, line.data(), line.size());
  }
  // No destructors: a fake server's thread may still be running.
  ::_exit(message.empty() ? 0 : 1);
}

}  // namespace fake
