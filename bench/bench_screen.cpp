// What the terminal layer sends: the bytes of the first full 80 x 25 frame
// (the main list as the program draws it) and of recolouring one 50-cell
// row (the list's selection bar), with the time each flush takes.
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/console_testing.h"
#include "platform/terminal.h"
#include "screen/screen.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace screen;

std::string g_written;
int g_writes = 0;

void Capture(std::string_view bytes) {
  g_written.append(bytes);
  ++g_writes;
}

void Reset() {
  platform::TestConsole setup;
  setup.Output = Capture;
  platform::ResetConsoleForTesting(setup);
  InitScreen();
  g_written.clear();
  g_writes = 0;
}

// The main list: title bar with the clock, shaded background, status bar,
// and the framed list of 18 users with its shadow and the bar on row 1.
void DrawMainScreen() {
  const std::uint8_t normal = 0x1F, hi1 = 0x1E, invers = 0x70, hi2 = 0x1E;
  HideCursor();
  WriteAbsolute(1, 1, RepeatChar(' ', ScreenWidth), normal);
  WriteAbsolute(2, 1, "Ulvent", hi1);
  WriteAbsolute(ScreenWidth - 16, 1, "Wed, 12/16/25 09:05", normal);
  for (int y = 2; y < ScreenHeight; ++y) WriteAbsolute(1, y, RepeatChar(U'\u2591', ScreenWidth), normal);
  WriteAbsolute(1, ScreenHeight, RepeatChar(' ', ScreenWidth), normal);
  WriteAbsolute(2, ScreenHeight, "Press F1 for help", hi2);
  WriteAbsolute(ScreenWidth - 7, ScreenHeight, "001/018", normal);
  OpenCenteredWindow(51, ScreenHeight - 6, 0, normal, "");
  for (int i = 1; i <= 18; ++i) {
    std::string user = "user" + std::to_string(i);
    std::string row = " " + user + std::string(17 - user.size(), ' ') + "host" + std::to_string(i) + ".example.org";
    WriteAt(1, i, row, normal);
  }
  ColorCells(1, 1, 50, invers);
}

template <typename F>
double MicrosPerRun(int runs, F f) {
  auto start = Clock::now();
  for (int i = 0; i < runs; ++i) f();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / runs;
}

}  // namespace

int main() {
  // The first full frame.
  Reset();
  DrawMainScreen();
  platform::FlushConsole();
  // The test console is a terminal with an alternate screen.
  const std::string startSequence = platform::terminal::FullScreenBytes();
  std::size_t frame = g_written.size() - startSequence.size();
  std::printf("first full 80x25 frame: %zu bytes in %d write (plus %zu bytes that switch to the "
              "alternate screen)\n",
              frame, g_writes, startSequence.size());

  // Moving the bar: one 50-cell row recoloured.
  g_written.clear();
  g_writes = 0;
  ColorCells(1, 1, 50, 0x1F);
  platform::FlushConsole();
  std::size_t oneRow = g_written.size();
  std::printf("recolouring one 50-cell row: %zu bytes in %d write\n", oneRow, g_writes);

  // A bar move as the list does it: the old row back, the new row inverted.
  ColorCells(1, 2, 50, 0x70);
  platform::FlushConsole();
  g_written.clear();
  ColorCells(1, 2, 50, 0x1F);
  ColorCells(1, 3, 50, 0x70);
  platform::FlushConsole();
  std::printf("moving the bar by one row (two rows recoloured): %zu bytes\n", g_written.size());

  // Time per flush.
  double full = MicrosPerRun(200, [] {
    Reset();
    DrawMainScreen();
    platform::FlushConsole();
  });
  int row = 1;
  double bar = MicrosPerRun(2000, [&row] {
    ColorCells(1, row, 50, 0x1F);
    row = row % 18 + 1;
    ColorCells(1, row, 50, 0x70);
    platform::FlushConsole();
  });
  std::printf("drawing and sending the full frame: %.1f us; moving the bar: %.1f us\n", full, bar);
  return 0;
}
