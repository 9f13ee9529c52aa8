// Inside the screen layer: the stack of saved areas under the open windows.
#pragma once

namespace screen {

// Forgets every saved area (InitScreen).
void ClearWindowStack();

}  // namespace screen
