// Runs a piece of a test in a fresh process of the test program, for what
// the engine settles once per process (connection defaults, the cached login
// name): GoogleTest's "threadsafe" death-test style runs the test again in a
// new process up to the statement, which then runs there alone.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace fake {

// Ends the process: exit code 0 when Message is empty, else 1 with Message
// on standard error.
[[noreturn]] void ExitWith(const std::string& message);

}  // namespace fake

// Runs Body (a callable returning "" on success, or what went wrong) in a
// fresh process and expects it to succeed.
#define EXPECT_IN_FRESH_PROCESS(...)                                                   \
  do {                                                                                 \
    GTEST_FLAG_SET(death_test_style, "threadsafe");                                    \
    EXPECT_EXIT(::fake::ExitWith((__VA_ARGS__)()), ::testing::ExitedWithCode(0), "^$"); \
  } while (0)
