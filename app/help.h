// The help window: every key of the list, the edit dialog and its text
// fields, where to find more, the version.
#pragma once

#include <string>

namespace app {

// Shows the help in a centred "[Help]" window over what is on the screen
// (the list or the edit dialog): a column of keys for each, sized to what
// it holds and within a screen of 80 x 25 below the title row. Waits for
// any key (keys typed before it are discarded; the key that closes it is
// consumed) and closes the window, restoring the screen beneath.
void ShowHelp();

// "Version " and the build's version and date: "Version 0.4.0, 2025-01-31".
std::string VersionLine();

}  // namespace app
