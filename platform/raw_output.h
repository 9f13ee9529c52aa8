// Raw control sequences for the terminal, in order with the drawing.
//
// The console (platform/console.h) sends only what its own services draw.
// Some terminal features have no cell of their own (OSC 52, which hands a
// text to the terminal's clipboard); their sequences go out through here,
// after everything the console has drawn so far.
#pragma once

#include <string_view>

namespace platform {

// Brings the terminal in step with the console's buffer, then writes Bytes
// to standard output as they are. Precondition: Bytes is one complete
// sequence that moves no cursor and sets no colour (the console's idea of
// the terminal must stay true). Nothing is written when standard output is
// not a terminal or the terminal has been given back (RestoreConsole).
void EmitRawSequence(std::string_view bytes);

}  // namespace platform
