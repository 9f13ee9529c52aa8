// The help window: the list's keys, where to find more, the version.
#pragma once

namespace app {

// Shows the help in a centred "[Help]" window over the list, waits for any
// key (keys typed before it are discarded; the key that closes it is
// consumed) and closes the window, restoring the screen beneath.
void ShowHelp();

}  // namespace app
