// The main screen: title bar with the clock, the framed list of accounts, the
// status bar and the command loop.
#pragma once

namespace app {

// Draws the main screen and runs the list's commands until Alt-X.
void MainLoop();

// The body of the clock thread (started by StartClock with no argument):
// redraws the date and time at the right end of the title row each second
// until ClockStopped is set.
void ClockThread(void* arg);

}  // namespace app
