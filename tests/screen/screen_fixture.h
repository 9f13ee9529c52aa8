// A fresh 80 x 25 console for each screen test, writing nowhere.
#pragma once

#include <gtest/gtest.h>

#include "platform/console_testing.h"
#include "screen/screen.h"

namespace screen {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetConsoleForTesting(platform::TestConsole{});
    InitScreen();
    CurrentAttr = 0x07;
  }
  void TearDown() override {
    CloseAllWindows();
    platform::ResetConsoleForTesting(platform::TestConsole{});
  }
  // The whole screen, cell by cell.
  static std::vector<platform::Cell> Snapshot() { return platform::ReadRect(Rect{1, 1, ScreenWidth, ScreenHeight}); }
  static platform::Cell At(int x, int y) { return platform::ReadCell(x, y); }
};

}  // namespace screen
