// The transport's small rules: which host names take the local socket, and
// when a send or recv that made no progress is tried again.
#include "protocol/transport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace protocol {
namespace {

TEST(Transport, LocalhostIsRecognisedInAnyCaseAndNothingElse) {
  for (const char* host : {"localhost", "LOCALHOST", "LocalHost", "lOcAlHoSt"}) {
    EXPECT_TRUE(IsLocalHost(host)) << host;
  }
  for (const char* host : {"localhost.", "localhos", "localhost1", "127.0.0.1", "local host", ""}) {
    EXPECT_FALSE(IsLocalHost(host)) << host;
  }
}

TEST(Transport, RetryRule) {
  struct Step {
    long result;
    int code;
    bool again;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;  // one operation, call after call
  } cases[] = {
      {"the end of the stream is tried once more, then given up",
       {{0, 0, true}, {0, 0, false}}},
      {"an error code left over from an earlier call does not count at the end of the stream",
       {{0, EINTR, true}, {0, EINTR, false}}},
      {"a call that would block is tried once", {{-1, EAGAIN, true}, {-1, EAGAIN, false}}},
      {"an operation in progress is tried once", {{-1, EINPROGRESS, true}, {-1, EINPROGRESS, false}}},
      {"interrupted calls are tried without limit",
       {{-1, EINTR, true}, {-1, EINTR, true}, {-1, EINTR, true}, {-1, EAGAIN, false}}},
      {"the one allowance is shared by every kind", {{-1, EAGAIN, true}, {0, 0, false}}},
      {"other errors fail at once", {{-1, ECONNRESET, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RetryAllowance allowance;
    for (const Step& s : c.steps) EXPECT_EQ(ShouldRetry(s.result, s.code, allowance), s.again);
  }
}

}  // namespace
}  // namespace protocol
