// Inside the screen layer: the stack of saved areas under the open windows.
#pragma once

namespace screen {

// Forgets every saved area (InitScreen).
void ClearWindowStack();

// Draws every open window again on a screen of a new size, from the lowest
// up, with its painter (see FollowTerminalSize).
void RepaintWindows();

}  // namespace screen
