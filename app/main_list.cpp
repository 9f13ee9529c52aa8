#include "app/main_list.h"

namespace app {

// The main list is not there yet: the main sequence passes through.
void MainLoop() {}

void ClockThread(void*) {}

}  // namespace app
